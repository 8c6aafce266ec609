#include "download/Md5.h"

#include <windows.h>
#include <wincrypt.h>

#include <memory>
#include <new>

#include "platform/core/UniqueHandle.h"
#include "sys/Path.h"

namespace {

constexpr DWORD kChunkSize = 65536;
constexpr DWORD kDigestSize = 16;

namespace crypt_traits {
struct Provider {
    using Type = HCRYPTPROV;
    static Type Invalid() { return 0; }
    static void Close(Type h) { ::CryptReleaseContext(h, 0); }
};
struct Hash {
    using Type = HCRYPTHASH;
    static Type Invalid() { return 0; }
    static void Close(Type h) { ::CryptDestroyHash(h); }
};
}  // namespace crypt_traits

using CryptProvider = UniqueHandle<crypt_traits::Provider>;
using CryptHash = UniqueHandle<crypt_traits::Hash>;

}  // namespace

WString ComputeFileMd5(const WString& path) {
    FileHandle file(::CreateFileW(ToExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return WString();
    LARGE_INTEGER fileSize{};
    if (!::GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart <= 0) return WString();
    auto left = static_cast<std::uint64_t>(fileSize.QuadPart);
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[kChunkSize]);
    if (!buffer) return WString();

    CryptProvider provider;
    if (!::CryptAcquireContextW(provider.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return WString();
    CryptHash hash;
    if (!::CryptCreateHash(provider.get(), CALG_MD5, 0, 0, hash.put())) return WString();

    while (left > 0) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer.get(), kChunkSize, &read, nullptr) || read == 0) break;
        if (read > left) read = left;
        if (!::CryptHashData(hash.get(), buffer.get(), read, 0)) return WString();
        left -= read;
    }

    BYTE digest[kDigestSize];
    DWORD digestLength = kDigestSize;
    if (!::CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &digestLength, 0) || digestLength != kDigestSize)
        return WString();
    static const wchar_t kHex[] = L"0123456789abcdef";
    WString text;
    for (BYTE byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

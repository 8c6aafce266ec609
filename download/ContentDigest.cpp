#include "download/ContentDigest.h"

#include <wincrypt.h>

#include <memory>
#include <new>

#include "sys/Path.h"

namespace {

constexpr DWORD kChunkSize = 65536;
constexpr DWORD kLargestDigest = 32;

}  // namespace

void crypt_traits::Provider::Close(Type h) { ::CryptReleaseContext(h, 0); }
void crypt_traits::Hash::Close(Type h) { ::CryptDestroyHash(h); }

bool ContentDigest::Start() {
    hash_.reset();
    size_ = 0;
    // Stays true until the hash exists, so after an early return Add and Finish do nothing.
    failed_ = true;
    // MD5 stays on the provider it always had; SHA-256 needs the AES one.
    const DWORD providerType = kind_ == DigestKind::Md5 ? PROV_RSA_FULL : PROV_RSA_AES;
    // A provider acquired earlier is reused; only the hash is made anew for each run.
    if (!provider_ && !::CryptAcquireContextW(provider_.put(), nullptr, nullptr, providerType, CRYPT_VERIFYCONTEXT))
        return false;
    const ALG_ID algorithm = kind_ == DigestKind::Md5 ? CALG_MD5 : CALG_SHA_256;
    if (!::CryptCreateHash(provider_.get(), algorithm, 0, 0, hash_.put())) return false;
    failed_ = false;
    return true;
}

void ContentDigest::Add(const void* data, std::uint32_t size) {
    if (failed_ || size == 0) return;
    if (!::CryptHashData(hash_.get(), static_cast<const BYTE*>(data), size, 0)) {
        failed_ = true;
        return;
    }
    size_ += size;
}

WString ContentDigest::Finish() {
    if (failed_) return WString();
    // A CryptoAPI hash takes no more data once its value is read, so the run closes here and needs
    // a new Start.
    failed_ = true;
    BYTE digest[kLargestDigest];
    DWORD length = kLargestDigest;
    const DWORD expected = kind_ == DigestKind::Md5 ? 16 : 32;
    // The length goes in as the buffer's capacity and comes back as the digest's size.
    if (!::CryptGetHashParam(hash_.get(), HP_HASHVAL, digest, &length, 0) || length != expected) return WString();
    static const wchar_t kHex[] = L"0123456789abcdef";
    WString text;
    for (DWORD i = 0; i < length; ++i) {
        // High half first: the byte 0x3A becomes "3a".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

bool AddFileBytes(ContentDigest& digest, HANDLE file, std::uint64_t end) {
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[kChunkSize]);
    if (!buffer) return false;
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    // Moving by zero only asks for the current position, where reading begins.
    if (!::SetFilePointerEx(file, zero, &position, FILE_CURRENT)) return false;
    // At position 100 with end 1000, 900 bytes are left; at or past the end the result is 0, as
    // the unsigned subtraction would wrap.
    std::uint64_t left = end > static_cast<std::uint64_t>(position.QuadPart) ? end - position.QuadPart : 0;
    while (left > 0) {
        DWORD read = 0;
        if (!::ReadFile(file, buffer.get(), kChunkSize, &read, nullptr) || read == 0) break;
        // Keeps bytes beyond end out of the digest: with 10 left, a full chunk counts as 10.
        if (read > left) read = static_cast<DWORD>(left);
        digest.Add(buffer.get(), read);
        left -= read;
    }
    return true;
}

WString ComputeFileDigest(HANDLE file, DigestKind kind) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart <= 0) return WString();
    ContentDigest digest(kind);
    if (!digest.Start() || !::SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return WString();
    if (!AddFileBytes(digest, file, static_cast<std::uint64_t>(size.QuadPart))) return WString();
    return digest.Finish();
}

WString ComputeFileDigest(const WString& path, DigestKind kind) {
    FileHandle file(::CreateFileW(ToExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return WString();
    return ComputeFileDigest(file.get(), kind);
}

#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"

enum class DigestKind { Md5, Sha256 };

namespace crypt_traits {
struct Provider {
    using Type = ULONG_PTR;  // HCRYPTPROV
    static Type Invalid() { return 0; }
    static void Close(Type h);
};
struct Hash {
    using Type = ULONG_PTR;  // HCRYPTHASH
    static Type Invalid() { return 0; }
    static void Close(Type h);
};
}  // namespace crypt_traits

// One digest computed piece by piece through the system's CryptoAPI. Start (again) before the
// first Add; once a call has failed, Finish gives the empty text until the next Start.
class ContentDigest {
public:
    explicit ContentDigest(DigestKind kind) : kind_(kind) {}
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    DigestKind kind() const { return kind_; }
    bool Start();
    void Add(const void* data, std::uint32_t size);
    // The bytes taken in since Start.
    std::uint64_t size() const { return size_; }
    // Started and no call failed since.
    bool running() const { return !failed_; }
    // Lower-case hexadecimal text (32 characters for MD5, 64 for SHA-256), or empty.
    WString Finish();

private:
    DigestKind kind_;
    UniqueHandle<crypt_traits::Provider> provider_;
    UniqueHandle<crypt_traits::Hash> hash_;
    std::uint64_t size_ = 0;
    bool failed_ = true;
};

// Adds the file's bytes from its current position up to `end` (fewer when a read fails or the
// file ends first: the digest is then of the bytes read). The position is left wherever reading
// stopped. False when nothing could be read at all (no memory, no position).
bool AddFileBytes(ContentDigest& digest, HANDLE file, std::uint64_t end);

// The digest of an open file's bytes, from its first to the size it has now; its position moves.
// Empty on any failure; an empty file has no digest.
WString ComputeFileDigest(HANDLE file, DigestKind kind);
// The digest of a file's bytes as it had them when opened. Empty on any failure; an empty
// file has no digest.
WString ComputeFileDigest(const WString& path, DigestKind kind);

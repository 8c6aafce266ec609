#include "download/StreamingDigests.h"

namespace {

bool Seek(HANDLE file, std::uint64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != FALSE;
}

// Starts the digest again over the file's first `offset` bytes; false (and the digest spent)
// when they cannot all be read.
bool CatchUp(ContentDigest& digest, HANDLE file, std::uint64_t offset) {
    if (!digest.Start() || !Seek(file, 0) || !AddFileBytes(digest, file, offset) || digest.size() != offset) {
        static_cast<void>(digest.Finish());
        return false;
    }
    return true;
}

}  // namespace

void StreamingDigests::Request(bool md5, bool sha256) {
    results_ = StreamedDigests();
    wantMd5_ = md5;
    wantSha256_ = sha256;
    // Spent until the first write puts them at offset 0 (or catches up from disk).
    if (md5) md5_.Start();
    if (sha256) sha256_.Start();
}

void StreamingDigests::Follow(HANDLE file, std::uint64_t offset, const void* data, std::uint32_t size) {
    // A digest that cannot follow is given up for this transfer: the file is then read again.
    if (wantMd5_ && !Follow(md5_, file, offset, data, size)) wantMd5_ = false;
    if (wantSha256_ && !Follow(sha256_, file, offset, data, size)) wantSha256_ = false;
}

bool StreamingDigests::Follow(ContentDigest& digest, HANDLE file, std::uint64_t offset, const void* data,
                              std::uint32_t size) {
    if (digest.size() != offset || !digest.running()) {
        // Reading from disk moves the position that the next write appends at.
        const bool caughtUp = CatchUp(digest, file, offset);
        Seek(file, offset + size);
        if (!caughtUp) return false;
    }
    digest.Add(data, size);
    return digest.running();
}

void StreamingDigests::Complete(HANDLE file, std::uint64_t size) {
    results_ = StreamedDigests();
    if (!Requested()) return;
    if (wantMd5_) results_.md5 = Complete(md5_, file, size);
    if (wantSha256_) results_.sha256 = Complete(sha256_, file, size);
}

WString StreamingDigests::Complete(ContentDigest& digest, HANDLE file, std::uint64_t size) {
    // An empty file has no digest, as when it is read from disk.
    if (size == 0) return WString();
    if ((digest.size() != size || !digest.running()) && !CatchUp(digest, file, size)) return WString();
    return digest.Finish();
}

#pragma once
#include <windows.h>

#include <cstdint>

#include "download/ContentDigest.h"
#include "platform/core/WString.h"

// What a finished transfer hands to the acceptance: the digests of the bytes it wrote (empty
// when not asked for or not computed).
struct StreamedDigests {
    WString md5;
    WString sha256;
};

// The digests a transfer computes of its partial file while writing it: what it wrote, for a
// later look at whether a file is still those bytes. Each write is followed at its offset;
// when the digests do not stand exactly there (a resumed file, or one truncated or started
// again from zero), they start over from the file's bytes on disk up to that offset.
class StreamingDigests {
public:
    // Clears the results; the next transfer computes the digests asked for.
    void Request(bool md5, bool sha256);
    bool Requested() const { return wantMd5_ || wantSha256_; }
    // After `size` bytes were written at `offset` of the file, whose position is after them.
    void Follow(HANDLE file, std::uint64_t offset, const void* data, std::uint32_t size);
    // The file is complete at `size` bytes: fills the results (its position may move).
    void Complete(HANDLE file, std::uint64_t size);
    const StreamedDigests& results() const { return results_; }

private:
    bool Follow(ContentDigest& digest, HANDLE file, std::uint64_t offset, const void* data, std::uint32_t size);
    WString Complete(ContentDigest& digest, HANDLE file, std::uint64_t size);

    ContentDigest md5_{DigestKind::Md5};
    ContentDigest sha256_{DigestKind::Sha256};
    bool wantMd5_ = false;
    bool wantSha256_ = false;
    StreamedDigests results_;
};

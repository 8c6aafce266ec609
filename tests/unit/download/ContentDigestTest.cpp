// Both digests of a file, their comparison with the configured texts, and the digests a
// transfer keeps while it writes: resumed, truncated and restarted files end with the digest
// that reading the finished file gives.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "download/ContentDigest.h"
#include "download/DigestMatches.h"
#include "download/Md5.h"
#include "download/StreamingDigests.h"
#include "platform/core/UniqueHandle.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace {

// SHA-256 of the three bytes abc, used both as the expected digest of a file and as a configured
// text.
const std::wstring kAbcSha256 = L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

}  // namespace

// An empty text means no digest: a missing file gives it, and so does an empty file, in place of
// the digest of zero bytes. The chunks case has 131077 bytes, two full chunks and a tail of 5.
TEST(ContentDigest, FileDigestsOfBothKinds) {
    test::TempFolder folder(L"digests");
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* md5;
        const wchar_t* sha256;
    } cases[] = {
        {"abc", "abc", L"900150983cd24fb0d6963f7d28e17f72", kAbcSha256.c_str()},
        // More than one 65536-byte chunk.
        {"chunks", std::string(65536 * 2 + 5, 'a'), L"79f3e5d084275f3583101778ada6d3bb",
         L"99d31cce9bcf8d3c5482530b5ee5c77abedaf5f4e6fc9591e42abf8a0dfcf174"},
        {"empty", "", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder / test::Utf8ToWide(c.name);
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(ComputeFileDigest(path, DigestKind::Md5), c.md5);
        EXPECT_EQ(ComputeFileMd5(path), c.md5);
        EXPECT_EQ(ComputeFileDigest(path, DigestKind::Sha256), c.sha256);
    }
    EXPECT_EQ(ComputeFileDigest(folder / L"missing", DigestKind::Sha256), L"");
}

// Case is ignored, and so is text after the 64th character, but a shorter text does not match even
// if all its characters agree.
TEST(ContentDigest, ConfiguredSha256TextsMatchByTheirFirst64Characters) {
    std::wstring upper = kAbcSha256;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    const struct {
        const char* name;
        std::wstring configured;
        bool matches;
    } cases[] = {
        {"same", kAbcSha256, true},
        {"upper case", upper, true},
        {"more after it", kAbcSha256 + L" trailing", true},
        {"63 characters", kAbcSha256.substr(0, 63), false},
        {"last one differs", kAbcSha256.substr(0, 63) + L"e", false},
        {"an MD5 text", L"900150983cd24fb0d6963f7d28e17f72", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DigestMatches(kAbcSha256, c.configured), c.matches);
    }
}

namespace {

// Writes at given offsets of one file the way the reading loop does, with the file changed in
// between as a resume, a reset or a restart leaves it.
class StreamingDigestsTest : public ::testing::Test {
public:  // the cases' steps call the helpers
    void SetUp() override {
        file_.reset();
        file_.reset(CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file_);
    }
    void Write(const std::string& bytes) {
        LARGE_INTEGER zero{}, at{};
        ASSERT_TRUE(SetFilePointerEx(file_.get(), zero, &at, FILE_CURRENT));
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        digests_.Follow(file_.get(), static_cast<std::uint64_t>(at.QuadPart), bytes.data(), written);
    }
    void WriteUnseen(const std::string& bytes) {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
    void TruncateTo(LONGLONG size) {
        LARGE_INTEGER to{};
        to.QuadPart = size;
        ASSERT_TRUE(SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file_.get()));
    }
    // The streamed results against the digests of the closed file read from disk.
    void ExpectTheFileDigests() {
        LARGE_INTEGER size{};
        ASSERT_TRUE(GetFileSizeEx(file_.get(), &size));
        digests_.Complete(file_.get(), static_cast<std::uint64_t>(size.QuadPart));
        const StreamedDigests results = digests_.results();
        file_.reset();
        EXPECT_EQ(results.md5, ComputeFileMd5(path_));
        EXPECT_EQ(results.sha256, ComputeFileDigest(path_, DigestKind::Sha256));
        EXPECT_EQ(results.md5.empty(), test::ReadBytes(path_).empty());
    }

    // The order of the members matters: path_ is built from folder_, and destruction in reverse
    // closes file_ before folder_ goes.
    test::TempFolder folder_{L"stream"};
    std::wstring path_ = folder_ / L"f.bin.part";
    FileHandle file_;
    StreamingDigests digests_;
};

}  // namespace

TEST_F(StreamingDigestsTest, AppendsAreDigestedAsTheyComeAndChangedFilesFromDisk) {
    const std::string a = test::BodyBytes(0, 70000);
    const std::string b = test::BodyBytes(70000, 140001);
    const struct {
        const char* name;
        std::string (*steps)(StreamingDigestsTest&, const std::string&, const std::string&);  // the file's bytes
    } cases[] = {
        {"appended", [](StreamingDigestsTest& t, const std::string& x, const std::string& y) {
             t.Write(x);
             t.Write(y);
             return x + y;
         }},
        {"resumed from bytes already there", [](StreamingDigestsTest& t, const std::string& x, const std::string& y) {
             t.WriteUnseen(x);
             t.Write(y);
             return x + y;
         }},
        {"truncated below what was digested", [](StreamingDigestsTest& t, const std::string& x, const std::string& y) {
             t.Write(x);
             t.Write(y.substr(0, 5000));
             // By now 75000 bytes have been digested. The state covers bytes that the cut at 60000
             // removes, so it cannot simply be continued with the next write.
             t.TruncateTo(60000);
             t.Write(x.substr(60000) + y);
             return x + y;
         }},
        {"started again from zero", [](StreamingDigestsTest& t, const std::string& x, const std::string& y) {
             t.Write(std::string(90000, 'x'));
             t.TruncateTo(0);
             t.Write(x);
             t.Write(y);
             return x + y;
         }},
        {"complete without a write", [](StreamingDigestsTest& t, const std::string& x, const std::string&) {
             t.WriteUnseen(x);
             return x;
         }},
        {"empty", [](StreamingDigestsTest&, const std::string&, const std::string&) { return std::string(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One digests_ object serves all cases, so a case passes only if nothing of the one before
        // carries over past Request.
        SetUp();
        digests_.Request(true, true);
        const std::string bytes = c.steps(*this, a, b);
        ExpectTheFileDigests();
        // The digests were compared with the file alone; this confirms that the file holds what
        // the steps meant to write. EXPECT_TRUE keeps a failure from printing all the bytes.
        EXPECT_TRUE(test::ReadBytes(path_) == bytes);
    }
    // Nothing asked for, nothing computed.
    SetUp();
    digests_.Request(false, false);
    Write(a);
    digests_.Complete(file_.get(), a.size());
    EXPECT_TRUE(digests_.results().md5.empty());
    EXPECT_TRUE(digests_.results().sha256.empty());
}

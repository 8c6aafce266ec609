/*
 * Checks that a file's version is read correctly and, where Windows 10 and a path under the
 * Windows folder come together, from a temporary copy that is gone afterwards.
 * ReadThroughTempFolder does the work for most cases: it points the process at a private temporary
 * folder, starts a watch on it, performs the read and returns the result with the names that
 * appeared and those that remained. The watch is needed because a copy that is made and deleted
 * within one call leaves nothing to list. Fixtures place files of known version in the Windows and
 * system folders and remove them again.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "sys/FileVersion.h"
#include "sys/WindowsVersion.h"
#include "unit/prereq/VersionedFiles.h"

namespace {

using Names = std::vector<std::wstring>;

// The two 32-bit halves of a file version, each holding two 16-bit parts. The zero defaults double
// as the expected result of a failed read.
struct Version {
    uint32_t ms = 0;
    uint32_t ls = 0;
    bool operator==(const Version&) const = default;
};

constexpr Version kV1_5{0x00010005, 0};
constexpr Version kV2_0{0x00020000, 0};
constexpr Version kV3_1_2_7{0x00030001, 0x00020007};

std::string Text(const Version& v) {
    return std::to_string(HIWORD(v.ms)) + "." + std::to_string(LOWORD(v.ms)) + "." + std::to_string(HIWORD(v.ls)) +
           "." + std::to_string(LOWORD(v.ls));
}

void PrintTo(const Version& v, std::ostream* os) { *os << Text(v); }

// "shi" and ".tmp" take 7 characters together, so more than 7 demands something between them. The
// size test also keeps the subtraction after it from wrapping.
bool IsCopyName(const std::wstring& name) {
    return name.size() > 7 && name.compare(0, 3, L"shi") == 0 && name.compare(name.size() - 4, 4, L".tmp") == 0;
}

// Records the names of the files created in a folder, in order. The watch runs from
// construction; AddedNames ends it with a marker file of its own, so no wait is guessed.
class FolderWatch {
public:
    // Opening a folder as a handle requires the backup flag, and the overlapped flag lets Arm
    // return while the read is still pending. Full sharing keeps the watch from hindering files
    // being created or deleted in the folder.
    explicit FolderWatch(const std::wstring& folder)
        : folder_(folder),
          directory_(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr)),
          event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        armed_ = directory_ != INVALID_HANDLE_VALUE && event_ && Arm();
    }
    ~FolderWatch() {
        if (armed_) {
            // A pending read still writes into buffer_ and overlapped_, so it is cancelled and
            // waited for before either goes away. CancelIo reaches requests of the calling thread
            // only, so the watch must be destroyed on the thread that armed it.
            CancelIo(directory_);
            DWORD ignored = 0;
            GetOverlappedResult(directory_, &overlapped_, &ignored, TRUE);
        }
        if (directory_ != INVALID_HANDLE_VALUE) CloseHandle(directory_);
        if (event_) CloseHandle(event_);
    }
    // The system holds the addresses of buffer_ and overlapped_ during a read, so the object must
    // not be copied or moved.
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool armed() const { return armed_; }

    // The names of the files created since the watch began; false when the watch broke.
    bool AddedNames(Names& names) {
        names.clear();
        const std::wstring marker = L"end-of-watch.marker";
        // Changes are reported in order, so once the marker's creation is seen, the creations
        // before it have been seen too. Finding it also disarms the watch, which makes this method
        // good for one successful call: a second would return false.
        test::WriteBytes(folder_ + L"\\" + marker, "x");
        DeleteFileW((folder_ + L"\\" + marker).c_str());
        while (armed_) {
            if (WaitForSingleObject(event_, 30000) != WAIT_OBJECT_0) return false;
            DWORD bytes = 0;
            // A completed read of zero bytes means that there were more changes than the buffer
            // could hold and that names were lost, so the list cannot be relied on.
            if (!GetOverlappedResult(directory_, &overlapped_, &bytes, FALSE) || bytes == 0) return false;
            for (size_t at = 0;;) {
                const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
                // FileNameLength counts bytes and the name has no terminating null, so the length
                // is converted and passed explicitly.
                const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
                if (entry->Action == FILE_ACTION_ADDED) {
                    if (name == marker) {
                        armed_ = false;
                        return true;
                    }
                    names.push_back(name);
                }
                if (entry->NextEntryOffset == 0) break;
                at += entry->NextEntryOffset;
            }
            // The system goes on collecting changes for the open handle between two reads, so
            // files created before this call are delivered by the next one.
            armed_ = Arm();
        }
        return false;
    }

private:
    bool Arm() {
        // The event is reset by hand. Left signalled from the last read, it would end the next
        // wait before any new data had arrived.
        ResetEvent(event_);
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = event_;
        return ReadDirectoryChangesW(directory_, buffer_, sizeof buffer_, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                                     nullptr, &overlapped_, nullptr) != FALSE;
    }

    std::wstring folder_;
    HANDLE directory_;
    HANDLE event_;
    OVERLAPPED overlapped_{};
    // ReadDirectoryChangesW requires a DWORD-aligned buffer.
    alignas(DWORD) BYTE buffer_[32768];
    bool armed_ = false;
};

// The temporary folder of this process is a fresh folder of the test's own while a case
// runs, so that other test processes' files never mix with the copies looked for.
class PrivateTempFolder {
public:
    PrivateTempFolder() {
        // The destructor relies on this order: saved_[0] belongs to TMP and saved_[1] to TEMP. A
        // variable that was unset is saved as an empty string and is removed again on restoring.
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t value[MAX_PATH] = {};
            saved_.push_back(GetEnvironmentVariableW(name, value, MAX_PATH) ? value : L"");
            SetEnvironmentVariableW(name, folder_.path().c_str());
        }
    }
    ~PrivateTempFolder() {
        SetEnvironmentVariableW(L"TMP", saved_[0].empty() ? nullptr : saved_[0].c_str());
        SetEnvironmentVariableW(L"TEMP", saved_[1].empty() ? nullptr : saved_[1].c_str());
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const std::wstring& path() const { return folder_.path(); }

private:
    // The variables are restored in the destructor's body, before this member is destroyed, so
    // they do not point to a folder that is already gone.
    test::TempFolder folder_{L"fvtmp"};
    std::vector<std::wstring> saved_;
};

enum class Machine { Windows10, Older, AskTheMachine };

struct Read {
    uint32_t error = 0;
    Version version;
    Names added;  // files created in the temporary folder by the read
    Names left;   // files in the temporary folder afterwards
};

// The watch is declared after the folder and so is destroyed first, which closes its handle before
// the folder goes. Both must be in place before the read.
Read ReadThroughTempFolder(const std::wstring& path, Machine machine) {
    Read read;
    PrivateTempFolder temp;
    wchar_t seen[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, seen);
    EXPECT_EQ(std::wstring(seen), temp.path() + L"\\") << "the temporary folder did not follow TMP";
    FolderWatch watch(temp.path());
    EXPECT_TRUE(watch.armed());
    read.version = {1, 1};
    switch (machine) {
        case Machine::Windows10: read.error = ReadFileVersion(path, read.version.ms, read.version.ls, true); break;
        case Machine::Older: read.error = ReadFileVersion(path, read.version.ms, read.version.ls, false); break;
        case Machine::AskTheMachine: read.error = ReadFileVersion(path, read.version.ms, read.version.ls); break;
    }
    // Must come before the listing: it returns after its marker file has been deleted, so the
    // marker does not appear among the files left.
    EXPECT_TRUE(watch.AddedNames(read.added)) << "the folder watch broke";
    read.left = test::ListFolder(temp.path());
    return read;
}

Version InPlace(const std::wstring& path) {
    Version version;
    EXPECT_EQ(ReadFileVersion(path, version.ms, version.ls, false), 0u) << test::WideToUtf8(path);
    return version;
}

void ExpectOneCopy(const Read& read) {
    // The assertion also guards the index below; it leaves this helper only, and the calling test
    // goes on.
    ASSERT_EQ(read.added.size(), 1u) << "exactly one temporary copy";
    EXPECT_TRUE(IsCopyName(read.added[0])) << test::WideToUtf8(read.added[0]);
}

// A file of the test's own directly in the Windows folder, so that nothing redirects it.
class WindowsFolderFile : public testing::Test {
protected:
    void SetUp() override {
        path_ = versioned::WindowsFolder() + L"\\" + versioned::UniqueName(L"fvcopy") + L".dll";
        // A fatal failure here keeps the test body from running, while TearDown still runs.
        versioned::Place(L"3_1_2_7", path_);
    }
    void TearDown() override {
        DeleteFileW(path_.c_str());
        EXPECT_FALSE(test::Exists(path_));
    }
    std::wstring path_;
};

}  // namespace

// Only strings are judged, so the folders need not exist. The rule is a case-sensitive prefix test
// without a check for a separator: "C:\windows.old" matches "C:\windows", and an empty Windows
// folder is a prefix of every path.
TEST(ReadsVersionFromCopy, OnWindows10ForPathsThatBeginWithTheWindowsFolder) {
    const struct {
        const char* name;
        const wchar_t* windowsFolder;
        const wchar_t* path;
        bool isWindows10;
        bool copy;
    } cases[] = {
        {"a system file", L"C:\\windows", L"C:\\windows\\system32\\kernel32.dll", true, true},
        {"the same before Windows 10", L"C:\\windows", L"C:\\windows\\system32\\kernel32.dll", false, false},
        {"letter case counts", L"C:\\windows", L"C:\\Windows\\system32\\kernel32.dll", true, false},
        {"letter case counts the other way", L"C:\\Windows", L"C:\\windows\\notepad.exe", true, false},
        {"another folder", L"C:\\windows", L"C:\\Program Files\\tool.dll", true, false},
        {"another drive", L"C:\\windows", L"D:\\windows\\tool.dll", true, false},
        {"a relative path", L"C:\\windows", L"windows\\tool.dll", true, false},
        {"the folder itself", L"C:\\windows", L"C:\\windows", true, true},
        // Character for character: a longer folder name with the same beginning counts too.
        {"a folder with a longer name", L"C:\\windows", L"C:\\windows.old\\tool.dll", true, true},
        {"a path shorter than the folder", L"C:\\windows", L"C:\\win", true, false},
        {"an empty path", L"C:\\windows", L"", true, false},
        // An unknown Windows folder matches every path.
        {"no Windows folder", L"", L"D:\\tools\\tool.dll", true, true},
        {"no Windows folder, empty path", L"", L"", true, true},
        {"no Windows folder before Windows 10", L"", L"D:\\tools\\tool.dll", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadsVersionFromCopy(c.windowsFolder, c.path, c.isWindows10), c.copy);
    }
}

TEST_F(WindowsFolderFile, OnWindows10IsReadFromACopyThatIsDeletedAfterwards) {
    const Read read = ReadThroughTempFolder(path_, Machine::Windows10);
    EXPECT_EQ(read.error, 0u);
    EXPECT_EQ(read.version, kV3_1_2_7);
    ExpectOneCopy(read);
    EXPECT_EQ(read.left, Names{});
    EXPECT_TRUE(test::Exists(path_)) << "the original stays";
}

// On Windows the copy of a read-only file is read-only too and is deleted all the same.
// (Wine's CopyFileW onto the reserved file drops the attribute; DeleteFileEvenIfReadOnly
// has its own test.)
TEST_F(WindowsFolderFile, AReadOnlyFileLeavesNoCopyBehind) {
    ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY));
    const Read read = ReadThroughTempFolder(path_, Machine::Windows10);
    // Put back before the checks, because DeleteFileW in TearDown refuses a read-only file.
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read.error, 0u);
    EXPECT_EQ(read.version, kV3_1_2_7);
    ExpectOneCopy(read);
    EXPECT_EQ(read.left, Names{});
}

// Without the answer given, the machine is asked: Wine shows Windows 7 unless told otherwise.
TEST_F(WindowsFolderFile, BeforeWindows10IsReadInPlace) {
    for (Machine machine : {Machine::Older, Machine::AskTheMachine}) {
        // True only when the machine was asked and really is Windows 10 or later. In that case a
        // copy is the right outcome, so the test holds on either kind of system.
        const bool windows10 = machine == Machine::AskTheMachine && IsWindows10OrLater();
        SCOPED_TRACE(machine == Machine::Older ? "older system" : windows10 ? "this machine, 10" : "this machine");
        const Read read = ReadThroughTempFolder(path_, machine);
        EXPECT_EQ(read.error, 0u);
        EXPECT_EQ(read.version, kV3_1_2_7);
        if (windows10)
            ExpectOneCopy(read);
        else
            EXPECT_EQ(read.added, Names{});
        EXPECT_EQ(read.left, Names{});
    }
}

TEST(FileVersionCopy, SystemFileGivesTheSameVersionAsInPlace) {
    const std::wstring kernel32 = versioned::WindowsFolder() + L"\\system32\\kernel32.dll";
    const Version inPlace = InPlace(kernel32);
    // The version of this file differs between systems, so the value read in place is the
    // reference; a zero there would make the comparison below empty.
    ASSERT_NE(inPlace.ms, 0u);
    const Read read = ReadThroughTempFolder(kernel32, Machine::Windows10);
    EXPECT_EQ(read.error, 0u);
    EXPECT_EQ(read.version, inPlace);
    ExpectOneCopy(read);
    EXPECT_EQ(read.left, Names{});
}

TEST(FileVersionCopy, OutsideTheWindowsFolderNoCopyIsMade) {
    test::TempFolder folder(L"fvout");
    versioned::Place(L"1_5_0_0", folder / L"tool.dll");
    // The Windows 10 answer is given here as well, so it is the path alone that keeps the copy
    // from being made.
    const Read read = ReadThroughTempFolder(folder / L"tool.dll", Machine::Windows10);
    EXPECT_EQ(read.error, 0u);
    EXPECT_EQ(read.version, kV1_5);
    EXPECT_EQ(read.added, Names{});
    EXPECT_EQ(read.left, Names{});
}

// A failed copy leaves no file behind, not even the empty one reserved for it, and the
// read in place gives the answer.
TEST(FileVersionCopy, MissingFileUnderTheWindowsFolderLeavesNothingBehind) {
    const std::wstring missing = versioned::WindowsFolder() + L"\\" + versioned::UniqueName(L"fvmissing") + L".dll";
    ASSERT_FALSE(test::Exists(missing));
    const Read read = ReadThroughTempFolder(missing, Machine::Windows10);
    EXPECT_EQ(read.error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(read.version, Version{});
    // A name is reserved before the copy is tried, so one file appears although there was nothing
    // to copy, and it is deleted when the copy fails.
    ExpectOneCopy(read);  // the reserved name
    EXPECT_EQ(read.left, Names{});
}

// The copy is of the file the caller sees: with redirection on (the 32-bit view of a search)
// system32 is the 32-bit system folder, with it off (the 64-bit view) the native one.
class RedirectedSystemFile : public testing::Test {
protected:
    void SetUp() override {
        if (!versioned::Is64BitSystem()) GTEST_SKIP() << "needs a 64-bit system";
        name_ = versioned::UniqueName(L"fvview") + L".dll";
        path_ = versioned::WindowsFolder() + L"\\system32\\" + name_;
        wow64_ = versioned::WindowsFolder() + L"\\syswow64\\" + name_;
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp; the paths are still empty then and there is
        // nothing to remove.
        if (name_.empty()) return;
        DeleteFileW(wow64_.c_str());
        // With redirection on, path_ would lead to the 32-bit folder again and the native file
        // would stay behind.
        versioned::NativeFileSystem nativeView;
        DeleteFileW(path_.c_str());
        EXPECT_FALSE(test::Exists(path_));
    }
    std::wstring name_, path_, wow64_;
};

TEST_F(RedirectedSystemFile, TheCopyIsOfTheFileTheCallerSees) {
    versioned::Place(L"1_5_0_0", wow64_);
    {
        versioned::NativeFileSystem nativeView;
        versioned::Place(L"3_1_2_7", path_);
    }
    EXPECT_EQ(InPlace(path_), kV1_5);
    {
        SCOPED_TRACE("redirection on: the 32-bit file");
        const Read read = ReadThroughTempFolder(path_, Machine::Windows10);
        EXPECT_EQ(read.error, 0u);
        EXPECT_EQ(read.version, kV1_5);
        ExpectOneCopy(read);
        EXPECT_EQ(read.left, Names{});
    }
    {
        SCOPED_TRACE("redirection off: the native file");
        // Redirection is switched per thread, so this covers the whole read, including the copying
        // inside it, until the block ends.
        versioned::NativeFileSystem nativeView;
        const Read read = ReadThroughTempFolder(path_, Machine::Windows10);
        EXPECT_EQ(read.error, 0u);
        EXPECT_EQ(read.version, kV3_1_2_7);
        ExpectOneCopy(read);
        EXPECT_EQ(read.left, Names{});
    }
}

TEST_F(RedirectedSystemFile, WithoutANativeFileOnlyTheRedirectedViewFindsOne) {
    versioned::Place(L"2_0_0_0", wow64_);
    const Read read = ReadThroughTempFolder(path_, Machine::Windows10);
    EXPECT_EQ(read.error, 0u);
    EXPECT_EQ(read.version, kV2_0);
    ExpectOneCopy(read);
    EXPECT_EQ(read.left, Names{});
    versioned::NativeFileSystem nativeView;
    const Read native = ReadThroughTempFolder(path_, Machine::Windows10);
    EXPECT_EQ(native.error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(native.left, Names{});
}

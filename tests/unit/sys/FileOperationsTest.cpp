/*
 * Runs the helpers for temporary files, file details, folder creation and removal, and deletion
 * against the real file system, then looks at the disk through Windows calls of its own, so a
 * helper's answer is never its only witness. Work mostly happens in a separate test folder for
 * each case, which lets a test list everything a call left behind. Many tests are tables whose
 * rows become one traced case each. Failures count as much as successes: they check the error
 * code, what was undone and what was left untouched. Some link and server cases depend on Wine and
 * clean up in their own way.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <thread>

#include "platform/core/UniqueHandle.h"
#include "support/TestSupport.h"
#include "sys/FileOperations.h"

namespace {

// The size check has to come first: the sizes are unsigned, so a tail longer than the text would
// wrap the start position round to a huge number and compare would throw. For "a.url" and ".url"
// the comparison starts at 5 - 4 = 1.
bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A missing path yields INVALID_FILE_ATTRIBUTES, which has all bits set, the directory bit among
// them. Without the first test a path that does not exist would pass for a folder.
bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The prefix's folder for a UNC server ("\\server\share" then works), seen through Z:.

}  // namespace

// Repeated backslashes shrink to one everywhere but at the start of a server path, where two must
// stay: three leading ones become two. A drive root loses its backslash as well, so "C:\" comes
// back as "C:" and a caller has to add the separator before a name.
TEST(TempFolder, CleanFolderPathDropsPrefixTrailingAndRepeatedBackslashes) {
    struct Case {
        std::wstring input, expected;
    } cases[] = {
        {L"C:\\users\\root\\Temp\\", L"C:\\users\\root\\Temp"},
        {L"\\\\?\\C:\\a\\\\b\\\\\\", L"C:\\a\\b"},
        {L"\\\\?\\UNC\\server\\share\\", L"\\\\server\\share"},
        {L"\\\\server\\\\share", L"\\\\server\\share"},
        {L"\\\\\\server\\share", L"\\\\server\\share"},
        {L"C:\\", L"C:"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.input));
        EXPECT_EQ(CleanFolderPath(c.input), c.expected);
    }
}

TEST(TempFolder, CachedTempFolderIsTheCleanTemporaryFolderForEveryThread) {
    std::wstring expected = CleanFolderPath(GetTempFolder());
    // An empty result has to end the test here, because back() on an empty string is undefined.
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(expected.back(), L'\\');
    std::wstring seen[4];
    std::vector<std::thread> threads;
    // Each thread writes to a slot of its own, so the slots need no lock; what is shared is the
    // cached value behind the call. Nothing between here and the joins may leave the test early,
    // since destroying a thread that was not joined ends the process.
    for (std::wstring& slot : seen) threads.emplace_back([&slot] { slot = CachedTempFolder(); });
    for (std::thread& t : threads) t.join();
    for (const std::wstring& value : seen) EXPECT_EQ(value, expected);
    EXPECT_TRUE(IsFolder(expected));
}

// Listing the folder catches what a look at the returned path would miss: a second file left over
// from making the name. An extension may come with or without its dot, and an empty one gives
// ".tmp".
TEST(TempFile, CreateTempFileLeavesExactlyOneEmptyFileWithTheExtension) {
    struct Case {
        const char* name;
        std::wstring extension, suffix;
    } cases[] = {
        {"extension with dot", L".url", L".url"},
        {"extension without dot", L"url", L".url"},
        {"no extension", L"", L".tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder(L"tf");
        ASSERT_TRUE(test::ListFolder(folder.path()).empty());
        std::wstring path = CreateTempFile(L"tmp", c.extension, folder.path());
        ASSERT_FALSE(path.empty());
        std::vector<std::wstring> names = test::ListFolder(folder.path());
        ASSERT_EQ(names.size(), 1u);
        // The result is a full path, and it must be the one file found, not merely some file with
        // a fitting name.
        EXPECT_EQ(path, folder / names[0]);
        EXPECT_EQ(names[0].substr(0, 3), L"tmp");
        EXPECT_TRUE(EndsWith(names[0], c.suffix)) << test::WideToUtf8(names[0]);
        EXPECT_TRUE(test::ReadBytes(path).empty());
    }
}

TEST(TempFile, CreateTempFileUsesTheCachedTemporaryFolderByDefault) {
    std::wstring path = CreateTempFile(L"URL", L".url");
    ASSERT_FALSE(path.empty());
    // The cut leaves out the last backslash because CachedTempFolder returns its folder without
    // one.
    EXPECT_EQ(path.substr(0, path.rfind(L'\\')), CachedTempFolder());
    EXPECT_TRUE(EndsWith(path, L".url"));
    EXPECT_TRUE(test::Exists(path));
    // This file lies in the temporary folder shared with other programs, not in a test folder, so
    // the test has to delete it itself.
    DeleteFileW(path.c_str());
}

// Failure is reported as an empty path, with no file left for the caller to remove.
TEST(TempFile, CreateTempFileFailsCleanly) {
    {
        SCOPED_TRACE("a rename that always fails gives up and leaves nothing behind");
        test::TempFolder folder(L"tff");
        // The backslash inside the extension puts the new name into a subfolder that does not
        // exist, so every attempt to rename fails, whatever unique name was picked. The call must
        // still come to an end.
        EXPECT_EQ(CreateTempFile(L"tmp", L"no\\such", folder.path()), L"");
        EXPECT_TRUE(test::ListFolder(folder.path()).empty());
    }
    {
        SCOPED_TRACE("a folder that does not exist");
        test::TempFolder folder(L"tfm");
        EXPECT_EQ(CreateTempFile(L"tmp", L".url", folder / L"missing"), L"");
    }
}

TEST(TempFile, MakeTempScriptPathNamesAFreshScriptAndLeavesNoFile) {
    std::wstring path = MakeTempScriptPath();
    ASSERT_FALSE(path.empty());
    // Here the backslash stays in the cut, as GetTempFolder ends with one, unlike
    // CachedTempFolder.
    EXPECT_EQ(path.substr(0, path.rfind(L'\\') + 1), GetTempFolder());
    std::wstring name = path.substr(path.rfind(L'\\') + 1);
    EXPECT_EQ(name.substr(0, 3), L"VD_");
    EXPECT_TRUE(EndsWith(name, L".ps1"));
    EXPECT_FALSE(test::Exists(path));
    // Both ".ps1" and ".tmp" have four characters, so swapping the last four gives the name under
    // which the path was reserved.
    EXPECT_FALSE(test::Exists(path.substr(0, path.size() - 4) + L".tmp")) << "the reserved name is gone too";
    EXPECT_NE(MakeTempScriptPath(), path);
}

// The result is a Windows error code, with 0 for an entry that exists, be it file or folder. The
// shape of the path decides first: an empty one is an invalid parameter, and one without a full
// drive start is "path not found". Past that, a missing last component and a missing folder above
// it give different codes.
TEST(FileInfo, GetFileInfoReportsShapeErrorsAndTheEntry) {
    test::TempFolder folder(L"fi");
    std::wstring file = folder / L"data.bin";
    test::WriteBytes(file, std::string(1234, 'x'));
    struct Case {
        const char* name;
        std::wstring path;
        uint32_t code;
    } cases[] = {
        {"empty", L"", ERROR_INVALID_PARAMETER},
        {"one character", L"C", ERROR_PATH_NOT_FOUND},
        {"relative", L"data.bin", ERROR_PATH_NOT_FOUND},
        {"rooted without drive", L"\\windows", ERROR_PATH_NOT_FOUND},
        {"missing file", folder / L"missing.bin", ERROR_FILE_NOT_FOUND},
        {"missing folder", folder / L"missing\\x.bin", ERROR_PATH_NOT_FOUND},
        {"existing folder", folder.path(), 0},
        {"existing file", file, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileInfo(c.path), c.code);
    }

    // The details are optional: the loop above asks for the code alone. The write time is compared
    // with a separate query of the same file, so no time has to be assumed.
    FileInfo info;
    ASSERT_EQ(GetFileInfo(file, &info), 0u);
    EXPECT_EQ(info.size, 1234u);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(CompareFileTime(&info.lastWriteTime, &data.ftLastWriteTime), 0);
}

TEST(FileInfo, RelativePathsNeverExistEvenInTheCurrentFolder) {
    test::TempFolder folder(L"fir");
    test::WriteBytes(folder / L"here.txt", "x");
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The current folder belongs to the whole process. Both results are stored and judged only
    // after it is set back, and no check that could leave the test stands in between.
    ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
    uint32_t code = GetFileInfo(L"here.txt");
    // "C:here.txt" is relative to drive C's current folder, which is here now.
    uint32_t driveRelative = GetFileInfo(folder.path().substr(0, 2) + L"here.txt");
    // Windows does not remove a folder that is some process's current one, so this must happen
    // before the test folder is cleaned up.
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(code, static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(driveRelative, static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
}

// The flag tells whether the last component is a folder too. With false, "A\B\file.txt" creates A
// and B and leaves the file name alone; with true the whole path is created. The list names only
// folders that the call made itself, parents before children, so a caller can undo them in
// reverse.
TEST(CreateDirectoriesTest, ReportsTheFoldersItCreatedParentsFirstAndNothingTheSecondTime) {
    test::TempFolder folder(L"cd");
    const std::wstring a = folder / L"A";
    const std::wstring b = a + L"\\B";
    std::vector<std::wstring> created;
    EXPECT_EQ(CreateDirectories(b + L"\\file.txt", false, &created), 0u);
    EXPECT_EQ(created, (std::vector<std::wstring>{a, b}));
    EXPECT_TRUE(IsFolder(b));
    EXPECT_FALSE(test::Exists(b + L"\\file.txt"));

    // Emptied here so that an entry found after the second call can only come from that call.
    created.clear();
    EXPECT_EQ(CreateDirectories(b + L"\\file.txt", false, &created), 0u);
    EXPECT_TRUE(created.empty());

    EXPECT_EQ(CreateDirectories(b + L"\\C", true, &created), 0u) << "the last component is a folder too";
    EXPECT_EQ(created, (std::vector<std::wstring>{b + L"\\C"}));
    EXPECT_TRUE(IsFolder(b + L"\\C"));

    EXPECT_EQ(CreateDirectories(b + L"\\D\\E", true, nullptr), 0u) << "no list to report to";
    EXPECT_TRUE(IsFolder(b + L"\\D\\E"));
}

TEST(CreateDirectoriesTest, CreatesFoldersBeyondTheClassicPathLimit) {
    test::TempFolder folder(L"cdl");
    std::wstring path = folder.path();
    std::vector<std::wstring> expected;
    // Each round adds 51 characters, a backslash and a 50 character name, so the final path has
    // between 320 and 370. The single names stay far below the file system's limit of 255; only
    // the whole path is long.
    while (path.size() < 320) {
        path += L"\\" + std::wstring(50, L'n');
        expected.push_back(path);
    }
    std::vector<std::wstring> created;
    EXPECT_EQ(CreateDirectories(path, true, &created), 0u);
    EXPECT_EQ(created, expected) << "reported without the extended prefix";
    // The check needs the extended prefix itself, since a plain path of this length may be refused
    // although the folder exists.
    EXPECT_TRUE(IsFolder(L"\\\\?\\" + path));
}

TEST(CreateDirectoriesTest, StopsAtAFailureAndUndoesOnlyItsOwnParent) {
    test::TempFolder folder(L"cdf");
    {
        SCOPED_TRACE("the parent was created by this call: removed again");
        std::vector<std::wstring> created;
        // "new" is created, then "bad*" fails because "*" is not allowed in a name. The components
        // are taken as written, without resolving ".." first, or the bad name would have vanished
        // from the path.
        EXPECT_EQ(CreateDirectories(folder / L"new\\bad*\\..\\b", true, &created),
                  static_cast<uint32_t>(ERROR_INVALID_NAME));
        // The list still names "new" although the folder is gone again. After a failure it tells
        // what was created on the way, not what exists now.
        EXPECT_EQ(created, (std::vector<std::wstring>{folder / L"new"}));
        EXPECT_FALSE(test::Exists(folder / L"new"));
        EXPECT_FALSE(test::Exists(folder / L"b")) << "the walk stopped at the failure";
    }
    {
        SCOPED_TRACE("the parent was there before: it stays although it is empty");
        ASSERT_TRUE(CreateDirectoryW((folder / L"old").c_str(), nullptr));
        std::vector<std::wstring> created;
        // "old" is just as empty as "new" was above, so emptiness alone must not decide: only a
        // parent created by the same call may be removed.
        EXPECT_EQ(CreateDirectories(folder / L"old\\bad*", true, &created), static_cast<uint32_t>(ERROR_INVALID_NAME));
        EXPECT_TRUE(created.empty());
        EXPECT_TRUE(IsFolder(folder / L"old"));
    }
    {
        SCOPED_TRACE("a file in the way of a folder");
        test::WriteBytes(folder / L"file", "x");
        EXPECT_NE(CreateDirectories(folder / L"file\\sub\\x.txt", false, nullptr), 0u);
        EXPECT_TRUE(test::Exists(folder / L"file"));
    }
}

TEST(CreateDirectoriesTest, UncPathsGoOnPastLevelsThatCannotBeCreated) {
    {
        SCOPED_TRACE("no such server: the code of the last creation");
        std::vector<std::wstring> created;
        const std::wstring path = L"\\\\no-such-server-here\\share\\new";
        // The code for an unreachable server depends on the machine's network, so it is taken from
        // a direct attempt instead of being fixed. Clearing it first keeps an older error from
        // passing for the result.
        SetLastError(0);
        CreateDirectoryW(path.c_str(), nullptr);
        uint32_t direct = GetLastError();
        ASSERT_NE(direct, 0u);
        EXPECT_EQ(CreateDirectories(path, true, &created), direct);
        EXPECT_TRUE(created.empty());
    }
    std::wstring uncFolder = test::WineUncFolder();
    if (uncFolder.empty()) GTEST_SKIP() << "needs Wine's folder for UNC servers";
    // Kept afterwards: tests in other binaries make their servers in it at the same time.
    CreateDirectoryW(uncFolder.c_str(), nullptr);
    // The process id keeps test programs that run at the same time from using, or removing, each
    // other's server folder.
    std::wstring server = L"hsys" + std::to_wstring(GetCurrentProcessId());
    std::wstring serverFolder = uncFolder + L"\\" + server;
    ASSERT_TRUE(CreateDirectoryW(serverFolder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((serverFolder + L"\\share").c_str(), nullptr));
    {
        SCOPED_TRACE("a failing level in the middle does not stop the walk");
        const std::wstring share = L"\\\\" + server + L"\\share";
        std::vector<std::wstring> created;
        // On a server path a level that fails is passed over. "bad*" cannot be created, but the
        // full text goes to Windows, which resolves "bad*\.." away and creates "share\b". The last
        // creation succeeded, so the result is 0.
        EXPECT_EQ(CreateDirectories(share + L"\\bad*\\..\\b", true, &created), 0u);
        // The folder is reported as it was spelled, not as Windows resolved it, and the levels
        // that existed or failed are not in the list.
        EXPECT_EQ(created, (std::vector<std::wstring>{share + L"\\bad*\\..\\b"}));
        EXPECT_TRUE(IsFolder(share + L"\\b"));
    }
    test::RemoveTree(serverFolder);
}

// Removal starts at the deepest folder and climbs until a folder is not empty or the stop folder
// is reached, which itself stays. With a file in x, z and y go and x ends the climb; without it x
// goes too and T is left.
TEST(RemoveFolderAndParentsTest, RemovesEmptyFoldersUpToTheStopFolder) {
    struct Case {
        const char* name;
        std::wstring stop;    // below the test folder; "" for the test folder itself
        bool fileInX;
        std::wstring survivor;  // deepest folder left, below the test folder
    } cases[] = {
        {"all empty, stop with backslash", L"T\\", false, L"T"},
        {"all empty, stop without backslash", L"T", false, L"T"},
        {"a file in x keeps x", L"T\\", true, L"T\\x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder(L"rp");
        ASSERT_EQ(CreateDirectories(folder / L"T\\x\\y\\z", true, nullptr), 0u);
        if (c.fileInX) test::WriteBytes(folder / L"T\\x\\keep.txt", "x");
        RemoveFolderAndParents(folder / L"T\\x\\y\\z", folder / c.stop);
        EXPECT_TRUE(IsFolder(folder / c.survivor));
        // The child just below the survivor must be gone: y where the file kept x, otherwise x.
        // This shows that the climb went as far as it could.
        EXPECT_FALSE(test::Exists(folder / c.survivor + L"\\" + (c.fileInX ? L"y" : L"x")));
    }
}

TEST(RemoveFolderAndParentsTest, LeavesFoldersOutsideTheStopFolderAlone) {
    test::TempFolder folder(L"rpo");
    ASSERT_EQ(CreateDirectories(folder / L"T2\\x", true, nullptr), 0u);
    {
        SCOPED_TRACE("a sibling whose name starts like the stop folder");
        // "T2" begins with "T", so a bare comparison of beginnings would take it for a folder
        // inside T. The stop folder has to match up to a separator. The folder x is empty, so it
        // is not its content that keeps it.
        RemoveFolderAndParents(folder / L"T2\\x", folder / L"T");
        EXPECT_TRUE(IsFolder(folder / L"T2\\x"));
    }
    {
        SCOPED_TRACE("no stop folder");
        // An empty stop folder means that nothing is removed, not that the climb has no limit.
        RemoveFolderAndParents(folder / L"T2\\x", L"");
        EXPECT_TRUE(IsFolder(folder / L"T2\\x"));
    }
    {
        SCOPED_TRACE("the stop folder itself");
        RemoveFolderAndParents(folder / L"T2", folder / L"T2");
        EXPECT_TRUE(IsFolder(folder / L"T2"));
    }
}

TEST(CommonAppData, CommonAppDataFolderIsTheShellsAllUsersDataFolder) {
    std::wstring folder;
    ASSERT_TRUE(CommonAppDataFolder(folder));
    wchar_t expected[MAX_PATH];
    // The expected folder comes from the shell, as it can differ between machines. The buffer must
    // hold MAX_PATH characters, which the function takes for granted.
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, expected), S_OK);
    EXPECT_EQ(folder, expected);
    EXPECT_TRUE(IsFolder(folder));
}

// Windows refuses to delete a read-only file, so the bit has to be cleared before the deletion.
// Other attributes beside it, such as hidden, must not get in the way.
TEST(DeleteFileEvenIfReadOnlyTest, DeletesReadOnlyAndPlainFiles) {
    test::TempFolder folder(L"delro");
    for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_READONLY}, DWORD{FILE_ATTRIBUTE_NORMAL},
                             DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}) {
        SCOPED_TRACE(attributes);
        const std::wstring path = folder / L"file.tmp";
        test::WriteBytes(path, "x");
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
        EXPECT_TRUE(DeleteFileEvenIfReadOnly(path));
        EXPECT_FALSE(test::Exists(path));
    }
    EXPECT_FALSE(DeleteFileEvenIfReadOnly(folder / L"missing.tmp"));
}

// As in IsFolder, the code for a missing file has all bits set and must be ruled out first; such a
// file counts as not read-only.
bool IsReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// A link is left alone and so is what it leads to; a folder is not opened; a read-only file
// that cannot go (it is open without sharing deletion) keeps its read-only bit.
TEST(DeleteFileEvenIfReadOnlyTest, LeavesLinksFoldersAndTheirTargetsAlone) {
    test::TempFolder folder(L"dell");
    test::TempFolder target(L"delt");
    // Both test folders are taken to lie in the same parent, so "../" and this last component lead
    // from a link in one to the other.
    const std::wstring targetName = target.path().substr(target.path().rfind(L'\\') + 1);
    test::WriteBytes(target / L"t.txt", "x");
    // The target is read-only so that a bit cleared through the link would show up in the check
    // after the loop.
    ASSERT_TRUE(SetFileAttributesW((target / L"t.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(test::MakeLink(folder / L"flink", L"../" + targetName + L"/t.txt", false));
    ASSERT_TRUE(test::MakeLink(folder / L"dlink", L"../" + targetName));
    CreateDirectoryW((folder / L"dir").c_str(), nullptr);
    for (const wchar_t* name : {L"flink", L"dlink", L"dir"}) {
        SCOPED_TRACE(test::WideToUtf8(name));
        EXPECT_FALSE(DeleteFileEvenIfReadOnly(folder / name));
        EXPECT_TRUE(test::Exists(folder / name));
    }
    EXPECT_TRUE(test::Exists(target / L"t.txt"));
    EXPECT_TRUE(IsReadOnly(target / L"t.txt"));

    const std::wstring busy = folder / L"busy.txt";
    test::WriteBytes(busy, "x");
    ASSERT_TRUE(SetFileAttributesW(busy.c_str(), FILE_ATTRIBUTE_READONLY));
    FileHandle open(CreateFileW(busy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
    ASSERT_TRUE(open);
    // The deletion can only fail here once the read-only bit is out of the way, so this also
    // covers putting the bit back after a failure.
    EXPECT_FALSE(DeleteFileEvenIfReadOnly(busy));
    EXPECT_TRUE(IsReadOnly(busy));
    // The handle has to be closed first, as it would keep the file from being deleted with its
    // folder; the read-only bits are then cleared for the same reason.
    open.reset();
    SetFileAttributesW((target / L"t.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(busy.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The tool rm removes a symbolic link itself and never what it points to.
    if (test::UnderWine())
        test::RunUnixTool(L"Z:\\bin\\rm", L"-f \"" + test::Utf8ToWide(test::UnixPath(folder / L"flink")) + L"\" \"" +
                                             test::Utf8ToWide(test::UnixPath(folder / L"dlink")) + L"\"");
}

// A folder link anywhere above the last component counts, the last component itself does not
// (it is the item's own business), in every spelling of the path.
TEST(PassesThroughFolderLinkTest, AnyFolderOnTheWay) {
    test::TempFolder folder(L"ptl");
    test::TempFolder target(L"ptt");
    const std::wstring targetName = target.path().substr(target.path().rfind(L'\\') + 1);
    CreateDirectoryW((target / L"sub").c_str(), nullptr);
    test::WriteBytes(target / L"sub\\f.txt", "x");
    CreateDirectoryW((folder / L"real").c_str(), nullptr);
    ASSERT_TRUE(test::MakeLink(folder / L"lnk", L"../" + targetName));
    // Several rows name files that do not exist, such as "lnk\f.txt" and "real\f.txt": the answer
    // depends on the folders on the way, not on the last component being there.
    const struct {
        std::wstring path;
        bool throughLink;
    } cases[] = {
        {folder / L"lnk\\sub\\f.txt", true},
        {folder / L"lnk\\f.txt", true},
        {L"\\\\?\\" + folder / L"lnk\\sub\\f.txt", true},
        {folder / L"lnk", false},
        {folder / L"real\\f.txt", false},
        {target / L"sub\\f.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.path));
        EXPECT_EQ(PassesThroughFolderLink(c.path), c.throughLink);
    }
    if (test::UnderWine()) test::RunUnixTool(L"Z:\\bin\\rm", L"-f \"" + test::Utf8ToWide(test::UnixPath(folder / L"lnk")) + L"\"");
}

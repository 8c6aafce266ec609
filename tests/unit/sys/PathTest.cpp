/*
 * Checks the path helpers, most of which only work on text: adding and removing the extended
 * prefix, splitting, normalizing and classifying paths, and finding names and extensions. These
 * tests are tables of inputs and expected results, with rows chosen at the borders between drive,
 * server, extended and relative forms. The last two tests remove real folders to show when the
 * extended form reaches Windows. They create and check their folders with the prefix written out,
 * so their setup does not depend on the helper under test.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "sys/Path.h"

namespace {

// A path of exactly length characters: head, then "x" padding cut into components.
std::wstring PathOfLength(const std::wstring& head, size_t length) {
    std::wstring path = head;
    // A backslash goes to each position divisible by 50, so no component grows past what a file
    // system allows. A head that is already long enough is returned as it is, and with length 0
    // the head must not be empty, because back() needs a character.
    while (path.size() < length) {
        path += (path.size() % 50 == 0) ? L'\\' : L'x';
    }
    // Padding can stop right on a separator, for example at length 301, where position 300 gets
    // the backslash. Replacing it keeps the length and avoids a path with an empty last component.
    if (path.back() == L'\\') path.back() = L'x';
    return path;
}

// One row for the tests whose helper turns one text into another; the name appears in the trace
// when the row fails.
struct TextCase {
    const char* name;
    std::wstring input;
    std::wstring expected;
};

}  // namespace

// The border lies between 247 and 248 characters. Relative paths and rooted ones without a drive
// stay plain at any length, because Windows does not complete an extended path with the current
// drive or folder. A prefix that is already there is not added again.
TEST(Path, ToExtendedPathPrefixesOnlyLongAbsolutePaths) {
    const std::wstring longDrive = PathOfLength(L"C:\\", 300);
    const std::wstring longUnc = PathOfLength(L"\\\\server\\share\\", 300);
    const std::wstring atThreshold = PathOfLength(L"C:\\", 248);
    const std::wstring belowThreshold = PathOfLength(L"C:\\", 247);
    const std::wstring longRelative = PathOfLength(L"folder\\", 300);
    const std::wstring longRooted = PathOfLength(L"\\folder\\", 300);
    const std::wstring extendedDrive = L"\\\\?\\" + longDrive;
    // The first two backslashes are dropped because "\\?\UNC\" takes their place: "\\server\share"
    // becomes "\\?\UNC\server\share".
    const std::wstring extendedUnc = L"\\\\?\\UNC\\" + longUnc.substr(2);
    const TextCase cases[] = {
        {"long drive path", longDrive, L"\\\\?\\" + longDrive},
        {"long UNC path", longUnc, L"\\\\?\\UNC\\" + longUnc.substr(2)},
        {"248 characters", atThreshold, L"\\\\?\\" + atThreshold},
        {"247 characters", belowThreshold, belowThreshold},
        {"long relative path", longRelative, longRelative},
        {"long rooted path without drive", longRooted, longRooted},
        {"already extended drive path", extendedDrive, extendedDrive},
        {"already extended UNC path", extendedUnc, extendedUnc},
        {"short UNC path", L"\\\\server\\share\\x", L"\\\\server\\share\\x"},
        {"empty", L"", L""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToExtendedPath(c.input), c.expected);
    }
}

// The server form needs its own treatment: removing just "\\?\" would leave "UNC\server\share\x",
// a relative path. Paths without a prefix pass through unchanged.
TEST(Path, FromExtendedPathUndoesBothPrefixes) {
    const TextCase cases[] = {
        {"extended drive", L"\\\\?\\C:\\a\\b", L"C:\\a\\b"},
        {"extended UNC", L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x"},
        {"plain drive", L"C:\\a", L"C:\\a"},
        {"plain UNC", L"\\\\server\\share", L"\\\\server\\share"},
        {"prefix alone", L"\\\\?\\", L""},
        {"empty", L"", L""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromExtendedPath(c.input), c.expected);
    }
    // The length of 300 matters: a short path would get no prefix, and the round trip would prove
    // nothing.
    for (const std::wstring& path : {PathOfLength(L"C:\\", 300), PathOfLength(L"\\\\server\\share\\", 300)}) {
        EXPECT_EQ(FromExtendedPath(ToExtendedPath(path)), path);
    }
}

// An extended drive path starts with two backslashes just as a server path does, so these alone do
// not decide.
TEST(Path, IsUncPathTellsUncFromExtendedDrivePaths) {
    struct Case {
        const wchar_t* path;
        bool unc;
    } cases[] = {
        {L"\\\\server\\share", true},   {L"\\\\?\\UNC\\server\\share", true}, {L"\\\\?\\C:\\x", false},
        {L"C:\\x", false},              {L"\\x", false},                      {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.path));
        EXPECT_EQ(IsUncPath(c.path), c.unc);
    }
}

// The root keeps its leading backslashes and any prefix in the first component, so the list is
// never led by empty entries. Doubled and trailing backslashes do give empty components, which
// callers have to expect. The exception is a bare root: "C:\" gives "C:" alone. An empty path
// gives one empty component, not an empty list.
TEST(Path, SplitPathComponentsPutsTheRootFirst) {
    struct Case {
        const char* name;
        std::wstring path;
        std::vector<std::wstring> components;
    } cases[] = {
        {"drive path", L"C:\\a\\b.txt", {L"C:", L"a", L"b.txt"}},
        {"UNC path", L"\\\\server\\share\\x", {L"\\\\server", L"share", L"x"}},
        {"extended UNC path", L"\\\\?\\UNC\\server\\share\\x", {L"\\\\?\\UNC\\server", L"share", L"x"}},
        {"extended drive path", L"\\\\?\\C:\\a\\b", {L"\\\\?\\C:", L"a", L"b"}},
        {"root only", L"C:", {L"C:"}},
        {"root with backslash", L"C:\\", {L"C:"}},
        {"double backslash", L"C:\\a\\\\b", {L"C:", L"a", L"", L"b"}},
        {"trailing backslash", L"C:\\a\\", {L"C:", L"a", L""}},
        {"server only", L"\\\\server", {L"\\\\server"}},
        {"relative", L"dir\\file", {L"dir", L"file"}},
        {"empty", L"", {L""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitPathComponents(c.path), c.components);
    }
}

// Each component loses its trailing blanks and dots, and one that becomes empty is dropped. That
// is why ".." disappears without going up a level: "C:\a\..\b" becomes "C:\a\b", not "C:\b". A
// folder property of Windows Installer ends in a backslash by its value, so one written after the
// bracket is removed.
TEST(Path, NormalizePathDropsTrailingBlanksAndDotsAndKeepsFolderProperties) {
    const TextCase cases[] = {
        {"blanks and dots", L"C:\\Program Files \\.\\App.", L"C:\\Program Files\\App"},
        {"dot-dot vanishes", L"C:\\a\\..\\b", L"C:\\a\\b"},
        {"double backslash", L"C:\\a\\\\b", L"C:\\a\\b"},
        {"trailing backslash kept", L"C:\\a\\", L"C:\\a\\"},
        {"UNC", L"\\\\server\\share\\x. ", L"\\\\server\\share\\x"},
        {"extended UNC", L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share"},
        {"property glued to its name", L"[ProgramFilesFolder]Vendor\\App", L"[ProgramFilesFolder]Vendor\\App"},
        {"no backslash after a property", L"[ProgramFilesFolder]\\Vendor\\App", L"[ProgramFilesFolder]Vendor\\App"},
        {"empty", L"", L""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NormalizePath(c.input), c.expected);
    }
}

// Either kind of slash separates, and the last one of either kind counts, even in a mixed path.
// The separator itself belongs to neither part, so "\x" and "x" both give an empty folder and
// cannot be told apart afterwards.
TEST(Path, FolderOfAndFileNameOfSplitAtTheLastSeparator) {
    struct Case {
        std::wstring path, folder, name;
    } cases[] = {
        {L"C:\\a\\b.txt", L"C:\\a", L"b.txt"}, {L"name.txt", L"", L"name.txt"}, {L"C:\\a\\", L"C:\\a", L""},
        {L"\\x", L"", L"x"},                   {L"", L"", L""},
        {L"C:/pkg/sub/x.exe", L"C:/pkg/sub", L"x.exe"},
        {L"C:\\ext\\sub/x.exe", L"C:\\ext\\sub", L"x.exe"},
        {L"C:/pkg\\sub\\x.exe", L"C:/pkg\\sub", L"x.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.path));
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(FileNameOf(c.path), c.name);
    }
}

TEST(Path, SmallTextHelpers) {
    std::wstring text;
    // Empty text stays empty: a lone backslash would turn "no folder" into the root of the current
    // drive.
    EnsureTrailingBackslash(text);
    EXPECT_EQ(text, L"");
    text = L"C:";
    EnsureTrailingBackslash(text);
    EXPECT_EQ(text, L"C:\\");
    // A second call changes nothing, so callers need not check whether the backslash is there.
    EnsureTrailingBackslash(text);
    EXPECT_EQ(text, L"C:\\");

    text = L"//server/share/a";
    ReplaceSlashesWithBackslashes(text);
    EXPECT_EQ(text, L"\\\\server\\share\\a");

    EXPECT_TRUE(HasExtendedPrefix(L"\\\\?\\C:\\"));
    // This text shares only its first two characters with the prefix.
    EXPECT_FALSE(HasExtendedPrefix(L"\\\\server\\"));
}

// Which texts the file functions take as they stand: a drive-relative "C:x" is none, an
// extended path only of a drive or a share is one, and a device name stays a device whatever
// follows it.
TEST(Path, FullPathsExtendedFormsAndDevices) {
    const struct {
        const wchar_t* path;
        bool full, extendedDriveOrUnc, namesDriveOrNetwork, device;
    } cases[] = {
        {L"C:\\a.txt", true, false, true, false},
        {L"c:/a.txt", true, false, true, false},
        {L"C:a.txt", false, false, true, false},
        {L"C:", false, false, true, false},
        {L"\\\\server\\share\\a", true, false, true, false},
        {L"\\a.txt", false, false, false, false},
        {L"a.txt", false, false, false, false},
        {L"1:\\a.txt", false, false, true, false},
        {L"\\\\?\\C:\\a.txt.", true, true, true, false},
        {L"\\\\?\\UNC\\server\\share\\a", true, true, true, false},
        {L"\\\\?\\unix\\tmp\\a", true, false, true, false},
        {L"\\\\?\\Volume{0}\\a", true, false, true, false},
        {L"\\\\?\\C:a", true, false, true, false},
        {L"aux.ini", false, false, false, true},
        {L"C:\\x\\Com7 .log", true, false, true, true},
        {L"dir/nul", false, false, false, true},
        {L"CONOUT$", false, false, false, true},
        {L"com0.txt", false, false, false, false},
        {L"auxiliary.ini", false, false, false, false},
        {L"lpt10", false, false, false, false},
        {L"x\\C:", false, false, false, false},
        {L"/x", false, false, false, false},
        {L"C", false, false, false, false},
        {L"", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.path));
        EXPECT_EQ(IsFullPath(c.path), c.full);
        EXPECT_EQ(IsExtendedDriveOrUncPath(c.path), c.extendedDriveOrUnc);
        EXPECT_EQ(NamesDriveOrNetwork(c.path), c.namesDriveOrNetwork);
        EXPECT_EQ(NamesDevice(c.path), c.device);
    }
}

// Only the last dot after the last separator starts an extension, so "my.msi" as a folder name
// does not count and "setup.x.MSI" loses just ".MSI". The comparison ignores case and needs the
// whole extension, which keeps "msix" from matching "msi". A name such as ".msi" is all extension.
TEST(Path, ExtensionsAreTheFileNamesOwn) {
    const struct {
        const wchar_t* path;
        const wchar_t* withoutExtension;
        bool isMsi;
    } cases[] = {
        {L"C:\\pkg\\setup.exe", L"C:\\pkg\\setup", false},
        {L"C:\\pkg\\setup.x.MSI", L"C:\\pkg\\setup.x", true},
        {L"C:\\my.msi\\setup", L"C:\\my.msi\\setup", false},
        {L"C:\\pkg\\setup.msix", L"C:\\pkg\\setup", false},
        {L".msi", L"", true},
        {L"setup", L"setup", false},
        {L"", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.path));
        EXPECT_EQ(WithoutExtension(c.path), c.withoutExtension);
        EXPECT_EQ(HasExtension(c.path, L"msi"), c.isMsi);
    }
}

// A plain path gets "/" turned into "\" by Windows; the extended form takes it literally and
// fails. So a text naming existing folder "a\b" as "a/b" tells which form reached Windows.
TEST(Path, RemoveFolderLongAddsThePrefixFrom260Characters) {
    test::TempFolder temp(L"rm");
    struct Case {
        const char* name;
        size_t length;
        bool removed;
    } cases[] = {
        {"259 characters: plain call", 259, true},
        {"260 characters: extended call", 260, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // temp\<padding>\a\b with the text ending in "a/b"
        std::wstring padding(c.length - temp.path().size() - 1 - 4, L'p');
        // The padding length leaves room for the backslash before it (1) and for "\a/b" after it
        // (4), so the text comes out at exactly the length of the row.
        std::wstring a = temp / padding + L"\\a";
        // The prefix is needed here because the folders lie at lengths where plain creation may
        // fail. One level is made at a time, since CreateDirectoryW does not create parents.
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + temp / padding).c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + a).c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + a + L"\\b").c_str(), nullptr));
        std::wstring text = a + L"/b";
        ASSERT_EQ(text.size(), c.length);
        EXPECT_EQ(RemoveFolderLong(text), c.removed);
        // Looked up with a real backslash, as the slash in the text would not be understood behind
        // the prefix. It confirms on disk what the return value claimed.
        EXPECT_EQ(test::Exists(L"\\\\?\\" + a + L"\\b"), !c.removed);
    }
}

TEST(Path, RemoveFolderLongRemovesLongFoldersAndOnlyEmptyOnes) {
    test::TempFolder temp(L"rml");
    std::wstring deep = temp.path();
    // Each level adds 61 characters, so the deepest path ends between 300 and 360, beyond the
    // length where the prefix becomes necessary.
    while (deep.size() < 300) {
        deep += L"\\" + std::wstring(60, L'd');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    }
    std::wstring parent = deep.substr(0, deep.rfind(L'\\'));
    // The parent holds the deepest folder and must survive this call; the order of the next steps
    // matters, as it can go only after its child.
    EXPECT_FALSE(RemoveFolderLong(parent)) << "not empty";
    EXPECT_TRUE(RemoveFolderLong(deep));
    EXPECT_FALSE(test::Exists(L"\\\\?\\" + deep));
    // With the child gone the same folder can be removed. A doubled prefix would name a path that
    // does not exist, and the call would fail.
    EXPECT_TRUE(RemoveFolderLong(L"\\\\?\\" + parent)) << "a prefix already there is not doubled";
    EXPECT_FALSE(test::Exists(L"\\\\?\\" + parent));
}

// The path decisions of the clean-up: they need nothing of Windows and also run natively
// under the sanitizers.
#include <gtest/gtest.h>

#include <string>

#include "app/CleanupPaths.h"

namespace {

// Copies character by character, so just ASCII text survives unchanged. That is enough here
// because the result goes into trace labels and is never compared.
std::string Narrow(const WString& text) { return std::string(text.begin(), text.end()); }

// Spelled canonically, without a trailing backslash, so it can stand both as a root and as the
// expected stop folder. The tables below keep its c_str(), which stays valid because the constant
// has static lifetime and is never changed.
const WString kRoot = L"C:\\Temp\\pkg";

}  // namespace

// The separator is the character U+0001. A semicolon or a space is ordinary path text, so "C:\a
// b;c" stays one item.
TEST(CleanupPaths, SplitCleanupFilesDropsEmptyItems) {
    EXPECT_EQ(SplitCleanupFiles(L""), std::vector<WString>{});
    EXPECT_EQ(SplitCleanupFiles(L"\x0001\x0001"), std::vector<WString>{});
    // The literal is in two pieces because a hex escape takes every hex digit that follows:
    // unsplit, \x0001C would swallow the drive letter and the separator would be lost.
    EXPECT_EQ(SplitCleanupFiles(L"C:\\a b;c\x0001\x0001" L"C:\\d\x0001"), (std::vector<WString>{L"C:\\a b;c", L"C:\\d"}));
}

// The first spelling of a path wins and insertion order is kept: nine inputs leave six entries.
// The empty text is dropped, and "setup.ex" stays although it is a prefix of an entry already
// there, since only whole paths are compared.
TEST(CleanupPaths, ScriptRunPathsStayFreeOfCaseDuplicates) {
    std::vector<WString> paths;
    // U+00C4 and U+00E4 are a letter pair 0x20 apart, and so are the signs U+00D7 and U+00F7.
    // Folding case by that offset alone would wrongly merge the last two paths.
    for (const wchar_t* path : {L"C:\\Pkg\\setup.exe", L"c:\\pkg\\SETUP.EXE", L"", L"C:\\Pkg", L"C:\\Pkg\\setup.ex",
                                L"C:\\\x00C4rger", L"C:\\\x00E4RGER", L"C:\\a\x00F7", L"C:\\a\x00D7"})
        AddScriptRunPath(paths, path);
    // The division and multiplication signs are no case pair.
    EXPECT_EQ(paths, (std::vector<WString>{L"C:\\Pkg\\setup.exe", L"C:\\Pkg", L"C:\\Pkg\\setup.ex",
                                           L"C:\\\x00C4rger", L"C:\\a\x00F7", L"C:\\a\x00D7"}));
}

// Separators become single backslashes, trailing ones go, and the extended prefixes are taken off,
// with "\\?\UNC\srv" turning back into "\\srv". The leading pair of a share is kept, even when
// three were given. A drive root ends as "C:", which is text for comparing: Windows itself reads
// "C:" as the current folder of that drive.
TEST(CleanupPaths, CanonicalTextIsOneSpellingOfAPath) {
    struct Case {
        const wchar_t* path;
        const wchar_t* canonical;
    } cases[] = {
        {L"C:\\Temp\\pkg", L"C:\\Temp\\pkg"},
        {L"C:\\\\Temp\\\\\\pkg\\\\", L"C:\\Temp\\pkg"},
        {L"C:/Temp//pkg/", L"C:\\Temp\\pkg"},
        {L"C:\\", L"C:"},
        {L"C:\\\\", L"C:"},
        {L"\\\\?\\C:\\Temp\\pkg", L"C:\\Temp\\pkg"},
        {L"\\\\?\\C:\\", L"C:"},
        {L"\\\\?\\UNC\\srv\\share\\pkg", L"\\\\srv\\share\\pkg"},
        {L"\\\\srv\\\\share\\\\", L"\\\\srv\\share"},
        {L"\\\\\\srv\\share", L"\\\\srv\\share"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        EXPECT_EQ(CanonicalPathText(c.path), c.canonical);
    }
}

// A folder is not inside itself, and an empty folder holds nothing. For "pkg2" the text after the
// shared prefix "C:\Temp\pkg" is "2", not a separator, so it is outside. A ".." on either side
// gives false, even in "pkg\x\..\a.txt", which would lead back into the folder.
TEST(CleanupPaths, InsideAFolderMeansBelowItOnAComponentBoundary) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        bool inside;
    } cases[] = {
        {L"C:\\Temp\\pkg\\a.txt", L"C:\\Temp\\pkg", true},
        {L"C:\\Temp\\pkg\\a.txt", L"C:\\Temp\\pkg\\", true},
        {L"C:\\Temp\\pkg\\x\\y\\a.txt", L"C:\\Temp\\pkg", true},
        {L"C:\\Temp\\pkg2\\a.txt", L"C:\\Temp\\pkg", false},  // a sibling sharing the prefix
        {L"C:\\Temp\\pkg", L"C:\\Temp\\pkg", false},
        {L"C:\\Temp\\pkg\\", L"C:\\Temp\\pkg", false},
        {L"c:\\temp\\pkg\\a.txt", L"C:\\Temp\\pkg", false},  // case-sensitive, as the root is given
        {L"C:\\Temp\\pkg/a.txt", L"C:\\Temp\\pkg", true},
        {L"C:\\a.txt", L"", false},
        {L"C:\\a.txt", L"C:\\", true},
        {L"\\\\server\\share\\pkg\\a", L"\\\\server\\share\\pkg", true},
        // One folder, spelled in several ways.
        {L"C:\\\\Temp\\pkg\\\\a.txt", L"C:\\Temp\\\\pkg\\", true},
        {L"C:\\Temp\\pkg2\\a.txt", L"C:\\\\Temp\\\\pkg", false},
        {L"\\\\?\\C:\\Temp\\pkg\\a.txt", L"C:\\Temp\\pkg", true},
        {L"C:\\Temp\\pkg\\a.txt", L"\\\\?\\C:\\Temp\\pkg\\", true},
        {L"\\\\?\\UNC\\srv\\share\\a.txt", L"\\\\srv\\share", true},
        {L"\\\\srv\\share\\a.txt", L"\\\\?\\UNC\\srv\\share\\", true},
        {L"\\\\srv\\share2\\a.txt", L"\\\\srv\\\\share", false},
        // Text that says nothing of where it leads holds and lies nowhere.
        {L"C:\\Temp\\pkg\\..\\Windows\\a.dll", L"C:\\Temp\\pkg", false},
        {L"C:\\Temp\\pkg\\x\\..\\a.txt", L"C:\\Temp\\pkg", false},
        {L"C:\\Temp\\pkg\\a.txt", L"C:\\Temp\\pkg\\x\\..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path) + " in " + Narrow(c.folder));
        EXPECT_EQ(IsInsideFolderMatchingCase(c.path, c.folder), c.inside);
    }
}

// A component counts when it is just dots, with or without trailing spaces, because Win32 trims
// trailing dots and spaces from names. Names that merely begin or end with dots, such as "..a" or
// "b..", do not count, nor does the empty piece between doubled separators. The "." of the device
// prefix "\\.\" does.
TEST(CleanupPaths, RelativeComponentsAreFoundWhateverTheSeparator) {
    struct Case {
        const wchar_t* path;
        bool relative;
    } cases[] = {
        {L"C:\\Temp\\pkg\\a.txt", false},
        {L"C:\\Temp\\pkg\\..\\Windows\\a.dll", true},
        {L"C:\\Temp\\pkg\\a/../../Windows/a.dll", true},
        {L"C:\\Temp\\pkg\\.\\a.txt", true},
        {L"C:\\Temp\\pkg\\...\\a.txt", true},
        {L"C:\\Temp\\pkg\\.. \\a.txt", true},
        {L"C:\\Temp\\pkg\\..", true},
        {L"\\\\.\\C:\\Temp\\pkg\\a.txt", true},
        {L"C:\\Temp\\pkg\\..a\\b..\\.c.", false},
        {L"C:\\Temp\\pkg\\\\a.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        EXPECT_EQ(HasRelativeComponent(c.path), c.relative);
    }
}

// A listed file goes when it lies below the root, wherever the executable is; an empty root
// takes every listed file. Emptied folders are removed only up to a root that is a real folder.
TEST(CleanupPaths, ListedFilesBelowTheRootGoAndFoldersUpToARealRoot) {
    // The stop depends on the root alone, so rows whose file is refused still expect one. It is
    // empty for an empty root, for the top of a drive or share, and for a root containing "..".
    struct Case {
        const wchar_t* path;
        const wchar_t* root;
        bool deleted;
        const wchar_t* stop;
    } cases[] = {
        {L"C:\\Temp\\pkg\\x\\a.txt", kRoot.c_str(), true, kRoot.c_str()},
        {L"C:\\Temp\\other\\a.txt", kRoot.c_str(), false, kRoot.c_str()},
        {L"C:\\Temp\\pkg2\\a.txt", kRoot.c_str(), false, kRoot.c_str()},
        {L"C:\\Temp\\pkg\\..\\other\\a.txt", kRoot.c_str(), false, kRoot.c_str()},
        {L"C:\\Windows\\win.ini", L"", true, L""},
        {L"D:\\data\\a.txt", L"D:\\data\\\\", true, L"D:\\data"},
        {L"C:\\victim\\v.txt", L"C:\\\\", true, L""},
        {L"D:\\victim\\v.txt", L"C:\\\\", false, L""},
        {L"\\\\srv\\share\\v.txt", L"\\\\srv\\share\\\\", true, L""},
        {L"\\\\?\\C:\\Temp\\pkg\\a.txt", L"C:\\Temp\\pkg", true, kRoot.c_str()},
        {L"C:\\Temp\\pkg\\a.txt", L"C:\\Temp\\pkg\\x\\..", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path) + " root " + Narrow(c.root));
        // An empty stop does not tell whether the file may go: the empty root accepts the file,
        // while the root ending in "x\.." refuses it. The two answers have to be checked
        // separately.
        EXPECT_EQ(MayDeleteListedFile(c.path, c.root), c.deleted);
        EXPECT_EQ(FolderRemovalStop(c.root), c.stop);
    }
}

// The list runs from the outermost folder to the innermost and leaves out both the root and the
// file name.
TEST(CleanupPaths, TheFoldersAFileIsReachedThroughBelowTheRoot) {
    EXPECT_EQ(FoldersBelowRoot(L"C:\\Temp\\pkg\\data\\sub\\a.txt", L"C:\\Temp\\pkg\\"),
              (std::vector<WString>{L"C:\\Temp\\pkg\\data", L"C:\\Temp\\pkg\\data\\sub"}));
    // Path and root are spelled differently here, and the result comes back in canonical spelling.
    EXPECT_EQ(FoldersBelowRoot(L"C:\\\\Temp\\pkg\\\\data\\a.txt", L"\\\\?\\C:\\Temp\\pkg"),
              (std::vector<WString>{L"C:\\Temp\\pkg\\data"}));
    EXPECT_EQ(FoldersBelowRoot(L"C:\\Temp\\pkg\\a.txt", kRoot), std::vector<WString>{});
    // With an empty root there is no starting point to list from, so nothing is returned, although
    // such a root lets a listed file be deleted.
    EXPECT_EQ(FoldersBelowRoot(L"C:\\Temp\\pkg\\data\\a.txt", L""), std::vector<WString>{});
    EXPECT_EQ(FoldersBelowRoot(L"C:\\Temp\\other\\a.txt", kRoot), std::vector<WString>{});
}

// Here an empty root means walking up to the volume top, which is itself left out: "C:" for a
// drive, "\\server\share" for a share. A root that does not contain the executable, such as
// "C:\Temp\pk" for "C:\Temp\pkg", gives no folders at all instead of a walk to the top.
TEST(CleanupPaths, TheWalkGoesUpToTheRootOrTheVolumeTop) {
    struct Case {
        const char* name;
        const wchar_t* modulePath;
        const wchar_t* root;
        // Innermost folder first, the reverse of FoldersBelowRoot. The vectors are compared in
        // order, and a parent folder can be removed only after its subfolder is gone.
        std::vector<WString> expected;
    } cases[] = {
        {"two levels below the root", L"C:\\Temp\\pkg\\A\\B\\setup.exe", L"C:\\Temp\\pkg",
         {L"C:\\Temp\\pkg\\A\\B", L"C:\\Temp\\pkg\\A"}},
        {"root with a trailing backslash", L"C:\\Temp\\pkg\\A\\setup.exe", L"C:\\Temp\\pkg\\", {L"C:\\Temp\\pkg\\A"}},
        {"in the root itself", L"C:\\Temp\\pkg\\setup.exe", L"C:\\Temp\\pkg", {}},
        {"empty root", L"C:\\Temp\\pkg\\setup.exe", L"", {L"C:\\Temp\\pkg", L"C:\\Temp"}},
        {"root is the drive", L"C:\\Temp\\pkg\\setup.exe", L"C:\\", {L"C:\\Temp\\pkg", L"C:\\Temp"}},
        {"root with doubled backslashes", L"C:\\Temp\\pkg\\A\\setup.exe", L"C:\\\\Temp\\\\pkg\\\\", {L"C:\\Temp\\pkg\\A"}},
        {"the drive with doubled backslashes", L"C:\\Temp\\setup.exe", L"C:\\\\", {L"C:\\Temp"}},
        {"extended executable path", L"\\\\?\\C:\\Temp\\pkg\\A\\setup.exe", L"C:\\Temp\\pkg", {L"C:\\Temp\\pkg\\A"}},
        {"root only shares a prefix", L"C:\\Temp\\pkg\\setup.exe", L"C:\\Temp\\pk", {}},
        {"root elsewhere", L"C:\\Temp\\pkg\\setup.exe", L"D:\\pkg", {}},
        {"root in other case", L"C:\\Temp\\pkg\\setup.exe", L"c:\\temp", {}},
        {"share", L"\\\\server\\share\\pkg\\setup.exe", L"", {L"\\\\server\\share\\pkg"}},
        {"no folder", L"setup.exe", L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FoldersUpToRoot(c.modulePath, c.root), c.expected);
    }
}

// The path decisions of the clean-up: they need nothing of Windows and also run natively
// under the sanitizers.
#include <gtest/gtest.h>

#include <string>

#include "app/CleanupPaths.h"

namespace {

std::string Narrow(const WString& text) { return std::string(text.begin(), text.end()); }

const WString kRoot = L"C:\\Temp\\pkg";

}  // namespace

TEST(CleanupPaths, SplitCleanupFilesDropsEmptyItems) {
    EXPECT_EQ(SplitCleanupFiles(L""), std::vector<WString>{});
    EXPECT_EQ(SplitCleanupFiles(L"\x0001\x0001"), std::vector<WString>{});
    EXPECT_EQ(SplitCleanupFiles(L"C:\\a b;c\x0001\x0001" L"C:\\d\x0001"), (std::vector<WString>{L"C:\\a b;c", L"C:\\d"}));
}

TEST(CleanupPaths, ScriptRunPathsStayFreeOfCaseDuplicates) {
    std::vector<WString> paths;
    for (const wchar_t* path : {L"C:\\Pkg\\setup.exe", L"c:\\pkg\\SETUP.EXE", L"", L"C:\\Pkg", L"C:\\Pkg\\setup.ex",
                                L"C:\\\x00C4rger", L"C:\\\x00E4RGER", L"C:\\a\x00F7", L"C:\\a\x00D7"})
        AddScriptRunPath(paths, path);
    // The division and multiplication signs are no case pair.
    EXPECT_EQ(paths, (std::vector<WString>{L"C:\\Pkg\\setup.exe", L"C:\\Pkg", L"C:\\Pkg\\setup.ex",
                                           L"C:\\\x00C4rger", L"C:\\a\x00F7", L"C:\\a\x00D7"}));
}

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
        {L"C:\\Temp\\pkg/a.txt", L"C:\\Temp\\pkg", false},
        {L"C:\\a.txt", L"", false},
        {L"C:\\a.txt", L"C:\\", true},
        {L"\\\\server\\share\\pkg\\a", L"\\\\server\\share\\pkg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path) + " in " + Narrow(c.folder));
        EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside);
    }
}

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

// The package's folders: the root only when it holds the executable and is a real folder.
TEST(CleanupPaths, PackageFolderIsTheRootOnlyWhenItHoldsTheExecutable) {
    struct Case {
        const wchar_t* root;
        const wchar_t* moduleFolder;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Temp\\pkg", L"C:\\Temp\\pkg\\A\\B", L"C:\\Temp\\pkg"},
        {L"C:\\Temp\\pkg\\", L"C:\\Temp\\pkg\\A\\B", L"C:\\Temp\\pkg"},
        {L"C:\\Temp\\pkg", L"C:\\Temp\\pkg", L"C:\\Temp\\pkg"},
        {L"", L"C:\\Temp\\pkg", L"C:\\Temp\\pkg"},
        {L"C:\\Windows", L"C:\\Temp\\pkg", L"C:\\Temp\\pkg"},
        {L"C:\\Temp\\pk", L"C:\\Temp\\pkg", L"C:\\Temp\\pkg"},
        {L"C:\\", L"C:\\Temp\\pkg", L"C:\\Temp\\pkg"},
        {L"C:", L"C:\\Temp\\pkg", L"C:\\Temp\\pkg"},
        {L"\\\\server\\share", L"\\\\server\\share\\pkg", L"\\\\server\\share\\pkg"},
        {L"C:\\Temp\\pkg\\A\\..", L"C:\\Temp\\pkg\\A\\..\\B", L"C:\\Temp\\pkg\\A\\..\\B"},
        {L"C:\\Temp\\pkg\\A\\B\\C", L"C:\\Temp\\pkg\\A", L"C:\\Temp\\pkg\\A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.root) + " / " + Narrow(c.moduleFolder));
        EXPECT_EQ(PackageFolderFor(c.root, c.moduleFolder), c.expected);
    }
}

TEST(CleanupPaths, OnlyFilesInThePackageAndBelowTheRootMayBeDeleted) {
    struct Case {
        const wchar_t* path;
        const wchar_t* root;
        const wchar_t* packageFolder;
        bool deleted;
    } cases[] = {
        {L"C:\\Temp\\pkg\\x\\a.txt", kRoot.c_str(), kRoot.c_str(), true},
        {L"C:\\Temp\\other\\a.txt", kRoot.c_str(), kRoot.c_str(), false},
        {L"C:\\Temp\\pkg2\\a.txt", kRoot.c_str(), kRoot.c_str(), false},
        {L"C:\\Temp\\pkg\\..\\other\\a.txt", kRoot.c_str(), kRoot.c_str(), false},
        {L"C:\\Temp\\pkg\\x\\..\\a.txt", kRoot.c_str(), kRoot.c_str(), false},  // lands inside, still refused
        {L"x\\a.txt", kRoot.c_str(), kRoot.c_str(), false},
        // An empty root: the executable's folder bounds what goes.
        {L"C:\\Temp\\pkg\\a.txt", L"", kRoot.c_str(), true},
        {L"C:\\Windows\\win.ini", L"", kRoot.c_str(), false},
        // A root elsewhere than the package: both must hold the file.
        {L"C:\\Windows\\win.ini", L"C:\\Windows", kRoot.c_str(), false},
        {L"C:\\Temp\\pkg\\sub\\a.txt", L"C:\\Temp\\pkg\\sub", kRoot.c_str(), true},
        {L"C:\\Temp\\pkg\\a.txt", L"C:\\Temp\\pkg\\sub", kRoot.c_str(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path) + " root " + Narrow(c.root));
        EXPECT_EQ(MayDeleteListedFile(c.path, c.root, c.packageFolder), c.deleted);
    }
}

TEST(CleanupPaths, TheWalkGoesUpToTheRootOrTheVolumeTop) {
    struct Case {
        const char* name;
        const wchar_t* modulePath;
        const wchar_t* root;
        std::vector<WString> expected;
    } cases[] = {
        {"two levels below the root", L"C:\\Temp\\pkg\\A\\B\\setup.exe", L"C:\\Temp\\pkg",
         {L"C:\\Temp\\pkg\\A\\B", L"C:\\Temp\\pkg\\A"}},
        {"root with a trailing backslash", L"C:\\Temp\\pkg\\A\\setup.exe", L"C:\\Temp\\pkg\\", {L"C:\\Temp\\pkg\\A"}},
        {"in the root itself", L"C:\\Temp\\pkg\\setup.exe", L"C:\\Temp\\pkg", {}},
        {"empty root", L"C:\\Temp\\pkg\\setup.exe", L"", {L"C:\\Temp\\pkg", L"C:\\Temp"}},
        {"root is the drive", L"C:\\Temp\\pkg\\setup.exe", L"C:\\", {L"C:\\Temp\\pkg", L"C:\\Temp"}},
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

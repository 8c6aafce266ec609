// Loading the clean-up settings and the clean-up at teardown, on real files and folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "unit/config/IniText.h"
#include "app/CleanUp.h"
#include "app/CleanupSettings.h"
#include "support/TestSupport.h"

namespace {

// root\A\B\setup.exe with its configuration file, and files here and there. The executable
// need not exist: only its path is used.
struct Tree {
    test::TempFolder root{L"cleanup"};
    test::TempFolder outside{L"outside"};
    std::wstring exe = root / L"A\\B\\setup.exe";
    std::wstring ini = root / L"A\\B\\setup.ini";

    Tree() {
        for (const wchar_t* folder : {L"A", L"A\\B", L"X", L"X\\Y"}) CreateDirectoryW((root / folder).c_str(), nullptr);
        for (const wchar_t* file : {L"A\\B\\setup.ini", L"A\\B\\data.bin", L"X\\Y\\deep.txt", L"X\\top.txt"})
            test::WriteBytes(root / file, "x");
        test::WriteBytes(outside / L"keep.txt", "x");
    }
    // The outside file, reached from inside the root through "..".
    std::wstring OutsideThroughDots() const {
        const std::wstring& path = outside.path();
        return root / (L"A\\..\\..\\" + path.substr(path.rfind(L'\\') + 1) + L"\\keep.txt");
    }
};

IniDocument Section(const std::vector<std::wstring>& keys) {
    std::wstring text = L"[PREREQ_CHAINER]\r\n";
    for (const std::wstring& key : keys) text += key + L"\r\n";
    IniDocument document;
    document.Parse(text);
    return document;
}

std::wstring DoubledBackslashes(const std::wstring& path) {
    std::wstring doubled;
    for (wchar_t c : path) doubled += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    return doubled;
}

std::wstring Listed(const std::vector<std::wstring>& files) {
    std::wstring value = L"CleanupFiles=";
    for (const std::wstring& file : files) value += file + L"\x0001";
    return value;
}

}  // namespace

TEST(CleanupSettings, WithoutTheSectionNothingIsToBeDone) {
    Tree tree;
    IniDocument document = ParseIni({L"[GeneralOptions]", L"Options=q"});
    CleanupSettings settings = LoadCleanupSettings(document, tree.ini, tree.exe);
    EXPECT_TRUE(settings.filesToDelete.empty());
    EXPECT_TRUE(settings.scriptRunPaths.empty());
    EXPECT_TRUE(settings.cleanupScript.empty());
}

// Only listed files that exist now and lie below the root, not reached through ".."; then the
// configuration file.
TEST(CleanupSettings, ListedFilesAreTakenOnlyInsideTheRoot) {
    Tree tree;
    const std::wstring& root = tree.root.path();
    IniDocument document = Section({Listed({root + L"\\X\\Y\\deep.txt", root + L"\\X\\missing.txt",
                                            tree.outside / L"keep.txt", tree.OutsideThroughDots(),
                                            root + L"\\A\\..\\X\\top.txt", root + L"\\X/../X/top.txt", L"X\\top.txt",
                                            root + L"\\A\\B\\data.bin"}),
                                    L"CleanupFolders=" + root, L"CleanupScript=" + root + L"\\A\\clean.ps1"});
    ASSERT_TRUE(test::Exists(tree.OutsideThroughDots()));
    CleanupSettings settings = LoadCleanupSettings(document, tree.ini, tree.exe);
    EXPECT_EQ(settings.filesToDelete,
              (std::vector<std::wstring>{root + L"\\X\\Y\\deep.txt", root + L"\\A\\B\\data.bin", tree.ini}));
    EXPECT_EQ(settings.cleanupRoot, root);
    EXPECT_EQ(settings.cleanupScript, root + L"\\A\\clean.ps1");
    EXPECT_FALSE(settings.elevateScript);
    EXPECT_EQ(settings.retryCount, 10);
    EXPECT_EQ(settings.scriptRunPaths,
              (std::vector<std::wstring>{root + L"\\A\\clean.ps1", tree.exe, root + L"\\A\\B", root + L"\\A"}));
}

// The script-run paths: the script wherever it lies, the executable,
// its folders up to the root; no case duplicates.
TEST(CleanupSettings, ScriptRunPaths) {
    Tree tree;
    const std::wstring& root = tree.root.path();
    const std::wstring b = root + L"\\A\\B", a = root + L"\\A";
    struct Case {
        const char* name;
        std::wstring cleanupFolders, cleanupScript;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"script beside the executable", root, b + L"\\clean.ps1", {b + L"\\clean.ps1", tree.exe, b, a}},
        // The script is the package's to name: it is handed its own path wherever it lies.
        {"script outside the package", root, tree.outside / L"clean.ps1", {tree.outside / L"clean.ps1", tree.exe, b, a}},
        {"script through ..", root, b + L"\\..\\clean.ps1", {b + L"\\..\\clean.ps1", tree.exe, b, a}},
        {"script relative", root, L"clean.ps1", {L"clean.ps1", tree.exe, b, a}},
        {"no script", root, L"", {tree.exe, b, a}},
        {"the executable named as the script in other case", root, root + L"\\A\\b\\SETUP.EXE",
         {root + L"\\A\\b\\SETUP.EXE", b, a}},
        {"root with a trailing backslash", root + L"\\", L"", {tree.exe, b, a}},
        {"executable folder is the root", b, L"", {tree.exe}},
        {"root that only shares a prefix", root.substr(0, root.size() - 1), L"", {tree.exe}},
        {"root with doubled backslashes", DoubledBackslashes(root) + L"\\\\", L"", {tree.exe, b, a}},
        {"root with a relative component", root + L"\\A\\..", L"", {tree.exe}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument document = Section({L"CleanupFolders=" + c.cleanupFolders, L"CleanupScript=" + c.cleanupScript});
        EXPECT_EQ(LoadCleanupSettings(document, tree.ini, tree.exe).scriptRunPaths, c.expected);
    }
}

// An empty root: every listed file that exists goes, wherever it lies, and the walk runs to
// the top of the drive.
TEST(CleanupSettings, AnEmptyRootTakesEveryListedFile) {
    Tree tree;
    const std::wstring& root = tree.root.path();
    IniDocument document =
        Section({Listed({root + L"\\A\\B\\data.bin", root + L"\\X\\top.txt", tree.outside / L"keep.txt"}),
                 L"CleanupFolders="});
    CleanupSettings settings = LoadCleanupSettings(document, tree.ini, tree.exe);
    EXPECT_EQ(settings.filesToDelete, (std::vector<std::wstring>{root + L"\\A\\B\\data.bin", root + L"\\X\\top.txt",
                                                                 tree.outside / L"keep.txt", tree.ini}));
    std::vector<std::wstring> expected = {tree.exe};
    for (std::wstring folder = root + L"\\A\\B"; folder.size() > 2; folder.resize(folder.rfind(L'\\')))
        expected.push_back(folder);
    EXPECT_EQ(settings.scriptRunPaths, expected);
    // The last folder is the one right below the drive.
    EXPECT_EQ(std::count(expected.back().begin(), expected.back().end(), L'\\'), 1);
}

// Files go, the folders they leave empty go up to the root (not the root); without a root no
// folder goes. Folders that still hold more than one entry leave the script-run paths.
TEST(CleanUp, DeletesFilesRemovesEmptyFoldersAndPrunesTheScriptRunPaths) {
    for (bool withRoot : {true, false}) {
        SCOPED_TRACE(withRoot ? "root set" : "empty root");
        Tree tree;
        const std::wstring& root = tree.root.path();
        test::WriteBytes(tree.exe, "x");
        CleanupSettings settings;
        settings.cleanupRoot = withRoot ? root : L"";
        settings.filesToDelete = {root + L"\\X\\Y\\deep.txt", root + L"\\A\\B\\data.bin", root + L"\\X\\gone.txt",
                                  tree.ini};
        settings.scriptRunPaths = {root + L"\\A\\clean.ps1", tree.exe, root + L"\\A\\B", root + L"\\A", root + L"\\X",
                                   root};
        CleanUp(settings);
        EXPECT_FALSE(test::Exists(root + L"\\X\\Y\\deep.txt"));
        EXPECT_FALSE(test::Exists(root + L"\\A\\B\\data.bin"));
        EXPECT_FALSE(test::Exists(tree.ini));
        EXPECT_EQ(test::Exists(root + L"\\X\\Y"), !withRoot);
        EXPECT_TRUE(test::Exists(root + L"\\X\\top.txt"));
        EXPECT_TRUE(test::Exists(root));
        // B holds only the executable, A only B; X holds top.txt and, without a root, Y too.
        std::vector<std::wstring> expected = {root + L"\\A\\clean.ps1", tree.exe, root + L"\\A\\B", root + L"\\A"};
        if (withRoot) expected.push_back(root + L"\\X");
        EXPECT_EQ(settings.scriptRunPaths, expected);
    }
}

TEST(CleanUp, CountEntriesListsNamesWithoutDotsAndNothingForFiles) {
    Tree tree;
    const std::wstring& root = tree.root.path();
    EXPECT_EQ(CountEntries(root), 2u);
    EXPECT_EQ(CountEntries(root + L"\\A\\B"), 2u);
    EXPECT_EQ(CountEntries(root + L"\\X\\top.txt"), 0u);
    EXPECT_EQ(CountEntries(root + L"\\missing"), 0u);
    EXPECT_EQ(CountEntries(L""), 0u);
}

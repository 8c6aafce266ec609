/*
 * Checks how ResolveFolderProperty turns a folder name such as TempFolder into a path that ends
 * with one backslash. Most rules are tested with TableLookups, which answers from tables and
 * records which sources were asked and in what order, so the fallbacks of old shells can be tested
 * on any system. The tests at the end use the default look-ups and compare the results with what
 * Windows reports directly. Some of those change the current folder or an environment variable of
 * the process, and put it back before they check the result.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include <map>
#include <string>

#include "config/FolderProperty.h"
#include "support/TestSupport.h"

namespace {

// A machine described by tables. Shell folders answer "csidl<n>" so that a test sees which
// CSIDL was asked for; the fallbacks answer only for the CSIDLs listed.
struct TableLookups : FolderLookups {
    // Without entries in these tables every look-up that reads them fails, so a test lists just
    // the sources that should answer.
    std::map<WString, WString> environment;
    std::map<int, WString> specialLocations;  // an empty text: known but without a path
    std::map<int, WString> sharedFolders;
    // The fallback cases treat 5 and above as modern; 4 and the 0 of an unknown version allow the
    // environment variables to be used.
    uint32_t shellMajor = 6;
    // Each source appends itself here. The plain folder look-ups below don't, as they take no part
    // in the fallbacks.
    mutable WString asked;

    bool EnvironmentVariable(const WString& name, WString& value) const override {
        asked += L"env:" + name + L";";
        auto it = environment.find(name);
        // An empty variable counts as not set, so the resolver is never handed an empty folder
        // from here.
        if (it == environment.end() || it->second.empty()) return false;
        value = it->second;
        return true;
    }
    // This path and the two below have no backslash at the end while TempPath and ExecutableFolder
    // do, so the resolver must add one where it's missing and not double it where it's there.
    WString ShellFolderPath(int csidl) const override { return L"C:\\csidl" + std::to_wstring(csidl); }
    WString SystemDirectory() const override { return L"C:\\WINDOWS\\system32"; }
    WString WindowsDirectory() const override { return L"C:\\WINDOWS"; }
    WString TempPath() const override { return L"C:\\Temp\\"; }
    WString ExecutableFolder() const override { return L"D:\\Setup\\"; }
    // Returns true for an entry with an empty path as well: the shell knows the folder but has no
    // path for it. That ends the search, whereas false lets the next source be asked.
    bool SpecialFolderLocation(int csidl, WString& path) const override {
        asked += L"special:" + std::to_wstring(csidl) + L";";
        auto it = specialLocations.find(csidl);
        if (it == specialLocations.end()) return false;
        path = it->second;
        return true;
    }
    bool SharedFolderPath(int csidl, WString& path) const override {
        asked += L"shared:" + std::to_wstring(csidl) + L";";
        auto it = sharedFolders.find(csidl);
        if (it == sharedFolders.end()) return false;
        path = it->second;
        return true;
    }
    uint32_t ShellMajorVersion() const override {
        asked += L"shell;";
        return shellMajor;
    }
};

struct Resolution {
    bool resolved = false;
    WString folder;
};

// Puts the return value and the output text together, starting from an empty folder, so a test can
// check both from one call.
Resolution Resolve(const WString& name, bool use64, const FolderLookups& lookups) {
    Resolution r;
    r.resolved = ResolveFolderProperty(name, use64, r.folder, lookups);
    return r;
}

TableLookups ModernShell() {
    TableLookups lookups;
    // With these entries the first source already answers for the shell folders, and the fallbacks
    // are never reached.
    for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON, CSIDL_DESKTOPDIRECTORY,
                      CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_APPDATA, CSIDL_FAVORITES, CSIDL_STARTMENU, CSIDL_PROGRAMS,
                      CSIDL_STARTUP, CSIDL_FONTS, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA})
        lookups.specialLocations[csidl] = L"C:\\special" + std::to_wstring(csidl);
    return lookups;
}

// The table's text for a CSIDL plus the backslash that the resolver has to add: 20 gives
// C:\special20\.
WString Special(int csidl) { return L"C:\\special" + std::to_wstring(csidl) + L"\\"; }

// Asks Windows directly for the expected path, through another function than the
// SHGetSpecialFolderLocation named in the fallback cases.
std::wstring SystemShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // S_OK is required, not mere success: S_FALSE would mean a valid CSIDL whose folder doesn't
    // exist.
    EXPECT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK) << csidl;
    std::wstring folder = path;
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

// Windows paths ignore case, and the sources may spell system32 differently, so both sides are
// lowered before comparing.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

bool Is64BitSystem() {
    BOOL wow64 = FALSE;
    // IsWow64Process reports true for a 32-bit process on 64-bit Windows, so the answer suits a
    // test program built as 32-bit.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

TEST(ResolveFolderProperty, EveryNameOnAModernShell) {
    TableLookups lookups = ModernShell();
    // use64 matters for SystemFolder, which goes to a different CSIDL in each view. WindowsVolume
    // is cut from the Windows folder, C:\WINDOWS giving C:\. Names must match exactly: other case
    // or a trailing space leaves them unresolved.
    struct Case {
        const wchar_t* name;
        bool use64;
        WString folder;  // empty: not resolved
    } cases[] = {
        {L"SystemFolder", false, L"C:\\csidl41\\"},  // CSIDL_SYSTEMX86
        {L"SystemFolder", true, L"C:\\csidl37\\"},   // CSIDL_SYSTEM
        {L"System32Folder", true, L"C:\\WINDOWS\\system32\\"},
        {L"WindowsFolder", false, L"C:\\WINDOWS\\"},
        {L"WindowsVolume", false, L"C:\\"},
        {L"TempFolder", false, L"C:\\Temp\\"},
        {L"SETUPEXEDIR", false, L"D:\\Setup\\"},
        {L"ProgramFilesFolder", false, Special(CSIDL_PROGRAM_FILES)},
        {L"ProgramFiles", false, Special(CSIDL_PROGRAM_FILES)},
        {L"ProgramFiles64Folder", true, Special(CSIDL_PROGRAM_FILES)},  // no ProgramW6432
        {L"CommonFilesFolder", false, Special(CSIDL_PROGRAM_FILES_COMMON)},
        {L"DesktopFolder", false, Special(CSIDL_DESKTOPDIRECTORY)},
        {L"AllUsersDesktopFolder", false, Special(CSIDL_COMMON_DESKTOPDIRECTORY)},
        {L"AppDataFolder", false, Special(CSIDL_APPDATA)},
        {L"FavoritesFolder", false, Special(CSIDL_FAVORITES)},
        {L"StartMenuFolder", false, Special(CSIDL_STARTMENU)},
        {L"ProgramMenuFolder", false, Special(CSIDL_PROGRAMS)},
        {L"StartupFolder", false, Special(CSIDL_STARTUP)},
        {L"FontsFolder", false, Special(CSIDL_FONTS)},
        {L"LocalAppDataFolder", false, Special(CSIDL_LOCAL_APPDATA)},
        {L"CommonAppDataFolder", false, Special(CSIDL_COMMON_APPDATA)},
        {L"systemfolder", false, L""},
        {L"SystemFolder ", false, L""},
        {L"Setupexedir", false, L""},
        {L"PROGRAMFILES", false, L""},
        {L"", false, L""},
        {L"Unknown", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.name) + (c.use64 ? " (64-bit view)" : ""));
        const Resolution r = Resolve(c.name, c.use64, lookups);
        // The folder text is compared only after a success; what it holds after a failure is left
        // open.
        EXPECT_EQ(r.resolved, !c.folder.empty());
        if (r.resolved) {
            EXPECT_EQ(r.folder, c.folder);
        }
    }
}

TEST(ResolveFolderProperty, ProgramFiles64FolderPrefersProgramW6432) {
    TableLookups lookups = ModernShell();
    // The first value has no closing backslash and gets one; the second has it already and must
    // not end with two.
    lookups.environment[L"ProgramW6432"] = L"C:\\Program Files";
    EXPECT_EQ(Resolve(L"ProgramFiles64Folder", false, lookups).folder, L"C:\\Program Files\\");
    lookups.environment[L"ProgramW6432"] = L"C:\\Native\\";
    EXPECT_EQ(Resolve(L"ProgramFiles64Folder", false, lookups).folder, L"C:\\Native\\");
    // The variable means nothing to the 32-bit program files folder.
    EXPECT_EQ(Resolve(L"ProgramFilesFolder", false, lookups).folder, Special(CSIDL_PROGRAM_FILES));
}

TEST(ResolveFolderProperty, SystemFolderCountsAsResolvedEvenWithoutAnAnswer) {
    // Overrides just the one look-up that SystemFolder uses, so that it yields nothing.
    struct Silent : TableLookups {
        WString ShellFolderPath(int) const override { return WString(); }
    } lookups;
    const Resolution r = Resolve(L"SystemFolder", false, lookups);
    EXPECT_TRUE(r.resolved);
    // The empty answer stays empty. A backslash added to it would give "\", the root of the
    // current drive.
    EXPECT_EQ(r.folder, L"");
}

TEST(ResolveFolderProperty, ShellFolderFallbacks) {
    // The sources are asked in a fixed order: the shell's location, shfolder.dll, then the shell
    // version, and the variable only if that version is below 5. Only the two 32-bit program files
    // names and AppDataFolder have such a variable. For AppDataFolder on version 4, 26 fails in
    // both tables, APPDATA gives C:\AD and the result is C:\AD\. ProgramFiles64Folder asks
    // ProgramW6432 before all of these and doesn't fall back to PROGRAMFILES.
    struct Case {
        const char* name;
        const wchar_t* property;
        bool special;          // SHGetSpecialFolderLocation knows the folder
        const wchar_t* specialPath;
        bool shared;           // shfolder.dll knows it
        uint32_t shellMajor;
        bool variablesSet;     // PROGRAMFILES and APPDATA
        const wchar_t* folder;  // null: not resolved
        const wchar_t* asked;
    } cases[] = {
        {"location without a path: not resolved, no fallback", L"FontsFolder", true, L"", true, 4, true, nullptr,
         L"special:20;"},
        {"shfolder.dll after the shell", L"FontsFolder", false, L"", true, 6, true, L"C:\\shared20\\",
         L"special:20;shared:20;"},
        {"modern shell without the folder", L"ProgramFilesFolder", false, L"", false, 5, true, nullptr,
         L"special:38;shared:38;shell;"},
        {"old shell: PROGRAMFILES", L"ProgramFilesFolder", false, L"", false, 4, true, L"C:\\PF\\",
         L"special:38;shared:38;shell;env:PROGRAMFILES;"},
        {"old shell: ProgramFiles too", L"ProgramFiles", false, L"", false, 4, true, L"C:\\PF\\",
         L"special:38;shared:38;shell;env:PROGRAMFILES;"},
        {"old shell: APPDATA", L"AppDataFolder", false, L"", false, 4, true, L"C:\\AD\\",
         L"special:26;shared:26;shell;env:APPDATA;"},
        {"old shell, variable unset", L"AppDataFolder", false, L"", false, 4, false, nullptr,
         L"special:26;shared:26;shell;env:APPDATA;"},
        {"old shell: no variable for other names", L"FontsFolder", false, L"", false, 4, true, nullptr,
         L"special:20;shared:20;shell;"},
        {"old shell: none for ProgramFiles64Folder", L"ProgramFiles64Folder", false, L"", false, 4, true, nullptr,
         L"env:ProgramW6432;special:38;shared:38;shell;"},
        {"unknown shell version counts as old", L"AppDataFolder", false, L"", false, 0, true, L"C:\\AD\\",
         L"special:26;shared:26;shell;env:APPDATA;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableLookups lookups;
        // Only three CSIDLs occur: 20 for fonts, 26 for application data and 38 for the three
        // program files names, which end in the last branch.
        const int csidl = WString(c.property) == L"FontsFolder"     ? CSIDL_FONTS
                          : WString(c.property) == L"AppDataFolder" ? CSIDL_APPDATA
                                                                    : CSIDL_PROGRAM_FILES;
        if (c.special) lookups.specialLocations[csidl] = c.specialPath;
        if (c.shared) lookups.sharedFolders[csidl] = L"C:\\shared" + std::to_wstring(csidl);
        lookups.shellMajor = c.shellMajor;
        // Both variables are set together, so a case also shows that the resolver doesn't pick the
        // wrong one or use one for a name that has none.
        if (c.variablesSet) {
            lookups.environment[L"PROGRAMFILES"] = L"C:\\PF";
            lookups.environment[L"APPDATA"] = L"C:\\AD";
        }
        const Resolution r = Resolve(c.property, false, lookups);
        EXPECT_EQ(r.resolved, c.folder != nullptr);
        // A null folder means that the case must not resolve, so there is no text to compare.
        if (c.folder) {
            EXPECT_EQ(r.folder, c.folder);
        }
        // Comparing the whole record proves both the order and the stop: once a source has
        // answered, none after it may appear.
        EXPECT_EQ(lookups.asked, c.asked);
    }
}

// The real look-ups of this machine.
TEST(ResolveFolderPropertyOnMachine, SystemFoldersAndTheirViews) {
    // The buffer is used twice, so each result is copied into a string before the next call
    // overwrites it.
    wchar_t buffer[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(buffer, MAX_PATH), 0u);
    const std::wstring system32 = std::wstring(buffer) + L"\\";
    ASSERT_GT(GetWindowsDirectoryW(buffer, MAX_PATH), 0u);
    const std::wstring windows = std::wstring(buffer) + L"\\";

    WString folder;
    ASSERT_TRUE(ResolveFolderProperty(L"SystemFolder", true, folder));
    EXPECT_EQ(Lower(folder), Lower(windows + L"system32\\"));
    ASSERT_TRUE(ResolveFolderProperty(L"SystemFolder", false, folder));
    // In the 32-bit view of a 64-bit system the folder is syswow64; a 32-bit system has only
    // system32.
    EXPECT_EQ(Lower(folder), Lower(windows + (Is64BitSystem() ? L"syswow64\\" : L"system32\\")));
    // Unlike SystemFolder, this name gives the same folder in both views, exactly as
    // GetSystemDirectoryW spells it.
    for (bool use64 : {false, true}) {
        ASSERT_TRUE(ResolveFolderProperty(L"System32Folder", use64, folder));
        EXPECT_EQ(folder, system32);
    }
    ASSERT_TRUE(ResolveFolderProperty(L"WindowsFolder", false, folder));
    EXPECT_EQ(folder, windows);
    ASSERT_TRUE(ResolveFolderProperty(L"WindowsVolume", false, folder));
    EXPECT_EQ(folder, windows.substr(0, 3));
    EXPECT_EQ(folder.substr(1), L":\\");
}

TEST(ResolveFolderPropertyOnMachine, TempAndSetupFolders) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    WString folder;
    ASSERT_TRUE(ResolveFolderProperty(L"TempFolder", false, folder));
    // GetTempPathW already ends its path with a backslash, so none is added to the expected text.
    EXPECT_EQ(folder, temp);
    ASSERT_TRUE(ResolveFolderProperty(L"SETUPEXEDIR", false, folder));
    EXPECT_EQ(folder, test::BinaryFolder() + L"\\");
    // The executable's folder, not the current one.
    wchar_t current[MAX_PATH];
    // The current folder is remembered and then moved to the temp folder, so that it differs from
    // the program's own folder while SETUPEXEDIR is resolved again.
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(temp));
    // The outcome is only stored here. A failing ASSERT leaves the test at once, which would skip
    // the call that restores the current folder.
    const bool resolved = ResolveFolderProperty(L"SETUPEXEDIR", false, folder);
    SetCurrentDirectoryW(current);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(folder, test::BinaryFolder() + L"\\");
}

TEST(ResolveFolderPropertyOnMachine, ProgramFiles64FolderWithAndWithoutProgramW6432) {
    wchar_t saved[MAX_PATH] = {};
    // The old value is saved because the variable is removed further down; the function returns 0
    // when it isn't set.
    const bool wasSet = GetEnvironmentVariableW(L"ProgramW6432", saved, MAX_PATH) > 0;
    // Windows sets ProgramW6432 for processes on its 64-bit editions, so its presence must agree
    // with the kind of system.
    EXPECT_EQ(wasSet, Is64BitSystem());
    WString folder;
    if (wasSet) {
        ASSERT_TRUE(ResolveFolderProperty(L"ProgramFiles64Folder", false, folder));
        EXPECT_EQ(folder, std::wstring(saved) + L"\\");
        // The shell gives a 32-bit process the x86 folder, so a result equal to that would mean
        // the variable was ignored.
        EXPECT_NE(folder, SystemShellFolder(CSIDL_PROGRAM_FILES));
    }
    // As on a 32-bit system: the program files folder of the shell.
    ASSERT_TRUE(SetEnvironmentVariableW(L"ProgramW6432", nullptr));
    // Resolved while the variable is gone and checked only after it has been put back, so a
    // failure here doesn't change the environment for later tests.
    const bool resolved = ResolveFolderProperty(L"ProgramFiles64Folder", false, folder);
    if (wasSet) SetEnvironmentVariableW(L"ProgramW6432", saved);
    ASSERT_TRUE(resolved);
    // Without the variable, the name gives the same folder as ProgramFilesFolder.
    EXPECT_EQ(folder, SystemShellFolder(CSIDL_PROGRAM_FILES));
}

TEST(ResolveFolderPropertyOnMachine, ShellFolders) {
    // The expected path comes from the CSIDL listed next to each name, so the table holds on any
    // machine, whatever its language or user.
    struct Case {
        const wchar_t* name;
        int csidl;
    } cases[] = {
        {L"ProgramFilesFolder", CSIDL_PROGRAM_FILES},  {L"ProgramFiles", CSIDL_PROGRAM_FILES},
        {L"CommonFilesFolder", CSIDL_PROGRAM_FILES_COMMON}, {L"DesktopFolder", CSIDL_DESKTOPDIRECTORY},
        {L"AppDataFolder", CSIDL_APPDATA},             {L"LocalAppDataFolder", CSIDL_LOCAL_APPDATA},
        {L"CommonAppDataFolder", CSIDL_COMMON_APPDATA}, {L"FontsFolder", CSIDL_FONTS},
        {L"ProgramMenuFolder", CSIDL_PROGRAMS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.name));
        WString folder;
        ASSERT_TRUE(ResolveFolderProperty(c.name, false, folder));
        EXPECT_EQ(folder, SystemShellFolder(c.csidl));
    }
    WString folder;
    // Names are case-sensitive with the real look-ups too, and an unknown name fails instead of
    // giving some default folder.
    EXPECT_FALSE(ResolveFolderProperty(L"programfilesfolder", false, folder));
    EXPECT_FALSE(ResolveFolderProperty(L"NotAFolder", false, folder));
}

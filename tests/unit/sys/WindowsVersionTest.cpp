/*
 * Checks how Windows version facts are turned into a WindowsVersionInfo, and how version data is
 * read from DLLs and programs. ReadWindowsVersion is fed first from TableFacts, which holds
 * made-up registry values, then from RegistryVersionFacts over a private key below HKCU, and at
 * last from the machine's own registry. ExpectSame compares the results in all three. The
 * VersionResources tests use system DLLs as files with version data and the test program itself as
 * one without.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "support/TestSupport.h"
#include "sys/FileVersion.h"
#include "sys/WindowsVersion.h"

namespace {

// Both paths are relative to a root key, so the same text works as a table key, below RegistryRoot
// and below the machine's own root.
const std::wstring kVersionKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion";
const std::wstring kProductKey = L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions";

// Registry facts from a table; a key exists when any value of it is given.
class TableFacts : public VersionFactsSource {
public:
    // Key and name are joined with "|", the same way V() and P() build them. A different separator
    // on either side would make each lookup miss.
    std::map<std::wstring, uint32_t> dwords;        // "key|name"
    std::map<std::wstring, std::wstring> strings;  // "key|name"
    bool wow64 = false;
    bool versionKey = true;

    // Only the version key can exist here, and the flag alone decides it. The product key is
    // reported as absent even when a table holds values for it.
    bool KeyExists(const std::wstring& key) const override { return key == kVersionKey && versionKey; }
    // On failure value is left untouched, so the caller keeps what it had before.
    bool ReadDword(const std::wstring& key, const std::wstring& name, uint32_t& value) const override {
        auto it = dwords.find(key + L"|" + name);
        if (!KeyUsable(key) || it == dwords.end()) return false;
        value = it->second;
        return true;
    }
    bool ReadString(const std::wstring& key, const std::wstring& name, size_t maxChars,
                    std::wstring& value) const override {
        auto it = strings.find(key + L"|" + name);
        // Text longer than maxChars counts as missing and is not cut, the same rule the registry
        // test below expects of RegistryVersionFacts.
        if (!KeyUsable(key) || it == strings.end() || it->second.size() > maxChars) return false;
        value = it->second;
        return true;
    }
    bool IsWow64() const override { return wow64; }

private:
    // With versionKey off, the values below that key are hidden even though the tables still hold
    // them. Other keys are not affected.
    bool KeyUsable(const std::wstring& key) const { return key != kVersionKey || versionKey; }
};

// One row: the tables and flags to load into a TableFacts, and the result expected from them. The
// numbers in expected are major, minor, build and service pack, followed by the server and 64-bit
// flags.
struct VersionCase {
    const char* name;
    std::map<std::wstring, uint32_t> dwords;
    std::map<std::wstring, std::wstring> strings;
    bool wow64;
    bool versionKey;
    WindowsVersionInfo expected;
};

std::wstring V(const wchar_t* name) { return kVersionKey + L"|" + name; }
std::wstring P(const wchar_t* name) { return kProductKey + L"|" + name; }

// Comparing field by field makes a failure name the field that differs. A field added to
// WindowsVersionInfo is not checked until it gets a line here.
void ExpectSame(const WindowsVersionInfo& actual, const WindowsVersionInfo& expected) {
    EXPECT_EQ(actual.majorVersion, expected.majorVersion);
    EXPECT_EQ(actual.minorVersion, expected.minorVersion);
    EXPECT_EQ(actual.buildNumber, expected.buildNumber);
    EXPECT_EQ(actual.servicePack, expected.servicePack);
    EXPECT_EQ(actual.isServer, expected.isServer);
    EXPECT_EQ(actual.is64BitOs, expected.is64BitOs);
}

// A key of this test's own below HKCU, standing in for HKLM, removed at the end.
class RegistryRoot {
public:
    // The process id in the name keeps test runs going on at the same time out of each other's
    // keys.
    RegistryRoot() : path_(L"Software\\VandrelTests\\version_" + std::to_wstring(GetCurrentProcessId())) {
        // Writing a value first makes the key exist, because RegOpenKeyExW opens keys but does not
        // create them.
        test::SetRegString(HKEY_CURRENT_USER, path_, L"marker", L"1", true);
        RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key_);
    }
    ~RegistryRoot() {
        RegCloseKey(key_);
        test::DeleteRegTree(HKEY_CURRENT_USER, path_, true);
        // The shared parent goes only once no other run holds a key below it.
        RegDeleteKeyExW(HKEY_CURRENT_USER, L"Software\\VandrelTests", KEY_WOW64_64KEY, 0);
    }
    // The handle stays owned by this object and is closed in its destructor, so callers must not
    // close it.
    HKEY key() const { return key_; }
    // The result is relative to HKCU, not to key(), and so fits the helpers that write the test
    // values.
    std::wstring operator/(const std::wstring& sub) const { return path_ + L"\\" + sub; }

private:
    std::wstring path_;
    HKEY key_ = nullptr;
};

}  // namespace

TEST(WindowsVersion, ReadWindowsVersionFromRegistryFacts) {
    // The numeric major value wins over the version text, and 10 becomes 11 from build 22000 on.
    // Build "-5" wraps to 4294967291 and still stays 10, so the size of the unsigned number does
    // not decide. A product type other than exactly "WinNT" means server, but a missing one does
    // not. Without the version key nothing is filled in, not even the 64-bit flag, although wow64
    // is set in that row.
    const VersionCase cases[] = {
        {"Windows 11 from build 22000",
         {{V(L"CurrentMajorVersionNumber"), 10}, {V(L"CurrentMinorVersionNumber"), 0}},
         {{V(L"CurrentBuildNumber"), L"22000"}, {V(L"CurrentVersion"), L"6.3"}, {P(L"ProductType"), L"WinNT"}},
         true, true, {11, 0, 22000, 0, false, true}},
        {"Windows 10 below build 22000",
         {{V(L"CurrentMajorVersionNumber"), 10}, {V(L"CurrentMinorVersionNumber"), 0}},
         {{V(L"CurrentBuildNumber"), L"19045"}, {P(L"ProductType"), L"WinNT"}},
         true, true, {10, 0, 19045, 0, false, true}},
        {"Windows 7 SP1 from the version text and CSDVersion",
         {},
         {{V(L"CurrentVersion"), L"6.1"}, {V(L"CurrentBuildNumber"), L"7601"}, {V(L"CSDVersion"), L"Service Pack 1"},
          {P(L"ProductType"), L"WinNT"}},
         false, true, {6, 1, 7601, 1, false, false}},
        {"empty CSDVersion is SP0",
         {},
         {{V(L"CurrentVersion"), L"6.1"}, {V(L"CurrentBuildNumber"), L"7600"}, {V(L"CSDVersion"), L""}},
         false, true, {6, 1, 7600, 0, false, false}},
        {"XP SP3 on a 64-bit system",
         {},
         {{V(L"CurrentVersion"), L"5.2"}, {V(L"CurrentBuildNumber"), L"3790"}, {V(L"CSDVersion"), L"Service Pack 3"}},
         true, true, {5, 2, 3790, 3, false, true}},
        {"domain controller counts as server",
         {{V(L"CurrentMajorVersionNumber"), 10}},
         {{V(L"CurrentBuildNumber"), L"20348"}, {P(L"ProductType"), L"LanmanNT"}},
         true, true, {10, 0, 20348, 0, true, true}},
        {"ServerNT is a server", {}, {{V(L"CurrentVersion"), L"6.1"}, {P(L"ProductType"), L"ServerNT"}}, false, true,
         {6, 1, 0, 0, true, false}},
        {"product type compared case-sensitively", {}, {{P(L"ProductType"), L"winnt"}}, false, true,
         {0, 0, 0, 0, true, false}},
        {"version text that is not major.minor", {}, {{V(L"CurrentVersion"), L"10.0"}}, false, true,
         {0, 0, 0, 0, false, false}},
        {"build number read up to the first non-digit",
         {{V(L"CurrentMajorVersionNumber"), 10}},
         {{V(L"CurrentBuildNumber"), L"22621.1"}},
         false, true, {11, 0, 22621, 0, false, false}},
        {"negative build number is no Windows 11",
         {{V(L"CurrentMajorVersionNumber"), 10}},
         {{V(L"CurrentBuildNumber"), L"-5"}},
         false, true, {10, 0, static_cast<uint32_t>(-5), 0, false, false}},
        {"version key missing: initial values",
         {{V(L"CurrentMajorVersionNumber"), 10}},
         {{V(L"CurrentBuildNumber"), L"22000"}, {P(L"ProductType"), L"ServerNT"}},
         true, false, {0, 0, 0, 0, false, false}},
        {"values missing", {}, {}, false, true, {0, 0, 0, 0, false, false}},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh source for each row keeps values of an earlier row from filling gaps in a later
        // one.
        TableFacts facts;
        facts.dwords = c.dwords;
        facts.strings = c.strings;
        facts.wow64 = c.wow64;
        facts.versionKey = c.versionKey;
        ExpectSame(ReadWindowsVersion(facts), c.expected);
    }
}

TEST(WindowsVersion, IsWindows10OrLaterComparesTheMajorVersion) {
    // Only a major version of 10 or more counts; build 0 passes and 6.3 does not. The default info
    // has major 0 and so is not Windows 10.
    struct Case {
        WindowsVersionInfo info;
        bool expected;
    } cases[] = {
        {{11, 0, 22000, 0, false, true}, true}, {{10, 0, 10240, 0, false, false}, true},
        {{10, 0, 0, 0, false, false}, true},    {{6, 3, 9600, 0, false, true}, false},
        {{6, 1, 7601, 1, false, true}, false},  {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.majorVersion);
        EXPECT_EQ(IsWindows10OrLater(c.info), c.expected);
    }
}

TEST(WindowsVersion, RegistryFactsReadTheNativeViewWithLimitsAndTypes) {
    // Declared before facts, so it is destroyed after it and the key handle stays open as long as
    // facts may read through it.
    RegistryRoot root;
    test::SetRegDword(HKEY_CURRENT_USER, root / kVersionKey, L"CurrentMajorVersionNumber", 10, true);
    test::SetRegString(HKEY_CURRENT_USER, root / kVersionKey, L"CurrentBuildNumber", L"22631", true);
    test::SetRegString(HKEY_CURRENT_USER, root / kVersionKey, L"CSDVersion", L"", true);
    // 16 and 17 characters lie on either side of the limit of 16 passed below, which shows that
    // the terminating zero is not counted.
    test::SetRegString(HKEY_CURRENT_USER, root / kVersionKey, L"Sixteen", std::wstring(16, L'x'), true);
    test::SetRegString(HKEY_CURRENT_USER, root / kVersionKey, L"Seventeen", std::wstring(17, L'x'), true);
    test::SetRegString(HKEY_CURRENT_USER, root / kProductKey, L"ProductType", L"LanmanNT", true);

    RegistryVersionFacts facts(root.key());
    EXPECT_TRUE(facts.KeyExists(kVersionKey));
    EXPECT_FALSE(facts.KeyExists(L"Software\\NoSuchKey"));
    std::wstring text;
    EXPECT_TRUE(facts.ReadString(kVersionKey, L"Sixteen", 16, text));
    EXPECT_EQ(text, std::wstring(16, L'x'));
    EXPECT_FALSE(facts.ReadString(kVersionKey, L"Seventeen", 16, text)) << "longer than allowed";
    uint32_t number = 0;
    EXPECT_FALSE(facts.ReadDword(kVersionKey, L"CurrentBuildNumber", number)) << "a string is no DWORD";
    EXPECT_FALSE(facts.ReadString(kVersionKey, L"CurrentMajorVersionNumber", 260, text)) << "a DWORD is no string";

    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    // Major 10 with build 22631 gives 11, the minor value was not written and stays 0, and
    // "LanmanNT" makes it a server. The 64-bit flag does not come from the test key, so it is
    // compared with what Windows says of this process.
    ExpectSame(ReadWindowsVersion(facts), {11, 0, 22631, 0, true, wow64 != FALSE});
}

TEST(WindowsVersion, CurrentIsFilledOnceFromTheMachineRegistry) {
    // Each thread writes only its own slot, and the slots are read after all joins, so no lock is
    // needed. Equal addresses show that racing first calls still get one shared object.
    const WindowsVersionInfo* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &WindowsVersionInfo::Current(); });
    for (std::thread& t : threads) t.join();
    for (const WindowsVersionInfo* info : seen) EXPECT_EQ(info, seen[0]);
    ExpectSame(*seen[0], ReadWindowsVersion(RegistryVersionFacts()));
    // Without this check, two reads that both failed and left zeros would compare as equal.
    EXPECT_GT(seen[0]->majorVersion, 0u);
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    EXPECT_EQ(seen[0]->is64BitOs, wow64 != FALSE);
}

TEST(VersionResources, ReadFileVersionOfSystemAndPlainFiles) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // Starting from 1 makes the zeros expected after a failure visible as written by the call.
    uint32_t ms = 1, ls = 1;
    EXPECT_EQ(ReadFileVersion(std::wstring(system) + L"\\kernel32.dll", ms, ls), 0u);
    EXPECT_NE(ms, 0u);

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    ms = ls = 1;
    EXPECT_NE(ReadFileVersion(self, ms, ls), 0u) << "the test program has no version resource";
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);

    test::TempFolder folder(L"fv");
    EXPECT_EQ(ReadFileVersion(folder / L"missing.dll", ms, ls), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST(VersionResources, ReadProductNameNeedsAVersionResource) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring name;
    EXPECT_TRUE(ReadProductName(std::wstring(system) + L"\\kernel32.dll", name));
    EXPECT_FALSE(name.empty());
    // Strings in a version resource are usually stored with a terminating zero, which must not end
    // up inside the name.
    EXPECT_EQ(name.find(L'\0'), std::wstring::npos);

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Unlike ReadFileVersion, which zeroes its outputs for this same file, a failed call here must
    // leave the caller's text alone.
    name = L"untouched";
    EXPECT_FALSE(ReadProductName(self, name));
    EXPECT_FALSE(ReadProductName(L"", name));
    EXPECT_EQ(name, L"untouched");
}

TEST(VersionResources, GetDllVersionAsksTheDllOrReadsItsFileVersion) {
    uint32_t major = 0, minor = 0;
    {
        SCOPED_TRACE("a DLL with DllGetVersion");
        ASSERT_TRUE(GetDllVersion(L"shell32.dll", major, minor));
        EXPECT_GE(major, 4u);
    }
    {
        SCOPED_TRACE("a DLL without DllGetVersion: its file version, minor 0");
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        uint32_t ms = 0, ls = 0;
        ASSERT_EQ(ReadFileVersion(std::wstring(system) + L"\\version.dll", ms, ls), 0u);
        // 99 shows that the call really writes the 0 and does not just leave the earlier value.
        // The major number is the high word of ms.
        minor = 99;
        ASSERT_TRUE(GetDllVersion(L"version.dll", major, minor));
        EXPECT_EQ(major, HIWORD(ms));
        EXPECT_EQ(minor, 0u);
    }
    {
        SCOPED_TRACE("no such DLL, or a name with a path");
        EXPECT_FALSE(GetDllVersion(L"no-such-library-here.dll", major, minor));
        // The name is refused for its path, even where that file exists.
        EXPECT_FALSE(GetDllVersion(L"C:\\windows\\system32\\shell32.dll", major, minor));
        EXPECT_FALSE(GetDllVersion(L"", major, minor));
    }
}

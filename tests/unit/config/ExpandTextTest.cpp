/*
 * Checks the expansion of [folder], %variable% and !registry value! references in configuration
 * texts. The first tests run ExpandReferences against a resolver made of tables, which fixes the
 * scanning rules: one pass from left to right, where the first opener decides the kind of the
 * reference and a replacement is not scanned again. The tests on the fixture go through ExpandText
 * and ExpandLocationText, with the environment and registry of the running process, and clean up
 * what they set there.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/ExpandText.h"
#include "support/TestSupport.h"

namespace {

// Folders, variables and registry values from tables; every look-up is recorded so that a
// test can tell which references were looked at.
class TableResolver : public ReferenceResolver {
public:
    // The texts of Loop, P and R look like references themselves, so a second pass over a
    // replacement would show up in the result. E is set but empty, which is not the same as
    // missing.
    std::map<WString, WString> folders{{L"A", L"C:\\A\\"}, {L"B", L"D:\\B\\"}, {L"Loop", L"[A]"}};
    std::map<WString, WString> variables{{L"V", L"value"}, {L"P", L"%V%"}, {L"R", L"!HKCU\\k\\v!"}, {L"E", L""}};
    std::map<WString, WString> registry{{L"HKCU\\k\\v", L"reg"}, {L"HKLM\\SOFTWARE\\Vendor\\InstallDir", L"C:\\V\\"}};
    // Mutable because the look-ups that write to it are const.
    mutable WString asked;

    // Returning false is what makes the scanner keep the brackets: "x[Nope]y" comes out unchanged.
    bool FolderProperty(const WString& name, WString& folder) const override {
        asked += L"[" + name + L"]";
        auto it = folders.find(name);
        if (it == folders.end()) return false;
        folder = it->second;
        return true;
    }
    // False means not set at all. For E it returns true with an empty value, and that difference
    // decides whether a reference may be kept as written.
    bool EnvironmentVariable(const WString& name, WString& value) const override {
        asked += L"%" + name + L"%";
        auto it = variables.find(name);
        if (it == variables.end()) return false;
        value = it->second;
        return true;
    }
    // There is no result for failure here: a missing value and an empty one both come back as
    // empty text, so the reference vanishes.
    WString RegistryValue(const WString& path) const override {
        asked += L"!" + path + L"!";
        auto it = registry.find(path);
        return it == registry.end() ? WString() : it->second;
    }
};

}  // namespace

TEST(ExpandReferences, OnePassLeftToRight) {
    struct Case {
        const char* name;
        const wchar_t* text;
        const wchar_t* expected;
        const wchar_t* asked;
    };
    // The opener found first takes everything up to its own closer as the name. In "%[A]%" the
    // name is "[A]", which is no variable, so nothing is left and folder A is never asked for. An
    // opener without a closer ends the scan: in "![A]x" the lone "!" leaves the whole rest as
    // text, [A] included, while in "[A]x[B" the first reference has already been replaced.
    const Case cases[] = {
        {"no references", L"C:\\plain\\text.exe", L"C:\\plain\\text.exe", L""},
        {"empty text", L"", L"", L""},
        {"folder property", L"[A]bin\\x.exe", L"C:\\A\\bin\\x.exe", L"[A]"},
        {"two brackets in a row", L"[A][B]", L"C:\\A\\D:\\B\\", L"[A][B]"},
        {"unknown name keeps its brackets", L"x[Nope]y", L"x[Nope]y", L"[Nope]"},
        {"empty bracket name", L"[]x", L"[]x", L"[]"},
        {"variable", L"%V%\\x", L"value\\x", L"%V%"},
        {"unset variable gives nothing", L"%UNSET%\\x", L"\\x", L"%UNSET%"},
        {"set, empty variable gives nothing", L"a%E%b", L"ab", L"%E%"},
        {"two percent signs name the empty variable", L"a%%b", L"ab", L"%%"},
        {"single percent sign", L"50% done", L"50% done", L""},
        {"registry value", L"!HKLM\\SOFTWARE\\Vendor\\InstallDir!bin", L"C:\\V\\bin",
         L"!HKLM\\SOFTWARE\\Vendor\\InstallDir!"},
        {"unreadable registry value gives nothing", L"<!HKCU\\none!>", L"<>", L"!HKCU\\none!"},
        {"unmatched bracket leaves the rest", L"[A]x[B", L"C:\\A\\x[B", L"[A]"},
        {"unmatched opener stops the scan", L"![A]x", L"![A]x", L""},
        {"unmatched percent after a reference", L"%V%50%", L"value50%", L"%V%"},
        {"a closer alone is text", L"a]b", L"a]b", L""},
        {"the first opener wins: no variable inside brackets", L"[%V%]", L"[%V%]", L"[%V%]"},
        {"the first opener wins: no folder inside percent signs", L"%[A]%", L"", L"%[A]%"},
        {"folder text is not expanded again", L"[Loop]", L"[A]", L"[Loop]"},
        {"variable text is not expanded again", L"%P%", L"%V%", L"%P%"},
        {"variable holding a registry reference", L"%R%", L"!HKCU\\k\\v!", L"%R%"},
        {"reference next to a literal percent", L"[A]100%", L"C:\\A\\100%", L"[A]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new resolver for each case, so that asked holds the look-ups of this text alone.
        TableResolver resolver;
        EXPECT_EQ(ExpandReferences(c.text, resolver), c.expected);
        // The result alone can't tell a reference that was never looked up from one that was
        // looked up and kept, as with "![A]x" and "x[Nope]y".
        EXPECT_EQ(resolver.asked, c.asked);
    }
}

// Kept as written is only a variable that is not set at all.
TEST(ExpandReferences, KeepingUnsetVariablesKeepsOnlyThoseThatAreNotSet) {
    // In "My%20Setup%20File" the two percent signs enclose the name "20Setup", which isn't set, so
    // the text stays whole. In "%V%%20" the pair around V is used up first, and the last percent
    // sign has no partner.
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"%UNSET%\\x", L"%UNSET%\\x"},
        {L"a%E%b", L"ab"},
        {L"%V%%20", L"value%20"},
        {L"My%20Setup%20File", L"My%20Setup%20File"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.text));
        TableResolver resolver;
        // The third argument turns on the keeping of unset variables; the tests above leave it out
        // and get nothing in their place.
        EXPECT_EQ(ExpandReferences(c.text, resolver, true), c.expected);
    }
}

// The real look-ups: environment and registry of this process and prefix.
class ExpandTextOnMachine : public testing::Test {
protected:
    // Each test works under a key of its own, so what an earlier run left behind can't affect it.
    void SetUp() override { key_ = test::UniqueTestKey(L"ExpandTextTest"); }
    void TearDown() override {
        test::RemoveTestKeyEverywhere(key_);
        EXPECT_FALSE(test::TestKeyExistsAnywhere(key_));
    }
    WString key_;
};

TEST_F(ExpandTextOnMachine, EnvironmentVariables) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"EXPAND_TEST_SET", L"C:\\Set"));
    // Far longer than MAX_PATH, so a look-up with a fixed buffer of that size would fail or cut
    // the value.
    ASSERT_TRUE(SetEnvironmentVariableW(L"EXPAND_TEST_LONG", WString(3000, L'y').c_str()));
    // A null value removes the variable, in case the process inherited one of that name.
    SetEnvironmentVariableW(L"EXPAND_TEST_UNSET", nullptr);
    EXPECT_EQ(ExpandText(L"%EXPAND_TEST_SET%\\bin", false), L"C:\\Set\\bin");
    EXPECT_EQ(ExpandText(L"%EXPAND_TEST_UNSET%\\x", false), L"\\x");
    // Set to an empty text, for which GetEnvironmentVariableW returns 0 just as it does for a
    // missing variable. Only the last error tells the two apart.
    ASSERT_TRUE(SetEnvironmentVariableW(L"EXPAND_TEST_EMPTY", L""));
    EXPECT_EQ(ExpandText(L"<%EXPAND_TEST_EMPTY%>", false), L"<>");
    SetEnvironmentVariableW(L"EXPAND_TEST_EMPTY", nullptr);
    EXPECT_EQ(ExpandText(L"<%EXPAND_TEST_LONG%>", false), L"<" + WString(3000, L'y') + L">");
    // Variable names are not case-sensitive on Windows.
    EXPECT_EQ(ExpandText(L"%expand_test_set%", false), L"C:\\Set");
    // The environment belongs to the whole process, so the variables are removed before other
    // tests run.
    SetEnvironmentVariableW(L"EXPAND_TEST_SET", nullptr);
    SetEnvironmentVariableW(L"EXPAND_TEST_LONG", nullptr);
}

// Download addresses keep their percent-encoded characters; set variables still expand.
TEST_F(ExpandTextOnMachine, LocationsKeepPercentEncoding) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"EXPAND_TEST_HOST", L"downloads.example.com"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"EXPAND_TEST_EMPTY", L""));
    SetEnvironmentVariableW(L"EXPAND_TEST_UNSET", nullptr);
    // GetTempPathW can return up to MAX_PATH + 1 characters. Its path ends with a backslash, which
    // the expected text below therefore contains.
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    // In the second address the host's two percent signs pair up first, which leaves the one in
    // "a%20b.exe" alone. In the first address "20Setup" is taken as a name, found unset and put
    // back with both of its signs.
    const struct {
        WString text;
        WString expected;
    } cases[] = {
        {L"https://x/My%20Setup%20File.exe", L"https://x/My%20Setup%20File.exe"},
        {L"https://%EXPAND_TEST_HOST%/a%20b.exe", L"https://downloads.example.com/a%20b.exe"},
        {L"https://x/%EXPAND_TEST_UNSET%/a.exe", L"https://x/%EXPAND_TEST_UNSET%/a.exe"},
        // Set, but to nothing: the reference goes.
        {L"https://x/%EXPAND_TEST_EMPTY%a.exe", L"https://x/a.exe"},
        {L"https://x/[TempFolder]", L"https://x/" + WString(temp)},  // folder properties as everywhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.text));
        EXPECT_EQ(ExpandLocationText(c.text), c.expected);
    }
    SetEnvironmentVariableW(L"EXPAND_TEST_HOST", nullptr);
    SetEnvironmentVariableW(L"EXPAND_TEST_EMPTY", nullptr);
}

TEST_F(ExpandTextOnMachine, RegistryValuesAsText) {
    test::SetRegString(HKEY_CURRENT_USER, key_, L"InstallDir", L"C:\\Vendor\\");
    test::SetRegString(HKEY_CURRENT_USER, key_, L"", L"default");
    // The largest DWORD shows that the number is written as unsigned: a signed conversion would
    // give -1.
    test::SetRegDword(HKEY_CURRENT_USER, key_, L"Number", 4294967295u);
    // The last backslash separates key from value, so Deeper\Still is part of the key path and
    // Leaf is the value's name.
    test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\Deeper\\Still", L"Leaf", L"leaf");
    const WString user = L"HKCU\\" + key_;
    // The root may be written short, long or in lower case. A missing value, a missing key and a
    // path without any backslash all expand to nothing; the angle brackets make that empty result
    // visible.
    struct Case {
        WString text;
        WString expected;
    } cases[] = {
        {L"!" + user + L"\\InstallDir!bin", L"C:\\Vendor\\bin"},
        {L"!HKEY_CURRENT_USER\\" + key_ + L"\\InstallDir!", L"C:\\Vendor\\"},
        {L"!hkcu\\" + key_ + L"\\InstallDir!", L"C:\\Vendor\\"},
        {L"!" + user + L"\\!", L"default"},  // a final "\" names the default value
        {L"!" + user + L"\\Number!", L"4294967295"},
        {L"!" + user + L"\\Deeper\\Still\\Leaf!", L"leaf"},
        {L"<!" + user + L"\\Missing!>", L"<>"},
        {L"<!" + user + L"\\NoKey\\Value!>", L"<>"},
        {L"<!NoBackslash!>", L"<>"},
        {L"!" + user + L"\\InstallDir", L"!" + user + L"\\InstallDir"},  // no closing "!"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.text));
        EXPECT_EQ(ExpandText(c.text, false), c.expected);
    }
}

TEST_F(ExpandTextOnMachine, RegistryValueOfARootKey) {
    // "HKCU\Name": the key between the first and the last "\" is empty, so the root key itself.
    const WString name = key_.substr(key_.find(L'\\') + 1);
    HKEY root = nullptr;
    // KEY_SET_VALUE is enough both for writing the value and for deleting it afterwards.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"", 0, KEY_SET_VALUE, &root), ERROR_SUCCESS);
    const WString data = L"at the root";
    // The size is in bytes and includes the terminating null: (11 + 1) * 2 = 24.
    ASSERT_EQ(RegSetValueExW(root, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    // The result is stored first, so that the value can be deleted before the comparison. TearDown
    // removes the test key but not a value that sits directly in the root.
    const WString expanded = ExpandText(L"!HKCU\\" + name + L"!", false);
    RegDeleteValueW(root, name.c_str());
    RegCloseKey(root);
    EXPECT_EQ(expanded, data);
}

TEST_F(ExpandTextOnMachine, RegistryValuesFollowTheView) {
    BOOL wow64 = FALSE;
    // True only for a 32-bit process on 64-bit Windows; anywhere else the test is skipped.
    if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) GTEST_SKIP() << "needs a 64-bit system";
    // The same key and value name get different data in each view, so the text that comes back
    // tells which view was read.
    test::SetRegString(HKEY_LOCAL_MACHINE, key_, L"Where", L"32-bit view", false);
    test::SetRegString(HKEY_LOCAL_MACHINE, key_, L"Where", L"64-bit view", true);
    const WString text = L"!HKLM\\" + key_ + L"\\Where!";
    EXPECT_EQ(ExpandText(text, false), L"32-bit view");
    EXPECT_EQ(ExpandText(text, true), L"64-bit view");
}

TEST_F(ExpandTextOnMachine, AllThreeKindsTogether) {
    // The value's text names a variable, and that variable's text names a folder. Any second pass
    // would expand one of them further.
    test::SetRegString(HKEY_CURRENT_USER, key_, L"Sub", L"%EXPAND_TEST_SET%");
    ASSERT_TRUE(SetEnvironmentVariableW(L"EXPAND_TEST_SET", L"[WindowsVolume]"));
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 3u);
    const WString volume(windows, 3);
    // Each replacement is taken as it comes: the variable's and the value's text stay literal.
    EXPECT_EQ(ExpandText(L"[WindowsVolume]%EXPAND_TEST_SET%!HKCU\\" + key_ + L"\\Sub![systemfolder]", false),
              volume + L"[WindowsVolume]%EXPAND_TEST_SET%[systemfolder]");
    SetEnvironmentVariableW(L"EXPAND_TEST_SET", nullptr);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "prereq/SearchTypes.h"
#include "prereq/VersionRange.h"
#include "prereq/VersionRange.h"
#include "prereq/RegistrySearch.h"
#include "sys/RegistryValue.h"
#include "support/TestSupport.h"

namespace {

using Strings = std::vector<WString>;

// Raw values of any type, for the cases the string and DWORD helpers cannot write.
void SetRegRaw(HKEY root, const WString& key, const WString& name, DWORD type, const void* data, size_t bytes,
               bool wow64 = false) {
    // The handle has a value only once the key was created, so a failure there must leave the
    // function before the handle is used or closed. ASSERT_EQ does that by returning.
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE | (wow64 ? KEY_WOW64_64KEY : 0), nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    // The byte count is stored exactly as given and nothing is appended, which allows odd lengths,
    // short numbers and text without a terminator.
    EXPECT_EQ(RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(bytes)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

void SetRegText(HKEY root, const WString& key, const WString& name, DWORD type, const WString& text) {
    // The size covers embedded NULs and adds no terminator, so a case that wants one has to
    // include it in the text.
    SetRegRaw(root, key, name, type, text.data(), text.size() * sizeof(wchar_t));
}

bool SystemIs64Bit() {
    BOOL wow64 = FALSE;
    // IsWow64Process sets the flag for a 32-bit process on a 64-bit system. That is the situation
    // in which HKLM\Software has two separate views for this process.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

Strings Sorted(Strings names) {
    // The tests do not rely on the order in which the registry lists names, so they compare sorted
    // copies. The order is that of text, not of version numbers.
    std::sort(names.begin(), names.end());
    return names;
}

// Every test gets its own key under HKCU\Software and HKLM\Software, removed in both views
// afterwards, so that tests running in parallel in one prefix never meet.
class RegistrySearch : public testing::Test {
protected:
    void SetUp() override { key_ = test::UniqueTestKey(L"PrereqRegistryTest"); }
    void TearDown() override {
        test::RemoveTestKeyEverywhere(key_);
        // A key left behind in either view fails the test that created it, instead of disturbing a
        // later one.
        EXPECT_FALSE(test::TestKeyExistsAnywhere(key_));
    }

    // The test key as a search path under HKCU, with an optional tail.
    WString User(const WString& tail = L"") const { return L"HKCU\\" + key_ + tail; }
    // Uses the long root name where User uses the short one, so both spellings pass through the
    // searches.
    WString Machine(const WString& tail = L"") const { return L"HKEY_LOCAL_MACHINE\\" + key_ + tail; }

    // Holds no root name, so the same text serves the helpers that take an HKEY and the search
    // paths built above.
    WString key_;
};

// What a search that only reads gives for a path, in the three ways of asking for a view.
struct ViewResults {
    // Filled in this order: native view not requested, requested on a 64-bit system, requested on
    // a 32-bit system.
    SearchOutcome ordinary, native, nativeOn32BitSystem;
};

// Search is called with the path, the request for the native view, the outcome to fill and whether
// the system counts as 64-bit. Each call gets a fresh outcome, so candidates from one view cannot
// show up in another.
template <typename Search>
ViewResults InEveryView(Search search, const WString& path) {
    ViewResults results;
    search(path, false, results.ordinary, true);
    search(path, true, results.native, true);
    // The last argument overrides the real system. The request must then be dropped, so this
    // result is expected to equal the ordinary one.
    search(path, true, results.nativeOn32BitSystem, false);
    return results;
}

}  // namespace

TEST_F(RegistrySearch, SearchKeyAccessAddsTheNativeViewOnlyOnA64BitSystem) {
    EXPECT_EQ(SearchKeyAccess(false, false), static_cast<REGSAM>(KEY_READ));
    EXPECT_EQ(SearchKeyAccess(false, true), static_cast<REGSAM>(KEY_READ));
    EXPECT_EQ(SearchKeyAccess(true, false), static_cast<REGSAM>(KEY_READ));
    // Only both conditions together add KEY_WOW64_64KEY; either one alone leaves plain read
    // access.
    EXPECT_EQ(SearchKeyAccess(true, true), static_cast<REGSAM>(KEY_READ | KEY_WOW64_64KEY));
}

TEST_F(RegistrySearch, OpenSearchKeyAcceptsEveryRootSpelling) {
    test::SetRegString(HKEY_CURRENT_USER, key_, L"v", L"1");
    test::SetRegString(HKEY_LOCAL_MACHINE, key_, L"v", L"1");
    for (const WString& path : {L"HKCU\\" + key_, L"hkcu\\" + key_, L"HKEY_CURRENT_USER\\" + key_,
                                L"HKLM\\" + key_, L"Hklm\\" + key_, L"HKEY_LOCAL_MACHINE\\" + key_}) {
        SCOPED_TRACE(test::WideToUtf8(path));
        EXPECT_TRUE(OpenSearchKey(path, false).valid());
    }
    // The test key was written under HKCU and HKLM only. Failing here shows that the root name is
    // really used to choose the hive.
    EXPECT_FALSE(OpenSearchKey(L"HKCR\\" + key_, false).valid());
    EXPECT_TRUE(OpenSearchKey(L"HKCR\\", false).valid());
    EXPECT_TRUE(OpenSearchKey(L"HKCC\\", false).valid());
}

TEST_F(RegistrySearch, UnknownRootNamesOpenUnderHkeyUsers) {
    // The per-user hive of the running user is always loaded under HKEY_USERS.
    HKEY first = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, L"", 0, KEY_READ, &first), ERROR_SUCCESS);
    wchar_t name[260];
    // RegEnumKeyExW reads this as the buffer size in characters and overwrites it with the length
    // of the name, without its terminator. The string below is built from that length.
    DWORD length = 260;
    const LONG rc = RegEnumKeyExW(first, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(first);
    ASSERT_EQ(rc, ERROR_SUCCESS);
    const WString sid(name, length);
    // "HKU" and "Users" end up at HKEY_USERS just as an arbitrary word does, so the same subkey
    // must be found through all three.
    for (const wchar_t* root : {L"HKU", L"Users", L"anything"}) {
        SCOPED_TRACE(test::WideToUtf8(root));
        SearchOutcome outcome;
        SearchRegistryKeyExists(WString(root) + L"\\" + sid, false, outcome);
        EXPECT_TRUE(outcome.found);
    }
}

TEST_F(RegistrySearch, SubkeyVersionsCollectsEveryName) {
    test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\4.0.30319", L"", L"");
    test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\2.0.50727", L"", L"");
    SearchOutcome outcome;
    SearchRegistrySubkeyVersions(User(), false, outcome);
    EXPECT_EQ(Sorted(outcome.candidates), (Strings{L"2.0.50727", L"4.0.30319"}));
    // This search only collects. Whether the prerequisite counts as present is decided afterwards
    // by the range check.
    EXPECT_FALSE(outcome.found);
    // An empty upper bound leaves the range open. 4.0.30319 is not below 4.0 and is accepted;
    // against 4.1 both collected versions are too low.
    EXPECT_TRUE(AnyInRange(L"4.0", L"", outcome.candidates));
    EXPECT_FALSE(AnyInRange(L"4.1", L"", outcome.candidates));
}

TEST_F(RegistrySearch, SubkeyVersionsOfAnAbsentOrEmptyKeyCollectNothing) {
    // The key exists but holds a value and no subkey, so a search that mixed up value names and
    // subkey names would collect "NotAKey".
    test::SetRegString(HKEY_CURRENT_USER, key_, L"NotAKey", L"1.0");
    for (const WString& path : {User(), User(L"\\Missing"), WString(L"HKCU")}) {
        SCOPED_TRACE(test::WideToUtf8(path));
        SearchOutcome outcome;
        SearchRegistrySubkeyVersions(path, false, outcome);
        EXPECT_TRUE(outcome.candidates.empty());
    }
}

TEST_F(RegistrySearch, SubkeyVersionsInEachView) {
    // HKLM\Software is redirected for 32-bit programs: each view gets its own text.
    if (!SystemIs64Bit()) GTEST_SKIP() << "needs a 64-bit system";
    // The last argument chooses the view that is written: false for the redirected one, true for
    // the 64-bit one. The two versions differ, so the result tells which view was read.
    test::SetRegString(HKEY_LOCAL_MACHINE, key_ + L"\\1.0", L"", L"", false);
    test::SetRegString(HKEY_LOCAL_MACHINE, key_ + L"\\9.0", L"", L"", true);
    const ViewResults results = InEveryView(
        [](const WString& p, bool v, SearchOutcome& o, bool s) { SearchRegistrySubkeyVersions(p, v, o, s); }, Machine());
    EXPECT_EQ(results.ordinary.candidates, Strings{L"1.0"});
    EXPECT_EQ(results.native.candidates, Strings{L"9.0"});
    EXPECT_EQ(results.nativeOn32BitSystem.candidates, Strings{L"1.0"});
}

TEST_F(RegistrySearch, ValueVersionReadsRawDataUpToTheFirstNul) {
    // Seven bytes hold three whole characters, "5.1", and one byte left over. The half character
    // must be dropped, and the missing terminator must not let the read run past the data.
    const std::uint8_t oddBinary[] = {'5', 0, '.', 0, '1', 0, 7};  // no terminator, odd length
    // Stored with the low byte first, this is 31 00 2E 00 32 00 00 00: the characters "1", "." and
    // "2" followed by a NUL.
    const std::uint64_t qword = 0x0032002E0031;                    // the characters "1.2" as raw bytes
    test::SetRegString(HKEY_CURRENT_USER, key_, L"Text", L"1.2.3");
    test::SetRegString(HKEY_CURRENT_USER, key_, L"", L"3.0");
    test::SetRegDword(HKEY_CURRENT_USER, key_, L"Number", 1);
    // The 11 characters include both closing NULs. Reading stops at the first one, so "extra" must
    // not appear.
    SetRegText(HKEY_CURRENT_USER, key_, L"Multi", REG_MULTI_SZ, WString(L"4.0\0extra\0\0", 11));
    SetRegRaw(HKEY_CURRENT_USER, key_, L"Binary", REG_BINARY, oddBinary, sizeof oddBinary);
    SetRegRaw(HKEY_CURRENT_USER, key_, L"Qword", REG_QWORD, &qword, sizeof qword);
    // A value without data still gives one empty candidate, whereas a missing value gives none.
    SetRegRaw(HKEY_CURRENT_USER, key_, L"Empty", REG_BINARY, nullptr, 0);
    struct Case {
        WString path;
        Strings candidates;
    } cases[] = {
        {User(L"\\Text"), {L"1.2.3"}},
        {User(L"\\"), {L"3.0"}},  // the default value
        {User(L"\\Number"), {WString(1, L'\x01')}},  // a number is not printed, its bytes are read
        {User(L"\\Multi"), {L"4.0"}},
        {User(L"\\Binary"), {L"5.1"}},
        {User(L"\\Qword"), {L"1.2"}},
        {User(L"\\Empty"), {L""}},
        {User(L"\\Missing"), {}},
        {User(L"\\Missing\\Text"), {}},
        {L"Text", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.path));
        SearchOutcome outcome;
        SearchRegistryValueVersion(c.path, false, outcome);
        EXPECT_EQ(outcome.candidates, c.candidates);
        // A version search leaves found unset even when it did read a value.
        EXPECT_FALSE(outcome.found);
    }
}

TEST_F(RegistrySearch, ValueVersionInEachView) {
    // HKLM\Software is redirected for 32-bit programs: each view gets its own text.
    if (!SystemIs64Bit()) GTEST_SKIP() << "needs a 64-bit system";
    // One value name with a different text in each view, so the candidate shows which view was
    // opened.
    test::SetRegString(HKEY_LOCAL_MACHINE, key_, L"Version", L"1.0", false);
    test::SetRegString(HKEY_LOCAL_MACHINE, key_, L"Version", L"9.0", true);
    const ViewResults results = InEveryView(
        [](const WString& p, bool v, SearchOutcome& o, bool s) { SearchRegistryValueVersion(p, v, o, s); },
        Machine(L"\\Version"));
    EXPECT_EQ(results.ordinary.candidates, Strings{L"1.0"});
    EXPECT_EQ(results.native.candidates, Strings{L"9.0"});
    EXPECT_EQ(results.nativeOn32BitSystem.candidates, Strings{L"1.0"});
}

TEST_F(RegistrySearch, KeyExistsAndAbsentAreOpposites) {
    test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\Child", L"", L"");
    struct Case {
        WString path;
        bool exists;
    } cases[] = {
        {User(), true},
        {User(L"\\Child"), true},
        {User(L"\\child"), true},  // the registry itself ignores case
        {User(L"\\Missing"), false},
        {L"hkcu\\", true},  // the root key itself
        {L"HKCU", false},   // no "\": no key at all
        {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.path));
        // Two outcomes are needed because both searches write found, and one must not see what the
        // other left.
        SearchOutcome exists, absent;
        SearchRegistryKeyExists(c.path, false, exists);
        SearchRegistryKeyAbsent(c.path, false, absent);
        EXPECT_EQ(exists.found, c.exists);
        // Absent is the exact opposite, even where the path names no key at all: for "HKCU"
        // without a backslash the key counts as absent.
        EXPECT_EQ(absent.found, !c.exists);
        EXPECT_TRUE(exists.candidates.empty());
    }
}

TEST_F(RegistrySearch, KeyExistsInEachView) {
    // HKLM\Software is redirected for 32-bit programs: each view gets its own text.
    if (!SystemIs64Bit()) GTEST_SKIP() << "needs a 64-bit system";
    // Written to the 64-bit view only, so existence depends entirely on the view that is opened.
    test::SetRegString(HKEY_LOCAL_MACHINE, key_ + L"\\NativeOnly", L"", L"", true);
    auto exists = [](const WString& p, bool v, SearchOutcome& o, bool s) { SearchRegistryKeyExists(p, v, o, s); };
    auto absent = [](const WString& p, bool v, SearchOutcome& o, bool s) { SearchRegistryKeyAbsent(p, v, o, s); };
    const ViewResults found = InEveryView(exists, Machine(L"\\NativeOnly"));
    EXPECT_FALSE(found.ordinary.found);
    EXPECT_TRUE(found.native.found);
    EXPECT_FALSE(found.nativeOn32BitSystem.found);  // the flag is not even asked for
    const ViewResults missing = InEveryView(absent, Machine(L"\\NativeOnly"));
    EXPECT_TRUE(missing.ordinary.found);
    EXPECT_FALSE(missing.native.found);
    // On a 32-bit system the ordinary view is searched, where the key was never written, so it
    // counts as absent.
    EXPECT_TRUE(missing.nativeOn32BitSystem.found);
}

TEST_F(RegistrySearch, ValueExistsAndAbsentAreOpposites) {
    test::SetRegString(HKEY_CURRENT_USER, key_, L"Version", L"");
    // A key can exist without a default value. This one gets a default and the next one only a
    // named value, which lets the paths ending in a backslash be told apart.
    test::SetRegDword(HKEY_CURRENT_USER, key_ + L"\\WithDefault", L"", 0);
    test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\NoDefault", L"Other", L"x");
    struct Case {
        WString path;
        bool exists;
    } cases[] = {
        {User(L"\\Version"), true},  // an empty value exists
        {User(L"\\Missing"), false},
        {User(L"\\WithDefault\\"), true},  // a final "\" names the default value
        {User(L"\\NoDefault\\"), false},
        {User(L"\\NoDefault\\Other"), true},
        {User(L"\\MissingKey\\Version"), false},
        {L"Version", false},      // no "\": a missing value
        {L"HKCU\\Version", false},  // the key text "HKCU" has no "\" either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.path));
        SearchOutcome exists, absent;
        SearchRegistryValueExists(c.path, false, exists);
        SearchRegistryValueAbsent(c.path, false, absent);
        EXPECT_EQ(exists.found, c.exists);
        // A missing key, a missing value and a path that cannot be split all count as an absent
        // value.
        EXPECT_EQ(absent.found, !c.exists);
    }
}

TEST_F(RegistrySearch, ValueExistsInEachView) {
    // HKLM\Software is redirected for 32-bit programs: each view gets its own text.
    if (!SystemIs64Bit()) GTEST_SKIP() << "needs a 64-bit system";
    // Each view gets a value the other lacks, so both searches can be shown to follow the view and
    // not just to find something.
    test::SetRegDword(HKEY_LOCAL_MACHINE, key_, L"NativeOnly", 1, true);
    test::SetRegDword(HKEY_LOCAL_MACHINE, key_, L"Redirected", 1, false);
    auto exists = [](const WString& p, bool v, SearchOutcome& o, bool s) { SearchRegistryValueExists(p, v, o, s); };
    auto absent = [](const WString& p, bool v, SearchOutcome& o, bool s) { SearchRegistryValueAbsent(p, v, o, s); };
    const ViewResults native = InEveryView(exists, Machine(L"\\NativeOnly"));
    EXPECT_FALSE(native.ordinary.found);
    EXPECT_TRUE(native.native.found);
    EXPECT_FALSE(native.nativeOn32BitSystem.found);
    const ViewResults redirected = InEveryView(absent, Machine(L"\\Redirected"));
    EXPECT_FALSE(redirected.ordinary.found);
    // "Redirected" is missing from the 64-bit view, so only the search there reports it absent.
    EXPECT_TRUE(redirected.native.found);
    EXPECT_FALSE(redirected.nativeOn32BitSystem.found);
}

TEST_F(RegistrySearch, ValueCompareReadsEveryTextType) {
    const WString longText(1000, L'7');  // more than the first 200-byte read
    // Two bytes where a DWORD has four: 05 01 filled up with zeros is 0x00000105, which is 261.
    const std::uint8_t shortDword[] = {5, 1};
    // Five bytes are two characters and a half; the lone "c" byte is dropped and "ab" remains.
    const std::uint8_t oddText[] = {'a', 0, 'b', 0, 'c'};
    const std::uint64_t qword = 1;
    test::SetRegString(HKEY_CURRENT_USER, key_, L"Text", L"9");
    test::SetRegString(HKEY_CURRENT_USER, key_, L"", L"default");
    test::SetRegString(HKEY_CURRENT_USER, key_, L"Empty", L"");
    test::SetRegString(HKEY_CURRENT_USER, key_, L"Long", longText);
    test::SetRegDword(HKEY_CURRENT_USER, key_, L"One", 1);
    test::SetRegDword(HKEY_CURRENT_USER, key_, L"Max", 0xFFFFFFFFu);
    SetRegText(HKEY_CURRENT_USER, key_, L"Expand", REG_EXPAND_SZ, WString(L"%TEMP%\\x\0", 9));
    // The closing NULs are removed but the inner one stays, giving the three characters a, NUL, b.
    // The value version search differs here, as it stops at the first NUL.
    SetRegText(HKEY_CURRENT_USER, key_, L"Multi", REG_MULTI_SZ, WString(L"a\0b\0\0", 5));
    SetRegText(HKEY_CURRENT_USER, key_, L"Padded", REG_SZ, WString(L"abc\0\0\0", 6));
    SetRegText(HKEY_CURRENT_USER, key_, L"Unterminated", REG_SZ, L"xyz");
    SetRegRaw(HKEY_CURRENT_USER, key_, L"Odd", REG_SZ, oddText, sizeof oddText);
    SetRegRaw(HKEY_CURRENT_USER, key_, L"ShortDword", REG_DWORD, shortDword, sizeof shortDword);
    // Binary and 64-bit data are not converted to text: both are reported as not found although
    // the values exist.
    SetRegRaw(HKEY_CURRENT_USER, key_, L"Binary", REG_BINARY, "12", 2);
    SetRegRaw(HKEY_CURRENT_USER, key_, L"Qword", REG_QWORD, &qword, sizeof qword);
    struct Case {
        WString path;
        bool found;
        WString value;
    } cases[] = {
        {User(L"\\Text"), true, L"9"},
        {User(L"\\"), true, L"default"},
        {User(L"\\Empty"), true, L""},
        {User(L"\\Long"), true, longText},
        {User(L"\\One"), true, L"1"},
        {User(L"\\Max"), true, L"4294967295"},  // unsigned
        {User(L"\\Expand"), true, L"%TEMP%\\x"},  // not expanded
        {User(L"\\Multi"), true, WString(L"a\0b", 3)},
        {User(L"\\Padded"), true, L"abc"},
        {User(L"\\Unterminated"), true, L"xyz"},
        {User(L"\\Odd"), true, L"ab"},
        {User(L"\\ShortDword"), true, L"261"},  // the bytes present, padded with zeros
        {User(L"\\Binary"), false, L""},
        {User(L"\\Qword"), false, L""},
        {User(L"\\Missing"), false, L""},
        {User(L"\\MissingKey\\Text"), false, L""},
        {L"Text", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.path));
        SearchOutcome outcome;
        SearchRegistryValueCompare(c.path, false, outcome);
        EXPECT_EQ(outcome.found, c.found);
        // WString compares by length, so the inner NUL of the "Multi" case counts. Where nothing
        // was read the value must still be empty.
        EXPECT_EQ(outcome.value, c.value);
        EXPECT_TRUE(outcome.candidates.empty());
    }
}

TEST_F(RegistrySearch, ValueCompareVerdictNeedsAReadValue) {
    test::SetRegDword(HKEY_CURRENT_USER, key_, L"One", 1);
    test::SetRegString(HKEY_CURRENT_USER, key_, L"Nine", L"9");
    test::SetRegString(HKEY_CURRENT_USER, key_, L"Letters", L"abc");
    // Through the dispatch and the verdict rule of the search types, as the evaluation runs it.
    auto verdict = [&](const WString& name, const WString& refContent) {
        PrereqSearch search;
        search.SearchType = search_type::RegistryValueCompare;
        search.SearchString = User(L"\\" + name);
        search.RefContent = refContent;
        SearchOutcome outcome;
        // The version bounds keep their defaults, since a comparison is judged by RefContent and
        // the value read.
        RunSearch(search, ParseVersionRange(search.VerMin, search.VerMax), false, outcome);
        return SearchVerdict(search, outcome);
    };
    EXPECT_TRUE(verdict(L"One", L"M1"));
    EXPECT_FALSE(verdict(L"Nine", L"G10"));
    EXPECT_FALSE(verdict(L"Letters", L"G10"));
    EXPECT_TRUE(verdict(L"Letters", L"S"));
    // A value was read here, but an empty reference gives a negative verdict.
    EXPECT_FALSE(verdict(L"Letters", L""));
    EXPECT_FALSE(verdict(L"Missing", L"M"));  // X and D would be true of the empty text, not of the search
    EXPECT_FALSE(verdict(L"Missing", L"X1"));
}

TEST_F(RegistrySearch, ValueCompareInEachView) {
    // HKLM\Software is redirected for 32-bit programs: each view gets its own text.
    if (!SystemIs64Bit()) GTEST_SKIP() << "needs a 64-bit system";
    test::SetRegString(HKEY_LOCAL_MACHINE, key_, L"Edition", L"redirected", false);
    test::SetRegString(HKEY_LOCAL_MACHINE, key_, L"Edition", L"native", true);
    const ViewResults results = InEveryView(
        [](const WString& p, bool v, SearchOutcome& o, bool s) { SearchRegistryValueCompare(p, v, o, s); },
        Machine(L"\\Edition"));
    // The comparison delivers its text in value, not in candidates, so that is the field to check
    // for the view.
    EXPECT_EQ(results.ordinary.value, L"redirected");
    EXPECT_EQ(results.native.value, L"native");
    EXPECT_EQ(results.nativeOn32BitSystem.value, L"redirected");
}

TEST_F(RegistrySearch, ReadRegistryValueTextLeavesTheTextAloneOnFailure) {
    test::SetRegDword(HKEY_CURRENT_USER, key_, L"One", 1);
    RegKeyHandle key = OpenSearchKey(User(), false);
    // The handle is used directly below, so the test must stop here if the key could not be
    // opened.
    ASSERT_TRUE(key.valid());
    // Starts with a known text, so that a failed read which cleared or replaced it would be
    // noticed.
    WString text = L"before";
    EXPECT_FALSE(ReadRegistryValueText(key.get(), L"Missing", text));
    EXPECT_EQ(text, L"before");
    EXPECT_TRUE(ReadRegistryValueText(key.get(), L"One", text));
    EXPECT_EQ(text, L"1");
}

TEST_F(RegistrySearch, ValueNameVersionsCollectsEveryNameAndReportsTheEnd) {
    test::SetRegString(HKEY_CURRENT_USER, key_, L"1.0", L"");
    test::SetRegDword(HKEY_CURRENT_USER, key_, L"2.5", 0);
    // The default value is listed under an empty name, which is why an empty string is among the
    // expected candidates.
    test::SetRegString(HKEY_CURRENT_USER, key_, L"", L"default");
    SearchOutcome outcome;
    // The search must discard what the outcome held before, or this entry would remain among the
    // names.
    outcome.candidates = {L"stale"};
    SearchRegistryValueNameVersions(User(), false, outcome);
    // Here found means that the listing ran to its end, not that a version matched; the range
    // check remains a separate step.
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(Sorted(outcome.candidates), (Strings{L"", L"1.0", L"2.5"}));
    EXPECT_TRUE(AnyInRange(L"2.0", L"", outcome.candidates));
    EXPECT_FALSE(AnyInRange(L"3.0", L"", outcome.candidates));
}

TEST_F(RegistrySearch, ValueNameVersionsOfEmptyAndAbsentKeys) {
    // Creating the child also creates "Empty" above it, which then has a subkey but no value of
    // its own.
    test::SetRegString(HKEY_CURRENT_USER, key_ + L"\\Empty\\Child", L"x", L"");
    SearchOutcome empty;
    empty.candidates = {L"stale"};
    SearchRegistryValueNameVersions(User(L"\\Empty"), false, empty);
    // An existing key without values is still listed to its end, so found is true with no
    // candidates. With a missing key found stays false, which keeps the two cases apart.
    EXPECT_TRUE(empty.found);
    EXPECT_TRUE(empty.candidates.empty());
    for (const WString& path : {User(L"\\Missing"), WString(L"HKCU")}) {
        SCOPED_TRACE(test::WideToUtf8(path));
        SearchOutcome absent;
        SearchRegistryValueNameVersions(path, false, absent);
        EXPECT_FALSE(absent.found);
        EXPECT_TRUE(absent.candidates.empty());
    }
}

TEST_F(RegistrySearch, ValueNameVersionsAsksForTheNativeViewWheneverTold) {
    // HKLM\Software is redirected for 32-bit programs: each view gets its own text.
    if (!SystemIs64Bit()) GTEST_SKIP() << "needs a 64-bit system";
    test::SetRegDword(HKEY_LOCAL_MACHINE, key_, L"1.0", 0, false);
    test::SetRegDword(HKEY_LOCAL_MACHINE, key_, L"9.0", 0, true);
    SearchOutcome ordinary, native;
    // Called without InEveryView, because this search is given only the path, the view request and
    // the outcome. There is no argument here to play a 32-bit system.
    SearchRegistryValueNameVersions(Machine(), false, ordinary);
    SearchRegistryValueNameVersions(Machine(), true, native);
    EXPECT_EQ(ordinary.candidates, Strings{L"1.0"});
    EXPECT_EQ(native.candidates, Strings{L"9.0"});
}

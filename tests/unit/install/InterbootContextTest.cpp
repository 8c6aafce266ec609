#include <gtest/gtest.h>

#include "config/ChainerConfig.h"
#include "install/InterbootContext.h"
#include "support/TestSupport.h"

namespace {

// Each test works on a key of its own so that it never touches the real "InterbootContext".
class InterbootContextTest : public ::testing::Test {
protected:
    void SetUp() override { test::DeleteRegTree(HKEY_CURRENT_USER, kKeyW); }
    void TearDown() override { test::DeleteRegTree(HKEY_CURRENT_USER, kKeyW); }

    // The value as the ANSI registry API reads it back: its type and its bytes.
    std::string RawValue(const std::wstring& name) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != 0) return "<no key>";
        char data[64];
        DWORD size = sizeof data;
        DWORD type = 0;
        std::string narrow(name.begin(), name.end());
        LONG rc = RegQueryValueExA(key, narrow.empty() ? nullptr : narrow.c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (rc != 0) return "<missing>";
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        std::string text(data, size);
        // Whatever the registry adds when it converts the text, nothing but the digits was given.
        while (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    }

    // Per process: ctest runs these cases side by side in one registry.
    const std::string key_ = "InterbootContextUnitTest" + std::to_string(GetCurrentProcessId());
    const std::wstring keyW_ = std::wstring(key_.begin(), key_.end());
    const char* const kKey = key_.c_str();
    const wchar_t* const kKeyW = keyW_.c_str();
    InterbootContext store{kKey};
};

TEST_F(InterbootContextTest, CreatingTheStoreTouchesNothing) {
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kKeyW));
    std::string text;
    EXPECT_EQ(store.GetText(L"ANY", text), InterbootContext::kNotFound);
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kKeyW));
}

TEST_F(InterbootContextTest, FirstResultUnderANameWins) {
    EXPECT_EQ(store.SetNumber(L"VCREDIST", 3010), InterbootContext::kOk);
    EXPECT_EQ(store.SetNumber(L"VCREDIST", 0), InterbootContext::kAlreadySet);
    std::string text;
    ASSERT_EQ(store.GetText(L"VCREDIST", text), InterbootContext::kOk);
    EXPECT_EQ(text, "3010");
}

TEST_F(InterbootContextTest, NumbersAreSignedDecimalText) {
    const struct {
        const wchar_t* name;
        int value;
        const char* stored;
    } cases[] = {{L"ZERO", 0, "0"}, {L"MINUS_ONE", -1, "-1"}, {L"BIG", 2147483647, "2147483647"},
                 {L"NTSTATUS", static_cast<int>(0xC0000005u), "-1073741819"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.SetNumber(c.name, c.value);
        EXPECT_EQ(RawValue(c.name), c.stored);
        std::string text;
        ASSERT_EQ(store.GetText(c.name, text), InterbootContext::kOk);
        EXPECT_EQ(text, c.stored);
    }
}

TEST_F(InterbootContextTest, EmptyNameIsTheDefaultValue) {
    EXPECT_EQ(store.SetNumber(L"", 1603), InterbootContext::kOk);
    EXPECT_EQ(RawValue(L""), "1603");
    EXPECT_EQ(store.SetNumber(L"", 0), InterbootContext::kAlreadySet);
}

TEST_F(InterbootContextTest, DeleteKeyRemovesEverythingAndToleratesAbsence) {
    store.SetNumber(L"A", 1);
    store.SetNumber(L"B", 2);
    store.DeleteKey();
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kKeyW));
    store.DeleteKey();
    EXPECT_EQ(store.SetNumber(L"A", 5), InterbootContext::kOk);  // a new run records again
}

}  // namespace

namespace {

// A configuration whose prerequisites record under these names.
ChainerConfig RecordingUnder(std::initializer_list<const wchar_t*> names) {
    ChainerConfig config;
    for (const wchar_t* name : names) {
        Prerequisite prereq;
        prereq.RetValPropName = name;
        config.Prerequisites.push_back(prereq);
    }
    return config;
}

}  // namespace

// Another run shares the key: what it wrote (before this run started or while it ran) stays,
// and so does the key. Of what was there at the start, only the values under this run's own
// names are its own (left by its run before the restart).
TEST_F(InterbootContextTest, ARunRemovesOnlyItsOwnResults) {
    InterbootContext other{kKey};
    other.SetNumber(L"OTHER_BEFORE", 1);
    other.SetNumber(L"", 2);
    store.SetNumber(L"EARLIER", 3);  // the package's run before the restart
    InterbootContext run{kKey};
    run.ClaimEarlierResults(RecordingUnder({L"EARLIER", L"MINE", L"NOT_THERE"}));
    EXPECT_EQ(run.SetNumber(L"MINE", 4), InterbootContext::kOk);
    EXPECT_EQ(run.SetNumber(L"OTHER_BEFORE", 5), InterbootContext::kAlreadySet);
    other.SetNumber(L"OTHER_MEANWHILE", 6);
    run.RemoveOwnResults();
    EXPECT_EQ(RawValue(L"EARLIER"), "<missing>");
    EXPECT_EQ(RawValue(L"MINE"), "<missing>");
    EXPECT_EQ(RawValue(L"OTHER_BEFORE"), "1");
    EXPECT_EQ(RawValue(L""), "2");
    EXPECT_EQ(RawValue(L"OTHER_MEANWHILE"), "6");
}

// The key goes with the last value in it, and only then; a subkey someone put there keeps it.
TEST_F(InterbootContextTest, TheKeyGoesWhenNothingElseIsLeftInIt) {
    store.RemoveOwnResults();  // nothing recorded, no key: nothing happens
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kKeyW));

    store.SetNumber(L"", 1603);
    store.SetNumber(L"A", 1);
    store.RemoveOwnResults();
    EXPECT_FALSE(test::RegKeyExists(HKEY_CURRENT_USER, kKeyW));

    InterbootContext run{kKey};
    run.SetNumber(L"A", 1);
    test::SetRegString(HKEY_CURRENT_USER, keyW_ + L"\\Sub", L"x", L"y");
    run.RemoveOwnResults();
    EXPECT_TRUE(test::RegKeyExists(HKEY_CURRENT_USER, kKeyW));
    EXPECT_EQ(RawValue(L"A"), "<missing>");
}

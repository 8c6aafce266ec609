#include <gtest/gtest.h>

#include "app/InterbootContext.h"
#include "support/TestSupport.h"

namespace {

// Each test works on a key of its own so that it never touches the real "InterbootContext".
class InterbootContextTest : public ::testing::Test {
protected:
    void SetUp() override { test::DeleteRegTree(HKEY_CURRENT_USER, kKeyW); }
    void TearDown() override { test::DeleteRegTree(HKEY_CURRENT_USER, kKeyW); }

    std::string RawValue(const std::wstring& name) {
        DWORD type = 0;
        std::string data;
        if (!test::ReadRegValue(HKEY_CURRENT_USER, kKeyW, name, type, data)) return "<missing>";
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // The data is UTF-16 as read through the wide API; narrow it back for comparison.
        std::string narrow;
        for (size_t i = 0; i + 1 < data.size(); i += 2) narrow += data[i];
        return narrow;
    }

    static constexpr const char* kKey = "InterbootContextUnitTest";
    static constexpr const wchar_t* kKeyW = L"InterbootContextUnitTest";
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

TEST_F(InterbootContextTest, NumbersAreDecimalTextWithoutTerminator) {
    const struct {
        const wchar_t* name;
        int value;
        const char* stored;
    } cases[] = {{L"ZERO", 0, "0"}, {L"MINUS_ONE", -1, "-1"}, {L"BIG", 2147483647, "2147483647"},
                 {L"NTSTATUS", static_cast<int>(0xC0000005u), "-1073741819"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.SetNumber(c.name, c.value);
        DWORD type = 0;
        std::string data;
        ASSERT_TRUE(test::ReadRegValue(HKEY_CURRENT_USER, kKeyW, c.name, type, data));
        // Written through the ANSI API without the NUL: the wide read sees exactly the digits.
        EXPECT_EQ(RawValue(c.name), c.stored);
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

/*
 * Loads a DLL that Windows ships and one that does not exist, and expects an unknown export or a
 * failed load to give a null pointer from Get.
 */
#include <gtest/gtest.h>

#include "platform/core/SystemLibrary.h"

TEST(SystemLibrary, HandsOutTypedExportsOfASystemDll) {
    SystemLibrary version(L"version.dll");
    ASSERT_TRUE(version.loaded());
    using GetSizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    EXPECT_NE(version.Get<GetSizeFn>("GetFileVersionInfoSizeW"), nullptr);
    EXPECT_EQ(version.Get<GetSizeFn>("NoSuchExport"), nullptr);
}

TEST(SystemLibrary, MissingDllGivesNullPointers) {
    SystemLibrary missing(L"no-such-library-here.dll");
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.Get<void (*)()>("Anything"), nullptr);
}

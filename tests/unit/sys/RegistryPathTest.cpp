#include <gtest/gtest.h>

#include "sys/RegistryPath.h"

TEST(RegistryPath, RootNamesWithoutRegardToCase) {
    struct Case {
        const wchar_t* path;
        HKEY root;
        const wchar_t* subkey;
    } cases[] = {
        {L"HKLM\\SOFTWARE\\Vendor", HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor"},
        {L"hklm\\SOFTWARE\\Vendor", HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor"},
        {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor"},
        {L"Hkey_Local_Machine\\x", HKEY_LOCAL_MACHINE, L"x"},
        {L"HKCU\\Software", HKEY_CURRENT_USER, L"Software"},
        {L"HKEY_CURRENT_USER\\Software", HKEY_CURRENT_USER, L"Software"},
        {L"HKCR\\.msi", HKEY_CLASSES_ROOT, L".msi"},
        {L"HKEY_CLASSES_ROOT\\.msi", HKEY_CLASSES_ROOT, L".msi"},
        {L"HKCC\\System", HKEY_CURRENT_CONFIG, L"System"},
        {L"HKEY_CURRENT_CONFIG\\System", HKEY_CURRENT_CONFIG, L"System"},
        {L"HKU\\S-1-5-18\\Software", HKEY_USERS, L"S-1-5-18\\Software"},
        {L"Users\\S-1-5-18\\Software", HKEY_USERS, L"S-1-5-18\\Software"},
        {L"HKLMX\\SOFTWARE", HKEY_USERS, L"SOFTWARE"},  // a longer name is another root
        {L"HKL\\SOFTWARE", HKEY_USERS, L"SOFTWARE"},
        {L"\\SOFTWARE", HKEY_USERS, L"SOFTWARE"},
        {L"HKCU\\", HKEY_CURRENT_USER, L""},  // the root key itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path: " << c.path);
        HKEY root = nullptr;
        WString subkey;
        ASSERT_TRUE(SplitRegistryPath(c.path, root, subkey));
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(subkey, c.subkey);
    }
}

TEST(RegistryPath, WithoutBackslashThereIsNoKey) {
    HKEY root = HKEY_LOCAL_MACHINE;
    WString subkey = L"unchanged";
    EXPECT_FALSE(SplitRegistryPath(L"HKLM", root, subkey));
    EXPECT_FALSE(SplitRegistryPath(L"", root, subkey));
    EXPECT_FALSE(OpenRegistryPath(L"HKCU", KEY_READ).valid());
    EXPECT_TRUE(OpenRegistryPath(L"HKCU\\", KEY_READ).valid());
}

TEST(RegistryPath, ValueNameIsTheTextAfterTheLastBackslash) {
    struct Case {
        const wchar_t* path;
        bool ok;
        const wchar_t* keyPath;
        const wchar_t* valueName;
    } cases[] = {
        {L"HKLM\\SOFTWARE\\Vendor\\Version", true, L"HKLM\\SOFTWARE\\Vendor", L"Version"},
        {L"HKLM\\SOFTWARE\\Vendor\\", true, L"HKLM\\SOFTWARE\\Vendor", L""},
        {L"HKCU\\Value", true, L"HKCU", L"Value"},
        {L"HKCU\\\\Value", true, L"HKCU\\", L"Value"},
        {L"Version", false, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path: " << c.path);
        WString keyPath, valueName;
        EXPECT_EQ(SplitValuePath(c.path, keyPath, valueName), c.ok);
        EXPECT_EQ(keyPath, c.keyPath);
        EXPECT_EQ(valueName, c.valueName);
    }
}

#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/TestSupport.h"

// Files and folders for the file-system searches: the DLLs built with a chosen file version
// (their product version is always 9.9.9.9) and the two system folders of a 64-bit system.
namespace versioned {

// "1_5_0_0" names the fixture of file version 1.5.0.0.
inline std::wstring Fixture(const std::wstring& version) {
    return test::BinaryFolder() + L"\\fixtures\\versioned\\v" + version + L".dll";
}

inline void Place(const std::wstring& version, const std::wstring& destination) {
    ASSERT_TRUE(CopyFileW(Fixture(version).c_str(), destination.c_str(), FALSE))
        << test::WideToUtf8(destination) << " error " << GetLastError();
}

inline void MakeFolder(const std::wstring& path) {
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        << test::WideToUtf8(path);
}

inline bool Is64BitSystem() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

inline std::wstring WindowsFolder() {
    wchar_t path[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(path, MAX_PATH);
    return std::wstring(path, length);
}

// The test's own switch to the native file system, independent of the code under test.
class NativeFileSystem {
public:
    NativeFileSystem() { disabled_ = Wow64DisableWow64FsRedirection(&old_) != FALSE; }
    ~NativeFileSystem() {
        if (disabled_) Wow64RevertWow64FsRedirection(old_);
    }
    NativeFileSystem(const NativeFileSystem&) = delete;
    NativeFileSystem& operator=(const NativeFileSystem&) = delete;

private:
    void* old_ = nullptr;
    bool disabled_ = false;
};

// A name no other test or process uses.
inline std::wstring UniqueName(const std::wstring& stem) {
    return stem + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           test::Utf8ToWide(testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace versioned

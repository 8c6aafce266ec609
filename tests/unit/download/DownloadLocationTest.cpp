#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <cstdint>

#include "download/DownloadLocation.h"
#include "download/IsAlreadyDownloaded.h"
#include "support/TestSupport.h"

TEST(DownloadLocation, FileNameFromUrl) {
    const struct {
        const wchar_t* url;
        const wchar_t* name;
    } cases[] = {
        {L"https://example.com/files/setup.exe", L"setup.exe"},
        {L"https://example.com/get.php?id=7&file=setup.exe", L"id=7&file=setup.exe"},
        {L"https://example.com/download", L"example.com"},  // the host's dot is the last one
        {L"https://example.com/setup.exe?lang=en", L"setup.exe"},
        // The second address is cut off; what is left names no file, so the host does.
        {L"https://a.example.com/go?u=ftp://b/x.zip", L"a.example.com"},
        {L"setup.exe", L"setup.exe"},  // no separator within the first 40 characters
        {L"", L""},
        // More than 40 characters without a separator: the 41 characters that end the name.
        {L"http://h/aaaaaaaaaabbbbbbbbbbccccccccccddddddddddeeeee.exe",
         L"aabbbbbbbbbbccccccccccddddddddddeeeee.exe"},
        // User information is never part of a name: it would put the password on disk.
        {L"http://deploy:S3cretPw@host/latest", L"latest"},
        {L"http://deploy:S3cretPw@host", L"host"},
        {L"https://deploy:p@ss.word@files.example.com/get", L"files.example.com"},
        {L"ftp://user:secret@host/pub/setup.exe", L"setup.exe"},
        {L"http://host/dir/", L""},  // nothing names a file: the transfer refuses it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.url));
        EXPECT_EQ(FileNameFromUrl(c.url), c.name);
    }
}

// The path a file address is used from: a share's credentials stay out of it (and so out of
// "Launching file:").
TEST(DownloadLocation, FileUrlPathsCarryNoCredentials) {
    const struct {
        const wchar_t* url;
        const wchar_t* path;
    } cases[] = {
        {L"file://deploy:S3cretPw@server/share/setup.exe", L"\\\\server\\share\\setup.exe"},
        {L"file://server/share/setup.exe", L"\\\\server\\share\\setup.exe"},
        {L"file:///C:/dir/setup.exe", L"C:\\dir\\setup.exe"},
        {L"file:///C:/dir/a@b.exe", L"C:\\dir\\a@b.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.url));
        EXPECT_EQ(FileUrlPath(c.url), c.path);
    }
}

TEST(DownloadLocation, LocalPathForUsesFolderAndItsFileName) {
    const struct {
        const wchar_t* downloadFolder;
        const wchar_t* folder;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Temp\\P\\", L"tools?setup.exe", L"C:\\Temp\\P\\tools\\setup.exe"},
        {L"C:\\Temp\\P\\", L"tools", L"C:\\Temp\\P\\tools\\runtime.msi"},
        {L"C:\\Temp\\P\\", L"", L"C:\\Temp\\P\\runtime.msi"},
        {L"C:\\Temp\\P", L"", L"C:\\Temp\\P\\runtime.msi"},
        {L"C:\\Temp\\P\\", L"?other.msi", L"C:\\Temp\\P\\other.msi"},
        {L"C:\\Temp\\P\\", L"a\\b\\", L"C:\\Temp\\P\\a\\b\\runtime.msi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.folder));
        EXPECT_EQ(LocalPathFor(c.downloadFolder, L"https://example.com/pub/runtime.msi", c.folder), c.expected);
    }
}

TEST(DownloadLocation, IsAlreadyDownloadedChecksPresenceAndSize) {
    test::TempFolder folder{L"dl"};
    test::WriteBytes(folder / L"setup.exe", std::string(1234, 'x'));
    const std::wstring url = L"https://example.com/setup.exe";
    constexpr std::int64_t kHuge = 4294967296LL + 1000;  // whose low 32 bits say 1000
    {
        // Holes only: no blocks are spent on it.
        HANDLE file = CreateFileW((folder / L"huge.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD returned = 0;
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = kHuge;
        EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }
    const std::wstring huge = L"https://example.com/huge.exe";
    const struct {
        const char* name;
        std::wstring url;
        std::int64_t size;
        bool expected;
    } cases[] = {
        {"past 4 GiB, right size", huge, kHuge, true},
        {"past 4 GiB, its low 32 bits", huge, 1000, false},
        {"right size", url, 1234, true},
        {"other size", url, 1000, false},
        {"any size", url, 0, true},
        {"missing file", L"https://example.com/other.exe", 0, false},
        {"file URL is used in place", L"FILE://\\\\nowhere\\share\\x.exe", 5, true},
        {"file URL with three slashes", L"file:///C:/nowhere/x.exe", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAlreadyDownloaded(folder.path(), c.url, c.size, L""), c.expected);
    }
}

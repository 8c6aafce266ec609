// The Windows path of the file a "file" URL names: text only, so it runs natively too.
#include <gtest/gtest.h>

#include "download/UrlParts.h"

// Whatever the host and path hold, the file a "file" URL names is a Windows path (found by the
// URL fuzz target: a host with a "/" in it came through as it was).
TEST(UrlParts, AFileSourcePathNeverKeepsAForwardSlash) {
    const struct {
        const wchar_t* host;
        const wchar_t* path;
        const wchar_t* local;
    } cases[] = {
        {L"server", L"/share/x.exe", L"\\\\server\\share\\x.exe"},
        {L"?/C/dir", L"/r/x.exe", L"\\\\?\\C\\dir\\r\\x.exe"},
        {L"", L"/C:/dir/x.exe", L"C:\\dir\\x.exe"},
        {L"localhost", L"/share/x.exe", L"\\share\\x.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        UrlParts parts;
        parts.host = c.host;
        parts.path = c.path;
        EXPECT_EQ(FileSourcePath(parts), c.local);
    }
}

// What may be logged or shown of an address, and the shortcut file that opens a site.
#include <gtest/gtest.h>

#include "download/LaunchSite.h"
#include "download/MaskUrlPassword.h"
#include "support/TestSupport.h"

TEST(MaskUrlPasswordTest, OnlyThePasswordOfTheUserInformationIsHidden) {
    const struct {
        const wchar_t* url;
        const wchar_t* shown;
    } cases[] = {
        {L"http://user:secret@host/setup.exe", L"http://user:***@host/setup.exe"},
        {L"ftp://user:secret@host:21/a?b#c", L"ftp://user:***@host:21/a?b#c"},
        {L"https://user:se@cr:et@host", L"https://user:***@host"},  // an unencoded "@" in the password
        {L"http://user:secret@host?q=a:b@c", L"http://user:***@host?q=a:b@c"},
        {L"http://user@host:8080/a", L"http://user@host:8080/a"},  // no password, a port
        {L"http://user:@host/a", L"http://user:@host/a"},          // an empty password
        {L"http://host:8080/path@x:y", L"http://host:8080/path@x:y"},  // "@" only in the path
        {L"http://host/a", L"http://host/a"},
        {L"user:secret@host", L"user:secret@host"},  // no scheme: not an address with user information
        {L"", L""},
        {L"http://", L"http://"},
        {L"http://:pw@host", L"http://:***@host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.url));
        EXPECT_EQ(MaskUrlPassword(c.url), c.shown);
    }
}

TEST(InternetShortcutTextTest, TheAddressIsWrittenInTheAnsiCodePageOnOneLine) {
    EXPECT_EQ(InternetShortcutText(L"http://127.0.0.1/page"), "[InternetShortcut]\r\nURL=http://127.0.0.1/page\r\n");
    EXPECT_EQ(InternetShortcutText(L""), "[InternetShortcut]\r\nURL=\r\n");
    // Code page 1252 here: é exists in it, the Greek letter does not and becomes "?".
    EXPECT_EQ(InternetShortcutText(L"http://h/caf\u00e9/\u03a9"), "[InternetShortcut]\r\nURL=http://h/caf\xe9/?\r\n");
    // A value expanded into the address cannot add lines of its own to the shortcut.
    EXPECT_EQ(InternetShortcutText(L"http://h/a\r\nIconFile=\\\\server\\share\\i.ico"),
              "[InternetShortcut]\r\nURL=http://h/a\r\n");
    EXPECT_EQ(InternetShortcutText(L"http://h/b\nX=1"), "[InternetShortcut]\r\nURL=http://h/b\r\n");
}

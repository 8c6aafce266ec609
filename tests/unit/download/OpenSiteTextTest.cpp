// The shortcut file that opens a site.
#include <gtest/gtest.h>

#include "download/LaunchSite.h"
#include "support/TestSupport.h"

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

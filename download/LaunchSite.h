#pragma once
#include <string>

#include "platform/core/WString.h"

// Opens a web page in the user's default browser: writes an internet shortcut to it in the
// temporary folder and hands that to the shell. Reports nothing; the file is left in place.
void LaunchSite(const WString& url);

// The shortcut's content in the thread's ANSI code page (characters it lacks become its
// default character). The address ends at its first line break, so that a value expanded
// into it cannot add lines of its own to the shortcut.
std::string InternetShortcutText(const WString& url);

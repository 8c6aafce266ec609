#pragma once
#include <windows.h>

// A message box owned by a window noted earlier (the foreground window). That window may have
// gone by the time the box is shown (an installer's or a browser's window, say); the box then
// fails at once, and the question would count as unanswered although nobody saw it. It
// is asked once more without an owner instead.
int ShowOwnedMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

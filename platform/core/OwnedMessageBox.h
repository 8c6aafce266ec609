#pragma once
#include <windows.h>

// A message box owned by a window noted earlier. That window may have gone by the time the box
// is shown; the box then fails at once, and the question would count as unanswered although
// nobody saw it. It is asked once more without an owner instead.
int ShowOwnedMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// A prompt of the chainer: owned by its own window (PromptOwner), else by none, and brought to
// the front, so that it is seen even when another program's window was in front.
int ShowPrompt(const wchar_t* text, const wchar_t* caption, UINT type);

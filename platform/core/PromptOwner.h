#pragma once
#include <windows.h>

// The chainer's own window that its prompts belong to: the progress dialog while it is up,
// else the status window, else none. Never the foreground window, which may be another
// program's (an installer's or a browser's) and would be disabled while the prompt is up.
// The windows note themselves from their own thread; any thread may ask.
enum class PromptOwnerKind { StatusWindow, ProgressDialog };
void NotePromptOwner(PromptOwnerKind kind, HWND window);
// Forgets the window if it is still the one noted for its kind.
void ForgetPromptOwner(PromptOwnerKind kind, HWND window);
HWND PromptOwner();

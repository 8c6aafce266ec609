#include "platform/core/OwnedMessageBox.h"

#include "platform/core/PromptOwner.h"

int ShowOwnedMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    const int answer = ::MessageBoxW(owner, text, caption, type);
    // Wine answers 0 or -1 for an owner that has gone, depending on whose window it was.
    if (answer > 0 || owner == nullptr || ::IsWindow(owner)) return answer;
    return ::MessageBoxW(nullptr, text, caption, type);
}

int ShowPrompt(const wchar_t* text, const wchar_t* caption, UINT type) {
    return ShowOwnedMessageBox(PromptOwner(), text, caption, type | MB_SETFOREGROUND);
}

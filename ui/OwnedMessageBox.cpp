#include "ui/OwnedMessageBox.h"

int ShowOwnedMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    const int answer = ::MessageBoxW(owner, text, caption, type);
    // Wine answers 0 or -1 for an owner that has gone, depending on whose window it was.
    if (answer > 0 || owner == nullptr || ::IsWindow(owner)) return answer;
    return ::MessageBoxW(nullptr, text, caption, type);
}

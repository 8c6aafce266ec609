#include "platform/core/StringResources.h"

#include <windows.h>

WString LoadResourceString(unsigned id) {
    // Window titles and prompts are far shorter than this.
    wchar_t buffer[1300];
    int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, buffer, 1300);
    return length > 0 ? WString(buffer, static_cast<size_t>(length)) : WString();
}

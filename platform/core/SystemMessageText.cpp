/*
 * Asks Windows for a code's message and copies it into a string.
 */
#include "platform/core/SystemMessageText.h"

#include <windows.h>

#include "platform/core/DecimalText.h"
#include "platform/core/UniqueHandle.h"

WString SystemMessageText(uint32_t code) {
    LocalMemoryHandle buffer;
    // With ALLOCATE_BUFFER the call stores a pointer, so it gets the slot's address;
    // IGNORE_INSERTS keeps marks such as %1, as no arguments are passed.
    DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(buffer.put()), 0, nullptr);
    if (length == 0 || !buffer) return DecimalText(static_cast<int32_t>(code));
    return WString(static_cast<const wchar_t*>(buffer.get()), length);
}

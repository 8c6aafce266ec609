#include "sys/FileOperations.h"

#include <windows.h>

WString GetTempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return WString();
    WString folder(buffer, length);
    if (folder.back() != L'\\') folder += L'\\';
    return folder;
}

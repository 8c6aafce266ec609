#pragma once
#include <windows.h>

#include "platform/core/WString.h"

// String types give their text without trailing NULs (not expanded; a multi-string keeps
// the NULs between its strings); REG_DWORD gives its unsigned decimal; other types fail.
bool ReadRegistryValueText(HKEY key, const WString& valueName, WString& text);

// The data of a value read as UTF-16 text; an odd last byte is left out.
WString TextOfBytes(const BYTE* data, DWORD bytes);

#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// The system's text for a Windows error or HRESULT, in the user's language and as Windows
// gives it (with its line break); the code as a signed decimal when there is none, which is
// what WinINet codes and the download codes 0xE00000xx give.
WString SystemMessageText(uint32_t code);

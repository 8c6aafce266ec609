#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// The number at the start of a configuration value: leading blanks (U+0020 only), an optional
// "-", then an optional "+", then decimal digits up to the first other character. Overflow
// wraps around in 32 bits; text without digits gives 0.
std::int32_t ParseInteger(const WString& text);
// The same, 64 bits wide (sizes of files of 4 GiB and more).
std::int64_t ParseInteger64(const WString& text);

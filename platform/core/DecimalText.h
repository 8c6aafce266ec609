#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// Decimal digits of a number. The standard library's to_wstring goes through the C
// runtime's wide printf, which alone costs the executable about 70 KB.
WString DecimalText(std::int64_t value);
WString UnsignedDecimalText(std::uint64_t value);

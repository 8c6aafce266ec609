#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// Appends "0x" and eight lowercase hexadecimal digits, as codes and addresses are shown in crash
// reports. Hand-made for the same reason as DecimalText: no printf family in the program.
void AppendHex(WString& text, std::uint32_t value);

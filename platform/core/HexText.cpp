/*
 * Goes from the top four bits down, keeping leading zeros: 0x0000001f.
 */
#include "platform/core/HexText.h"

void AppendHex(WString& text, std::uint32_t value) {
    text += L"0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += L"0123456789abcdef"[(value >> shift) & 0xF];
}

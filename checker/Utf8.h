#pragma once
#include <string>

#include "platform/core/WString.h"

// UTF-8 of a text whose code units are UTF-16 (Windows) or whole code points (elsewhere);
// a surrogate pair becomes one character, a lone surrogate U+FFFD.
std::string ToUtf8(const WString& text);

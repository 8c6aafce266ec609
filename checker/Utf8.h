#pragma once
#include <string>

#include "platform/core/WString.h"

// UTF-8 of a text whose code units are UTF-16 (Windows) or whole code points (elsewhere);
// a surrogate pair becomes one character, a lone surrogate U+FFFD.
std::string ToUtf8(const WString& text);

// bytes with every byte that does not belong to a well-formed UTF-8 sequence (overlong forms,
// surrogates and code points above U+10FFFF included) replaced by U+FFFD: file names from the
// command line are bytes, and a JSON reader may refuse anything else.
std::string ValidUtf8(const std::string& bytes);

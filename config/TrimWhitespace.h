#pragma once
#include "platform/core/WString.h"

// The text without leading and trailing white space: tab, LF, vertical tab, form feed, CR,
// space, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000 (the
// wide-character spaces of the Windows C runtime; no-break spaces among them).
WString TrimWhitespace(const WString& text);

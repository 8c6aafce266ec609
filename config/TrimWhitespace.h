#pragma once
#include "platform/core/WString.h"

// The text without leading and trailing white space as the C library classifies wide
// characters (space, tab, CR, LF, vertical tab, form feed and the rest of that class).
WString TrimWhitespace(const WString& text);

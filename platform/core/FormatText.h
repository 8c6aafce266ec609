#pragma once
#include "platform/core/WString.h"

// A text resource used as a format with one string argument ("Installing %s"): the first
// "%s" takes the argument, "%%" stands for "%". Other conversions are kept as written.
WString FormatWithString(const WString& format, const WString& argument);

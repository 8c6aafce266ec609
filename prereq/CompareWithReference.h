#pragma once
#include "platform/core/WString.h"

// refContent is an operator letter followed by the reference text:
//   C contains, D differs, E ends with, M equals, S starts with, X does not contain,
//   G / L greater / less as decimal numbers (digits only; an empty text is 0).
// An empty refContent or an unknown letter is never true. Comparisons are exact and
// case-sensitive; the NULs that separate the strings of a multi-string value are
// ordinary characters here.
bool CompareWithReference(const WString& value, const WString& refContent);

#pragma once
#include <cstdint>

// The name of a SearchType value; null for a value the chainer has no search for (such a
// search counts as a success).
const wchar_t* SearchTypeName(std::int32_t type);

// The types whose verdict is a version range test over what they collected.
bool UsesVersionRange(std::int32_t type);

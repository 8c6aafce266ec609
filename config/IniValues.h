#pragma once
#include <cstdint>

#include "config/IniDocument.h"

// What the loaders share: each reads one key of a section into a field and leaves the
// field's default alone when the key is missing.
void ReadText(const IniSection& section, const WString& key, WString& field);
void ReadInteger(const IniSection& section, const WString& key, std::int32_t& field);

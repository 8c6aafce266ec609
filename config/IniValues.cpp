/*
 * Turns a successful key look-up into an assignment; an empty value still replaces the field.
 */
#include "config/IniValues.h"

#include "config/ParseInteger.h"

void ReadText(const IniSection& section, const WString& key, WString& field) {
    if (const IniPair* pair = section.FindKey(key)) field = pair->value;
}

// A value without digits stores 0, whatever default the field had.
void ReadInteger(const IniSection& section, const WString& key, std::int32_t& field) {
    if (const IniPair* pair = section.FindKey(key)) field = ParseInteger(pair->value);
}

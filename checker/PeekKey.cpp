/*
 * Scans linearly and returns a pointer to the first match, or null; the pointers depend on the
 * document staying alive and unchanged.
 */
#include "checker/PeekKey.h"

const IniSection* PeekSection(const IniDocument& document, const WString& name) {
    for (const IniSection& section : document.sections())
        if (section.name == name) return &section;
    return nullptr;
}

const IniPair* PeekKey(const IniSection& section, const WString& key) {
    for (const IniPair& pair : section.pairs)
        if (pair.key == key) return &pair;
    return nullptr;
}

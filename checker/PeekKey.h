#pragma once
#include "config/IniDocument.h"

// Lookups that, unlike the document's own, leave the read marks alone: the checker asks
// about keys that the chainer may never have looked at.
const IniSection* PeekSection(const IniDocument& document, const WString& name);
const IniPair* PeekKey(const IniSection& section, const WString& key);

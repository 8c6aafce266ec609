#pragma once
#include <vector>

#include "platform/core/WString.h"

// The sections and keys the chainer reads, by kind of section. The loaders themselves decide
// what is read (the INI reader marks every pair a lookup returns); these tables only name the
// keys to suggest for a misspelling and to list in the reference.
enum class SectionKind { General, Chainer, Index, Prerequisite, Unknown };

SectionKind KindOfSection(const WString& name);

// App followed by a number from 1 written without leading zeros; 0 when the name is not one.
int PrerequisiteNumber(const WString& name, const WString& prefix = L"App");

const std::vector<WString>& KnownSectionNames();
const std::vector<WString>& KnownKeys(SectionKind kind);
// The numbered search keys of a prerequisite section, without their number.
const std::vector<WString>& SearchKeyStems();

// A key of the kind's tables spelt this way: the key, or a numbered search key with the number.
bool IsKnownKey(SectionKind kind, const WString& key);
// For a numbered search key, its stem and number; false for other keys.
bool SplitSearchKey(const WString& key, WString& stem, int& number);

// The known key (or section name) closest to an unknown one when it looks like a misspelling:
// the same letters in other case, or one or two typing slips (a transposed pair counts as one).
// Empty when nothing is close.
WString NearestKnownKey(SectionKind kind, const WString& key);
WString NearestKnownSection(const WString& name);

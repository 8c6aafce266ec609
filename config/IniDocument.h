#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/WString.h"

struct IniPair {
    WString key;
    WString value;
    std::size_t line = 0;       // 1-based, counting CR LF line ends as the parser does
    mutable bool read = false;  // a lookup has returned it; lets a checker show what was never read
};

struct IniSection {
    WString name;
    std::vector<IniPair> pairs;
    std::size_t line = 0;  // of the header
    mutable bool read = false;

    // The first pair whose key matches exactly (case-sensitive); null when there is none.
    // Later duplicates are kept but never seen.
    const IniPair* FindKey(const WString& key) const;

    // Positions of the pairs ordered by key, then by position, so that a look-up in a long
    // section (the list of prerequisites) is a binary search that still finds the first
    // match. Built by the parser; a section without it is searched pair by pair.
    std::vector<std::uint32_t> keyOrder;
};

// The configuration file's text as ordered sections of ordered pairs. There are no comments,
// quotes, escapes or continuation lines, and nothing in the text is an error: lines that do not
// fit are skipped.
class IniDocument {
public:
    // Replaces any earlier content. Lines end only at CR LF.
    void Parse(const WString& text);

    // The first section whose name matches exactly (case-sensitive); null when there is none.
    const IniSection* FindSection(const WString& name) const;

    const std::vector<IniSection>& sections() const { return sections_; }

private:
    std::vector<IniSection> sections_;
    std::vector<std::uint32_t> nameOrder_;  // as IniSection::keyOrder, for the section names
};

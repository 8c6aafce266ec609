#pragma once
#include <vector>

#include "platform/core/WString.h"

// What each letter of an Options value means to the chainer. Letters are case-sensitive and
// count wherever they stand; every other character is ignored.
struct OptionLetter {
    wchar_t letter;
    const wchar_t* meaning;
};

const std::vector<OptionLetter>& PrerequisiteOptionLetters();
const std::vector<OptionLetter>& GeneralOptionLetters();

// The meanings of the letters a value holds, in table order, each once.
std::vector<OptionLetter> LettersIn(const WString& options, const std::vector<OptionLetter>& table);
// The characters of a value that no entry of the table gives a meaning, each once, in text order.
WString MeaninglessLetters(const WString& options, const std::vector<OptionLetter>& table);

/*
 * Explains the letters of Options values with two fixed tables, one for prerequisites and one for
 * the general options. LettersIn walks the table and MeaninglessLetters walks the text, which
 * decides the order of their results; together they account for each character of a value.
 */
#include "checker/OptionLetters.h"

namespace {

const std::vector<OptionLetter> kPrerequisiteLetters = {
    {L'i', L"searches are not run: always counts as missing"},
    {L'm', L"mandatory: a failure stops the phase, the final check requires it"},
    {L'x', L"searches see the 64-bit registry view and the native file system"},
    {L'c', L"not installed on ARM64 machines"},
    {L'd', L"installed only on ARM64 machines"},
    {L'r', L"restart Windows after its installer returned 0"},
    {L'R', L"with r: restart only when it is found afterwards"},
};

const std::vector<OptionLetter> kGeneralLetters = {
    {L'q', L"silent: no window; NoUiCommandLine unless b is set too"},
    {L'b', L"basic UI: BasicUiCommandLine, even with q; a progress dialog unless q is set too"},
};

bool InTable(wchar_t c, const std::vector<OptionLetter>& table) {
    for (const OptionLetter& entry : table)
        if (entry.letter == c) return true;
    return false;
}

}  // namespace

const std::vector<OptionLetter>& PrerequisiteOptionLetters() { return kPrerequisiteLetters; }
const std::vector<OptionLetter>& GeneralOptionLetters() { return kGeneralLetters; }

std::vector<OptionLetter> LettersIn(const WString& options, const std::vector<OptionLetter>& table) {
    std::vector<OptionLetter> found;
    // Looping over the table gives the fixed order and drops repeats: "bqq" yields q, then b.
    for (const OptionLetter& entry : table)
        if (options.find(entry.letter) != WString::npos) found.push_back(entry);
    return found;
}

WString MeaninglessLetters(const WString& options, const std::vector<OptionLetter>& table) {
    WString odd;
    // odd is both the result and the record of what was seen. For prerequisite options "i z,z" it
    // ends up as a space, z and a comma; spaces and separators count as meaningless too.
    for (wchar_t c : options)
        if (!InTable(c, table) && odd.find(c) == WString::npos) odd += c;
    return odd;
}

/*
 * Turns the text of a prerequisite's return code settings into a list of rules and says what an
 * exit code means under them. ParseReturnCodes cuts the text into items, has ParseCode and
 * ParseMeaning read the two halves, and keeps an item only when both succeed and its code is new.
 * MeaningOf later searches that list and falls back to DefaultMeaning, so an empty list is valid.
 * One table of names serves both reading and writing, which keeps what MeaningName returns
 * readable by the parser.
 */
#include "config/ReturnCodes.h"

#include <optional>

#include "platform/core/AsciiText.h"

namespace {

constexpr std::uint64_t kLargestCode = 0xFFFFFFFFu;

struct NamedMeaning {
    const wchar_t* name;
    ReturnCodeMeaning meaning;
};
constexpr NamedMeaning kMeanings[] = {
    {L"success", ReturnCodeMeaning::Success},
    {L"reboot", ReturnCodeMeaning::Reboot},
    {L"rebooting", ReturnCodeMeaning::Rebooting},
    {L"failure", ReturnCodeMeaning::Failure},
};

WString WithoutBlanks(const WString& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsSpaceOrTab(text[first])) ++first;
    while (last > first && IsSpaceOrTab(text[last - 1])) --last;
    return text.substr(first, last - first);
}

int DigitValue(wchar_t c, int base) {
    int value = -1;
    if (c >= L'0' && c <= L'9') value = c - L'0';
    else if (c >= L'a' && c <= L'f') value = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F') value = c - L'A' + 10;
    // In base 10 a letter such as "a" has the value 10 and is refused here, so one function serves
    // both bases.
    return value < base ? value : -1;
}

// Digits only, no sign: a code outside 32 bits is refused rather than wrapped onto another.
std::optional<std::uint32_t> ParseCode(const WString& text) {
    int base = 10;
    std::size_t start = 0;
    // A bare "0x" has only two characters, stays decimal and fails at the "x".
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        start = 2;
    }
    if (start == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and the 64 bits cannot overflow, however long the text is. "4294967296" is refused at
        // its last digit.
        if (value > kLargestCode) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<ReturnCodeMeaning> ParseMeaning(const WString& text) {
    for (const NamedMeaning& named : kMeanings)
        if (text == named.name) return named.meaning;
    return std::nullopt;
}

bool Listed(const ReturnCodeRules& rules, std::uint32_t code) {
    for (const ReturnCodeRule& rule : rules)
        if (rule.code == code) return true;
    return false;
}

}  // namespace

ReturnCodeRules ParseReturnCodes(const WString& text, std::vector<ReturnCodeProblem>* problems) {
    ReturnCodeRules rules;
    auto report = [problems](ReturnCodeProblem::Kind kind, const WString& item) {
        if (problems) problems->push_back(ReturnCodeProblem{kind, item});
    };
    // A final ";" gives one more round with start equal to the size; its item is empty and is
    // skipped, and the next start ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(L';', start);
        if (end == WString::npos) end = text.size();
        const WString item = WithoutBlanks(text.substr(start, end - start));
        start = end + 1;
        if (item.empty()) continue;
        const std::size_t equals = item.find(L'=');
        const std::optional<std::uint32_t> code =
            equals == WString::npos ? std::nullopt : ParseCode(WithoutBlanks(item.substr(0, equals)));
        if (!code) {
            report(ReturnCodeProblem::Kind::Malformed, item);
            continue;
        }
        const std::optional<ReturnCodeMeaning> meaning = ParseMeaning(WithoutBlanks(item.substr(equals + 1)));
        if (!meaning) {
            // Codes are compared as numbers, not as text: after "3010=reboot", an item
            // "0xBC2=success" is a duplicate.
            report(ReturnCodeProblem::Kind::UnknownMeaning, item);
        } else if (Listed(rules, *code)) {
            report(ReturnCodeProblem::Kind::Duplicate, item);
        } else {
            rules.push_back(ReturnCodeRule{*code, *meaning});
        }
    }
    return rules;
}

ReturnCodeMeaning DefaultMeaning(std::uint32_t code) {
    return code == 0 ? ReturnCodeMeaning::Success : ReturnCodeMeaning::Failure;
}

ReturnCodeMeaning MeaningOf(const ReturnCodeRules& rules, std::uint32_t code) {
    for (const ReturnCodeRule& rule : rules)
        if (rule.code == code) return rule.meaning;
    return DefaultMeaning(code);
}

const wchar_t* MeaningName(ReturnCodeMeaning meaning) {
    for (const NamedMeaning& named : kMeanings)
        if (named.meaning == meaning) return named.name;
    return L"failure";
}

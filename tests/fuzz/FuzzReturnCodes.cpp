// The ReturnCodes text of a prerequisite: every item is either a rule or a problem, a code
// has at most one rule, and a rule is what the look-up answers for its code.
#include <cstddef>

#include "config/ReturnCodes.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString text = input.Rest();
    std::vector<ReturnCodeProblem> problems;
    const ReturnCodeRules rules = ParseReturnCodes(text, &problems);

    std::size_t separators = 0;
    for (wchar_t c : text) separators += c == L';';
    FUZZ_CHECK(rules.size() + problems.size() <= separators + 1);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        FUZZ_CHECK(MeaningOf(rules, rules[i].code) == rules[i].meaning);
        for (std::size_t j = i + 1; j < rules.size(); ++j) FUZZ_CHECK(rules[i].code != rules[j].code);
    }
    for (const ReturnCodeProblem& problem : problems) {
        FUZZ_CHECK(!problem.item.empty());
        FUZZ_CHECK(problem.item.find(L';') == WString::npos);
    }
    FUZZ_CHECK(ParseReturnCodes(text).size() == rules.size());
    return 0;
}

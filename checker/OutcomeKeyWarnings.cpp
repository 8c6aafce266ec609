/*
 * Warns about ReturnCodes and Timeout values that will not act as written, for the prerequisites
 * in the report. Each section is looked up in the document by a name rebuilt from the
 * prerequisite's number, and the pair found there supplies the raw value and the line. Warnings
 * follow the report's order, with ReturnCodes problems before the Timeout one.
 */
#include "checker/OutcomeKeyWarnings.h"

#include "checker/PeekKey.h"
#include "config/ReturnCodes.h"
#include "platform/core/DecimalText.h"

namespace {

struct ProblemText {
    ReturnCodeProblem::Kind kind;
    const char* code;
    const wchar_t* message;
};
// Each message starts with the closing quote, because the loop below puts the opening quote and
// the item before it. Keep one row for each kind: a kind without a row goes unreported, and two
// rows would warn twice.
constexpr ProblemText kProblemTexts[] = {
    {ReturnCodeProblem::Kind::Malformed, "return-code-format",
     L"\" is not <code>=<meaning> with a decimal code or one in hexadecimal after 0x: the chainer skips it"},
    {ReturnCodeProblem::Kind::UnknownMeaning, "return-code-meaning",
     L"\" names no meaning (success, reboot, rebooting, failure): the chainer skips it, so the code keeps its usual "
     L"meaning"},
    {ReturnCodeProblem::Kind::Duplicate, "return-code-twice",
     L"\" gives a code listed earlier: the chainer keeps the first meaning"},
};

}  // namespace

std::vector<Warning> FindOutcomeKeyWarnings(const IniDocument& document, const CheckReport& report) {
    std::vector<Warning> warnings;
    for (const ReportedPrerequisite& prereq : report.prerequisites) {
        const WString name = L"App" + DecimalText(prereq.number);
        const IniSection* section = PeekSection(document, name);
        if (section == nullptr) continue;
        if (const IniPair* pair = PeekKey(*section, L"ReturnCodes")) {
            std::vector<ReturnCodeProblem> problems;
            // Called here only for the list of problems. One value can yield several warnings, all
            // with the line of its pair.
            ParseReturnCodes(pair->value, &problems);
            for (const ReturnCodeProblem& problem : problems)
                for (const ProblemText& text : kProblemTexts)
                    if (text.kind == problem.kind)
                        warnings.push_back(
                            Warning{text.code, name, L"ReturnCodes", pair->line, L"\"" + problem.item + text.message});
        }
        const IniPair* timeout = PeekKey(*section, L"Timeout");
        if (timeout != nullptr && prereq.record.LocationKind == LocationSource::OpenSite)
            warnings.push_back(Warning{"timeout-on-site", name, L"Timeout", timeout->line,
                                       L"a site is opened, not waited for: the time limit has nothing to end"});
    }
    return warnings;
}

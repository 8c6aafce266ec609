// The meanings a prerequisite gives its installer's return codes, and the items that give none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ReturnCodes.h"

namespace {

using Kind = ReturnCodeProblem::Kind;
using M = ReturnCodeMeaning;

std::string Show(const ReturnCodeRules& rules) {
    std::string text;
    for (const ReturnCodeRule& rule : rules) {
        text += (text.empty() ? "" : " ") + std::to_string(rule.code) + "=";
        for (const wchar_t* c = MeaningName(rule.meaning); *c; ++c) text += static_cast<char>(*c);
    }
    return text;
}

}  // namespace

TEST(ReturnCodes, ReadsEveryWellFormedItemAndSkipsTheRest) {
    const struct {
        const wchar_t* text;
        std::string rules;
        std::vector<Kind> problems;
    } cases[] = {
        {L"", "", {}},
        {L"3010=reboot", "3010=reboot", {}},
        {L" 3010 = reboot ;\t1641=rebooting; ", "3010=reboot 1641=rebooting", {}},
        {L"0x666=success;0XBB8=failure;0x80070005=success", "1638=success 3000=failure 2147942405=success", {}},
        {L"4294967295=success;0xFFFFFFFF=failure", "4294967295=success", {Kind::Duplicate}},
        {L";;1=success;;", "1=success", {}},
        // Out of 32 bits, signed, empty or not a number: none wraps onto another code.
        {L"4294967296=success;0x100000000=success;-1=success;+5=success", "",
         {Kind::Malformed, Kind::Malformed, Kind::Malformed, Kind::Malformed}},
        {L"=success;0x=success;12a=success;3010;3010 reboot", "",
         {Kind::Malformed, Kind::Malformed, Kind::Malformed, Kind::Malformed, Kind::Malformed}},
        // Meanings are exact lower-case words; the first item of a code holds.
        {L"3010=Reboot;3010=restart;3010=;3010=reboot;3010=success", "3010=reboot",
         {Kind::UnknownMeaning, Kind::UnknownMeaning, Kind::UnknownMeaning, Kind::Duplicate}},
        {L"3010=reboot=now", "", {Kind::UnknownMeaning}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        std::vector<ReturnCodeProblem> problems;
        EXPECT_EQ(Show(ParseReturnCodes(c.text, &problems)), c.rules);
        std::vector<Kind> kinds;
        for (const ReturnCodeProblem& problem : problems) kinds.push_back(problem.kind);
        EXPECT_EQ(kinds, c.problems);
        EXPECT_EQ(Show(ParseReturnCodes(c.text)), c.rules);
    }
}

TEST(ReturnCodes, AProblemNamesTheItemAsWritten) {
    std::vector<ReturnCodeProblem> problems;
    ParseReturnCodes(L"1=success ;  12 a = x  ;", &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].item, L"12 a = x");
}

TEST(ReturnCodes, AListedCodeTakesItsMeaningAndEveryOtherKeepsItsOwn) {
    const ReturnCodeRules rules = ParseReturnCodes(L"3010=reboot;1641=rebooting;5100=success;0=failure");
    const struct {
        std::uint32_t code;
        M withRules;
        M without;
    } cases[] = {
        {0, M::Failure, M::Success},     {3010, M::Reboot, M::Failure}, {1641, M::Rebooting, M::Failure},
        {5100, M::Success, M::Failure},  {1, M::Failure, M::Failure},   {0xC0000005u, M::Failure, M::Failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MeaningOf(rules, c.code), c.withRules);
        EXPECT_EQ(MeaningOf({}, c.code), c.without);
        EXPECT_EQ(DefaultMeaning(c.code), c.without);
    }
}

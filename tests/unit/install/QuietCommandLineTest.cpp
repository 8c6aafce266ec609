#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "install/QuietCommandLine.h"
#include "support/TestSupport.h"

namespace {

// The rule the product's scan stands in for.
bool MatchesQuietPattern(const std::wstring& text) {
    static const std::wregex pattern(L" ?(-|/)+q", std::regex_constants::ECMAScript);
    return std::regex_search(text, pattern);
}

}  // namespace

TEST(QuietCommandLine, RecognisesQuietSwitches) {
    const struct {
        const wchar_t* commandLine;
        bool quiet;
    } cases[] = {
        {L"/q", true},
        {L"/qn", true},
        {L"/quiet", true},
        {L"-q", true},
        {L"--quiet", true},
        {L"/-q", true},
        {L"/norestart /qb!", true},
        {L"PROP=1 /qn REBOOT=ReallySuppress", true},
        {L"x-q", true},  // anywhere in the text, not only at a word start
        {L"/Q", false},
        {L"/QN", false},
        {L"/passive", false},
        {L"q", false},
        {L"", false},
        {L"/ q", false},  // the blank may come only before the switch characters
        {L"\\q", false},
        {L"/norestart", false},
        {L"-", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.commandLine));
        EXPECT_EQ(IsQuietCommandLine(c.commandLine), c.quiet);
        EXPECT_EQ(MatchesQuietPattern(c.commandLine), c.quiet);  // the table itself follows the rule
    }
}

TEST(QuietCommandLine, AgreesWithTheRegularExpressionOnGeneratedText) {
    // Texts over the characters that matter and a few that only look as if they might.
    const std::wstring alphabet = L" -/qQx\t\\";
    std::uint32_t state = 12345;  // fixed seed: the same texts on every run
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int quietCount = 0;
    for (int i = 0; i < 4000; ++i) {
        std::wstring text(next() % 9, L' ');
        for (wchar_t& c : text) c = alphabet[next() % alphabet.size()];
        SCOPED_TRACE(test::WideToUtf8(text));
        const bool expected = MatchesQuietPattern(text);
        ASSERT_EQ(IsQuietCommandLine(text), expected);
        quietCount += expected ? 1 : 0;
    }
    // Both answers must have been exercised for the agreement to mean anything.
    EXPECT_GT(quietCount, 100);
    EXPECT_LT(quietCount, 3900);
}

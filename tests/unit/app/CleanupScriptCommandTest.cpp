// The clean-up script's command line. Hostile names must stay literal text: read back as
// PowerShell reads single-quoted strings, the command must give the same paths and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "app/CleanupScriptCommand.h"
#include "tests/support/CleanupCommandReader.h"

// Builds the PowerShell arguments for the clean-up script and checks them both as exact text and
// by reading them back. Paths become single-quoted strings joined by commas, with quotes inside
// them doubled; U+2019 is doubled too, because PowerShell accepts it as a single quote. Text that
// could not stand inside the surrounding double quotes makes the builder return false.
TEST(CleanupScriptCommand, TheListIsSingleQuotedWithQuotesDoubled) {
    EXPECT_EQ(QuotedPathList({L"C:\\a b", L"C:\\it's", L"C:\\x\x2019y"}),
              L"'C:\\a b','C:\\it''s','C:\\x\x2019\x2019y'");
    EXPECT_EQ(QuotedPathList({L"C:\\one"}), L"'C:\\one'");
}

// The call operator & is needed because PowerShell would otherwise treat the quoted script path as
// a plain string and not run it.
TEST(CleanupScriptCommand, TheArgumentsFollowTheFixedForm) {
    WString arguments;
    ASSERT_TRUE(
        CleanupScriptArguments(L"C:\\Temp\\VD_1A.ps1", {L"C:\\pkg\\clean.ps1", L"C:\\pkg\\setup.exe"}, 10, arguments));
    EXPECT_EQ(arguments,
              L"-NoProfile -NonInteractive -NoLogo -ExecutionPolicy RemoteSigned -Command \"& 'C:\\Temp\\VD_1A.ps1' "
              L"-paths 'C:\\pkg\\clean.ps1','C:\\pkg\\setup.exe' -retry_count 10\"");
}

TEST(CleanupScriptCommand, HostileNamesStayLiteralPaths) {
    // The names try subexpressions, command separators, backticks, typographic single quotes and a
    // copy of the list's own ',' pattern. Trailing backslashes are harmless here because a single
    // quote follows them, not the closing double quote.
    const std::vector<WString> hostile = {
        L"C:\\pkg\\it's.ps1",
        L"C:\\pkg\\$(Remove-Item C:\\ -Recurse).txt",
        L"C:\\pkg\\a;b & c | d.txt",
        L"C:\\pkg\\back`tick`'.txt",
        L"C:\\pkg\\with  spaces \\ and tail\\",
        L"C:\\pkg\\\x00FCnic\x00F6de \x65E5\x672C \x2018left\x2019 \x201Alow\x201B",
        L"C:\\pkg\\'',''",
        L"C:\\pkg\\\x201C\x201D\x201E.txt",  // typographic double quotes are plain text in here
        L"C:\\pkg\\trailing\\\\",
    };
    const WString script = L"C:\\Users\\O'Brien; x\\Temp\\VD_2B.ps1";
    WString arguments;
    ASSERT_TRUE(CleanupScriptArguments(script, hostile, 10, arguments));
    test::CleanupCommand parsed;
    ASSERT_TRUE(test::ReadCleanupCommand(arguments, parsed)) << std::string(arguments.begin(), arguments.end());
    EXPECT_EQ(parsed.script, script);
    EXPECT_EQ(parsed.paths, hostile);
    // An exact remainder shows that no part of a name spilled out of its quotes.
    EXPECT_EQ(parsed.rest, L" -retry_count 10");
}

TEST(CleanupScriptCommand, PathsThatWouldEndTheQuotedCommandStopIt) {
    const WString good = L"C:\\pkg\\setup.exe";
    // One bad path refuses the whole command, even behind a good one; it is not skipped.
    for (const WString& bad : {WString(L"C:\\pkg\\a\"; calc; \".txt"), WString(L"C:\\pkg\\line\nbreak"),
                               WString(L"C:\\pkg\\tab\there")}) {
        WString arguments;
        EXPECT_FALSE(CleanupScriptArguments(L"C:\\Temp\\VD_1.ps1", {good, bad}, 10, arguments));
        EXPECT_FALSE(CleanupScriptArguments(bad, {good}, 10, arguments));
        // Both refused calls must leave the output empty, with no half-built command in it.
        EXPECT_EQ(arguments, L"");
    }
}

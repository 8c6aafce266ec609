// The clean-up script's command line. Hostile names must stay literal text: a parser of
// PowerShell's single-quoted strings reads the command back and must find the same paths
// and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "app/CleanupScriptCommand.h"

namespace {

bool IsSingleQuote(wchar_t c) { return c == L'\'' || (c >= 0x2018 && c <= 0x201B); }

// Reads one single-quoted string at `at` as PowerShell does: a quote character ends it
// unless the next one is a quote character too. False when there is none.
bool ReadQuoted(const WString& text, size_t& at, WString& value) {
    if (at >= text.size() || !IsSingleQuote(text[at])) return false;
    value.clear();
    for (++at; at < text.size(); ++at) {
        if (!IsSingleQuote(text[at])) {
            value += text[at];
        } else if (at + 1 < text.size() && IsSingleQuote(text[at + 1])) {
            value += text[++at];
        } else {
            ++at;
            return true;
        }
    }
    return false;
}

struct ParsedCommand {
    WString script;
    std::vector<WString> paths;
    WString rest;  // whatever follows the list
};

// The command inside -Command "...": & '<script>' -paths '<a>','<b>' <rest>
::testing::AssertionResult Parse(const WString& arguments, ParsedCommand& parsed) {
    const WString head = L"-NoProfile -NonInteractive -NoLogo -ExecutionPolicy RemoteSigned -Command \"";
    if (arguments.compare(0, head.size(), head) != 0 || arguments.back() != L'"')
        return ::testing::AssertionFailure() << "unexpected frame";
    const WString command = arguments.substr(head.size(), arguments.size() - head.size() - 1);
    if (command.find(L'"') != WString::npos) return ::testing::AssertionFailure() << "a double quote inside";
    size_t at = 2;
    if (command.compare(0, 2, L"& ") != 0 || !ReadQuoted(command, at, parsed.script))
        return ::testing::AssertionFailure() << "no quoted script";
    if (command.compare(at, 8, L" -paths ") != 0) return ::testing::AssertionFailure() << "no -paths";
    at += 8;
    for (;;) {
        WString path;
        if (!ReadQuoted(command, at, path)) return ::testing::AssertionFailure() << "a path not quoted";
        parsed.paths.push_back(path);
        if (at < command.size() && command[at] == L',') {
            ++at;
            continue;
        }
        break;
    }
    parsed.rest = command.substr(at);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(CleanupScriptCommand, TheListIsSingleQuotedWithQuotesDoubled) {
    EXPECT_EQ(QuotedPathList({L"C:\\a b", L"C:\\it's", L"C:\\x\x2019y"}),
              L"'C:\\a b','C:\\it''s','C:\\x\x2019\x2019y'");
    EXPECT_EQ(QuotedPathList({L"C:\\one"}), L"'C:\\one'");
}

TEST(CleanupScriptCommand, TheArgumentsFollowTheFixedForm) {
    std::optional<WString> arguments =
        CleanupScriptArguments(L"C:\\Temp\\VD_1A.ps1", {L"C:\\pkg\\clean.ps1", L"C:\\pkg\\setup.exe"}, 10);
    ASSERT_TRUE(arguments.has_value());
    EXPECT_EQ(*arguments,
              L"-NoProfile -NonInteractive -NoLogo -ExecutionPolicy RemoteSigned -Command \"& 'C:\\Temp\\VD_1A.ps1' "
              L"-paths 'C:\\pkg\\clean.ps1','C:\\pkg\\setup.exe' -retry_count 10\"");
}

TEST(CleanupScriptCommand, HostileNamesStayLiteralPaths) {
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
    std::optional<WString> arguments = CleanupScriptArguments(script, hostile, 10);
    ASSERT_TRUE(arguments.has_value());
    ParsedCommand parsed;
    ASSERT_TRUE(Parse(*arguments, parsed)) << std::string(arguments->begin(), arguments->end());
    EXPECT_EQ(parsed.script, script);
    EXPECT_EQ(parsed.paths, hostile);
    EXPECT_EQ(parsed.rest, L" -retry_count 10");
}

TEST(CleanupScriptCommand, PathsThatWouldEndTheQuotedCommandStopIt) {
    const WString good = L"C:\\pkg\\setup.exe";
    for (const WString& bad : {WString(L"C:\\pkg\\a\"; calc; \".txt"), WString(L"C:\\pkg\\line\nbreak"),
                               WString(L"C:\\pkg\\tab\there")}) {
        EXPECT_FALSE(CleanupScriptArguments(L"C:\\Temp\\VD_1.ps1", {good, bad}, 10).has_value());
        EXPECT_FALSE(CleanupScriptArguments(bad, {good}, 10).has_value());
    }
}

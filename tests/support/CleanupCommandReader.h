#pragma once
// Reads the clean-up script's PowerShell arguments back the way PowerShell parses its
// single-quoted strings, so that a test sees which paths the script would really receive.
// Pure text work: used by the native tests as well as under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

struct CleanupCommand {
    std::wstring script;
    std::vector<std::wstring> paths;
    std::wstring rest;  // whatever follows the list
};

// PowerShell ends a single-quoted string at the typographic quotes too.
inline bool IsPowerShellSingleQuote(wchar_t c) { return c == L'\'' || (c >= 0x2018 && c <= 0x201B); }

// One single-quoted string at `at`: a quote character ends it unless another one follows.
inline bool ReadSingleQuoted(const std::wstring& text, size_t& at, std::wstring& value) {
    if (at >= text.size() || !IsPowerShellSingleQuote(text[at])) return false;
    value.clear();
    for (++at; at < text.size(); ++at) {
        if (!IsPowerShellSingleQuote(text[at])) {
            value += text[at];
        } else if (at + 1 < text.size() && IsPowerShellSingleQuote(text[at + 1])) {
            value += text[++at];
        } else {
            ++at;
            return true;
        }
    }
    return false;
}

// -NoProfile ... -Command "& '<script>' -paths '<a>','<b>' <rest>"
inline ::testing::AssertionResult ReadCleanupCommand(const std::wstring& arguments, CleanupCommand& parsed) {
    const std::wstring head = L"-NoProfile -NonInteractive -NoLogo -ExecutionPolicy RemoteSigned -Command \"";
    if (arguments.compare(0, head.size(), head) != 0 || arguments.size() <= head.size() || arguments.back() != L'"')
        return ::testing::AssertionFailure() << "unexpected frame";
    const std::wstring command = arguments.substr(head.size(), arguments.size() - head.size() - 1);
    if (command.find(L'"') != std::wstring::npos) return ::testing::AssertionFailure() << "a double quote inside";
    size_t at = 2;
    if (command.compare(0, 2, L"& ") != 0 || !ReadSingleQuoted(command, at, parsed.script))
        return ::testing::AssertionFailure() << "no quoted script";
    if (command.compare(at, 8, L" -paths ") != 0) return ::testing::AssertionFailure() << "no -paths";
    at += 8;
    for (;;) {
        std::wstring path;
        if (!ReadSingleQuoted(command, at, path)) return ::testing::AssertionFailure() << "a path not quoted";
        parsed.paths.push_back(path);
        if (at >= command.size() || command[at] != L',') break;
        ++at;
    }
    parsed.rest = command.substr(at);
    return ::testing::AssertionSuccess();
}

}  // namespace test

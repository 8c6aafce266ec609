#include "app/CleanupScriptCommand.h"

#include "platform/core/DecimalText.h"

namespace {

bool IsPowerShellSingleQuote(wchar_t c) { return c == L'\'' || (c >= 0x2018 && c <= 0x201B); }

// The command line parser of powershell.exe ends the quoted command at a double quote;
// control characters have no place in a path.
bool IsSafeOnCommandLine(const WString& path) {
    for (wchar_t c : path)
        if (c == L'"' || c < 0x20) return false;
    return true;
}

WString SingleQuoted(const WString& path) {
    WString quoted = L"'";
    for (wchar_t c : path) {
        if (IsPowerShellSingleQuote(c)) quoted += c;
        quoted += c;
    }
    return quoted + L"'";
}

}  // namespace

WString QuotedPathList(const std::vector<WString>& paths) {
    WString list;
    for (const WString& path : paths) {
        if (!list.empty()) list += L',';
        list += SingleQuoted(path);
    }
    return list;
}

std::optional<WString> CleanupScriptArguments(const WString& script, const std::vector<WString>& paths,
                                              int retryCount) {
    if (!IsSafeOnCommandLine(script)) return std::nullopt;
    for (const WString& path : paths)
        if (!IsSafeOnCommandLine(path)) return std::nullopt;
    WString command = L"& " + SingleQuoted(script) + L" -paths " + QuotedPathList(paths) + L" -retry_count " +
                      DecimalText(retryCount);
    return L"-NoProfile -NonInteractive -NoLogo -ExecutionPolicy RemoteSigned -Command \"" + command + L"\"";
}

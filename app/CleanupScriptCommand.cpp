/*
 * Builds the argument text for the clean-up script under two layers of quoting: double quotes
 * around the whole command, and single quotes around each path inside it. Paths that would break
 * the outer layer are refused, while quotes that matter to the inner layer are doubled.
 */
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

void AppendSingleQuoted(WString& text, const WString& path) {
    text += L'\'';
    for (wchar_t c : path) {
        // The character is doubled as itself, so a typographic quote is followed by the same
        // typographic quote.
        if (IsPowerShellSingleQuote(c)) text += c;
        text += c;
    }
    text += L'\'';
}

}  // namespace

WString QuotedPathList(const std::vector<WString>& paths) {
    WString list;
    for (const WString& path : paths) {
        if (!list.empty()) list += L',';
        AppendSingleQuoted(list, path);
    }
    return list;
}

bool CleanupScriptArguments(const WString& script, const std::vector<WString>& paths, int retryCount,
                            WString& arguments) {
    // Script and paths are all checked before arguments is assigned, so a refusal leaves the
    // caller's string as it was.
    if (!IsSafeOnCommandLine(script)) return false;
    for (const WString& path : paths)
        if (!IsSafeOnCommandLine(path)) return false;
    arguments = L"-NoProfile -NonInteractive -NoLogo -ExecutionPolicy RemoteSigned -Command \"& ";
    AppendSingleQuoted(arguments, script);
    arguments += L" -paths ";
    arguments += QuotedPathList(paths);
    arguments += L" -retry_count ";
    arguments += DecimalText(retryCount);
    // Closes the double quote opened after -Command.
    arguments += L'"';
    return true;
}

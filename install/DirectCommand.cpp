#include "install/DirectCommand.h"

#include <string_view>

#include "prereq/ExpandText.h"
#include "sys/Path.h"

namespace {

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualsIgnoringAsciiCase(std::wstring_view text, std::wstring_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (AsciiLower(text[i]) != lowerCase[i]) return false;
    return true;
}

bool IsWindowsInstallerPackage(const WString& setupPath) {
    const WString fileName = FileNameOf(NormalizePath(setupPath));
    const size_t dot = fileName.rfind(L'.');
    return dot != WString::npos && EqualsIgnoringAsciiCase(std::wstring_view(fileName).substr(dot), L".msi");
}

}  // namespace

DirectCommand BuildDirectCommand(const WString& setupPath, const WString& commandLine) {
    WString arguments = ExpandText(commandLine, false);
    if (!arguments.empty() && arguments.front() != L' ') arguments.insert(arguments.begin(), L' ');

    DirectCommand command;
    if (IsWindowsInstallerPackage(setupPath)) {
        command.application = ExpandText(L"[SystemFolder]msiexec.exe", false);
        // msiexec takes the package as an ordinary path; "\\?\UNC\server\..." must become
        // "\\server\..." rather than lose only its first four characters.
        command.commandLine = L" /i \"" + FromExtendedPath(setupPath) + L"\"" + arguments;
    } else {
        command.application = setupPath;
        command.commandLine = L"\"" + setupPath + L"\" " + arguments;
    }
    return command;
}

#include "install/DirectCommand.h"

#include "sys/Path.h"

namespace {

bool IsWindowsInstallerPackage(const WString& setupPath) {
    return HasExtension(NormalizePath(setupPath), L"msi");
}

}  // namespace

DirectCommand BuildDirectCommand(const WString& setupPath, const WString& commandLine, TextExpansion expand) {
    WString arguments = expand(commandLine);
    if (!arguments.empty() && arguments.front() != L' ') arguments.insert(arguments.begin(), L' ');

    DirectCommand command;
    if (IsWindowsInstallerPackage(setupPath)) {
        command.application = expand(L"[SystemFolder]msiexec.exe");
        // msiexec takes the package as an ordinary path; "\\?\UNC\server\..." must become
        // "\\server\..." rather than lose only its first four characters.
        command.commandLine = L" /i \"" + FromExtendedPath(setupPath) + L"\"" + arguments;
    } else {
        command.application = setupPath;
        command.commandLine = L"\"" + setupPath + L"\" " + arguments;
    }
    return command;
}

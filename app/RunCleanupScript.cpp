#include "app/RunCleanupScript.h"

#include <windows.h>
#include <shlobj.h>

#include "app/CleanupScriptCommand.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"
#include "sys/ProcessExecution.h"

WString SystemPowerShellPath() {
    wchar_t system[MAX_PATH];
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_SYSTEM, nullptr, SHGFP_TYPE_CURRENT, system))) return WString();
    WString path = WString(system) + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return WString();
    return path;
}

void RunCleanupScript(const CleanupSettings& settings) {
    if (settings.scriptRunPaths.empty()) return;
    // Looked for before the copy is made: a copy nothing can run would stay behind in the
    // temporary folder.
    const WString powerShell = SystemPowerShellPath();
    if (powerShell.empty()) return;
    const WString copy = MakeTempScriptPath();
    if (copy.empty()) return;
    WString arguments;
    if (!CleanupScriptArguments(copy, settings.scriptRunPaths, settings.retryCount, arguments)) return;
    // Fails when the name was taken meanwhile: nobody else's file is overwritten.
    if (!::CopyFileW(ToExtendedPath(settings.cleanupScript).c_str(), ToExtendedPath(copy).c_str(), TRUE)) return;
    ShellLaunch(powerShell, arguments, FolderOf(settings.cleanupScript), settings.elevateScript);
}

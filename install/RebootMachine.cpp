#include "install/RebootMachine.h"

#include <windows.h>

#include "platform/core/OwnedMessageBox.h"
#include "platform/core/StringResources.h"
#include "platform/core/UniqueHandle.h"
#include "res/resource.h"

namespace {

// Asked with No as the default: Enter pressed by someone busy elsewhere must not end their
// programs. A prompt that was shown and put away without Yes is a No: under Wine, Esc or
// closing the box answers IDCANCEL, and Enter with no button focused IDOK. 0 or -1 means the
// prompt could not be shown: no answer either way.
bool AgreedToRestart(bool& refused) {
    WString text = LoadResourceString(IDS_REBOOT_PROMPT);
    WString caption = LoadResourceString(IDS_CONFIRMATION);
    const int answer = ShowPrompt(text.c_str(), caption.c_str(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    if (answer > 0 && answer != IDYES) refused = true;
    return answer == IDYES;
}

bool EnableShutdownPrivilege(HANDLE token) {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return false;
    ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    // The call succeeds even when the account lacks the privilege; only the last error tells.
    return ::GetLastError() == ERROR_SUCCESS;
}

}  // namespace

bool RebootMachine(bool silent, bool& refused) {
    // A prompt that could not be shown (no desktop) is no consent to a restart: the restart
    // stays required and is not carried out.
    if (!silent && !AgreedToRestart(refused)) return false;
    KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) return false;
    if (!EnableShutdownPrivilege(token.get())) return false;
    // Someone said Yes: programs that answer may still ask to save their work, only hung ones
    // are ended. Nobody is there in a silent run to answer them.
    const UINT how = silent ? EWX_FORCE : EWX_FORCEIFHUNG;
    return ::ExitWindowsEx(EWX_REBOOT | how, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION |
                                                 SHTDN_REASON_FLAG_PLANNED) != FALSE;
}

#include "install/RebootMachine.h"

#include <windows.h>

#include "platform/core/OwnedMessageBox.h"
#include "platform/core/StringResources.h"
#include "platform/core/UniqueHandle.h"
#include "res/resource.h"

bool RebootMachine(bool silent, bool& refused) {
    if (!silent) {
        WString text = LoadResourceString(IDS_REBOOT_PROMPT);
        WString caption = LoadResourceString(IDS_CONFIRMATION);
        const int answer =
            ShowPrompt(text.c_str(), caption.c_str(), MB_YESNO | MB_ICONINFORMATION);
        if (answer == IDNO) {
            refused = true;
            return false;
        }
        // A prompt that could not be shown (no desktop) is no consent to a forced restart: the
        // restart stays required and is not carried out.
        if (answer != IDYES) return false;
    }
    KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return false;
    ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    // The call succeeds even when the account lacks the privilege; only the last error tells.
    if (::GetLastError() != ERROR_SUCCESS) return false;
    return ::ExitWindowsEx(EWX_REBOOT | EWX_FORCE, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION |
                                                       SHTDN_REASON_FLAG_PLANNED) != FALSE;
}

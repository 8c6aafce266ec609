#include "install/RunItem.h"

#include "app/InstallSession.h"
#include "install/PrerequisiteLauncher.h"
#include "install/RebootMachine.h"
#include "platform/core/HResultException.h"
#include "platform/diagnostics/Logger.h"

std::int32_t RebootModeFor(const WString& options) {
    if (options.find(L'r') == WString::npos) return 0;
    return options.find(L'R') == WString::npos ? 1 : 2;
}

RunItemResult RunItem(PrerequisiteLauncher& launcher, std::size_t index, bool silent) {
    if (index >= launcher.items().size()) ThrowHResult(hresult::Bounds);
    if (!launcher.Launch(index)) return RunItemResult::Failed;
    const LaunchItem& item = launcher.items()[index];
    if (item.outcome == ReturnCodeMeaning::Rebooting) {
        // The installer is restarting Windows itself: nothing more runs, the results must survive
        // the restart, and the chainer asks for no restart of its own.
        launcher.rebootRequired = true;
        launcher.installSession().rebootInProgress = true;
        return RunItemResult::Rebooting;
    }
    if (item.outcome == ReturnCodeMeaning::Reboot) launcher.rebootRequired = true;
    bool restart = item.rebootMode == 1 ||
                   (item.rebootMode == 2 &&
                    launcher.installSession().IsPrerequisiteFound(static_cast<std::size_t>(item.prerequisiteIndex)));
    if (!restart) return RunItemResult::Continue;
    if (LoggingEnabled) Logger::WriteLine(L"Rebooting machine...");
    launcher.rebootRequired = true;
    // Whether Windows accepted the request changes nothing here: the installation stops.
    RebootMachine(silent, launcher.rebootRefused);
    return RunItemResult::Rebooting;
}

#include "app/ChainerDriver.h"

#include <windows.h>

#include "app/InstallSession.h"
#include "app/InterbootContext.h"
#include "config/ChainerConfig.h"
#include "install/ProcessExecution.h"
#include "platform/core/Logger.h"
#include "platform/core/UniqueHandle.h"
#include "prereq/PrerequisiteEvaluation.h"

namespace {

bool AnythingToInstall(const ChainerConfig& config) {
    for (const Prerequisite& prereq : config.Prerequisites)
        if (MustBeInstalled(prereq.State)) return true;
    return false;
}

DWORD WINAPI EvaluationThread(void* parameter) {
    InitialSelection(*static_cast<ChainerConfig*>(parameter));
    return 0;
}

// Outside silent mode the evaluation runs on a worker thread while this thread keeps its
// windows alive; the worker alone touches the prerequisite list until it ends.
void EvaluatePrerequisites(ChainerConfig& config) {
    if (config.IsSilent()) {
        InitialSelection(config);
        return;
    }
    KernelHandle worker(::CreateThread(nullptr, 0, EvaluationThread, &config, 0, nullptr));
    if (!worker) {
        InitialSelection(config);
        return;
    }
    WaitWithMessagePump(worker.get());
    ::WaitForSingleObject(worker.get(), INFINITE);
}

const wchar_t* TrueFalse(bool value) { return value ? L"true" : L"false"; }

// The installation in silent mode: every phase on this thread without a sink, then, unless a
// restart is pending, the final re-evaluation and check. 0, or 1 when the check fails.
int InstallSilently(InstallSession& session) {
    if (LoggingEnabled) Logger::WriteLine(L"Starting installing prerequisites in silent mode.");
    session.RunDownloadPhase(nullptr);
    session.RunInstallPhase(nullptr);
    if (session.RebootRequired()) return 0;
    session.RunFinalReevaluation();
    return session.FinalCheck() ? 0 : 1;
}

}  // namespace

int RunChainerDriver(ChainerConfig& config, PackageExtractor& extractor) {
    InterbootContext interboot;
    int result = 0;
    if (!config.Prerequisites.empty()) {
        EvaluatePrerequisites(config);
        if (!AnythingToInstall(config)) {
            if (LoggingEnabled) Logger::WriteLine(L"No prerequisite must be installed.");
        } else {
            InstallSession session(config, extractor, interboot);
            if (config.IsSilent()) result = InstallSilently(session);
            if (LoggingEnabled) {
                Logger::WriteLine(WString(L"After running prerequisites we have:") + L"  Reboot was required=" +
                                  TrueFalse(session.RebootRequired()));
                if (session.RebootRequired()) {
                    Logger::WriteLine(WString(L"  Reboot was refused=") + TrueFalse(session.RebootRefused()));
                    if (!session.RebootRefused())
                        Logger::WriteLine(WString(L"  Reboot in Progress=") + TrueFalse(session.rebootInProgress));
                }
            }
            // The results recorded so far must survive the restart.
            if ((session.RebootRequired() && !session.RebootRefused()) || session.rebootInProgress) {
                result = -1;
                interboot.SetDeleteAtEnd(false);
            }
        }
    }
    if (interboot.deleteAtEnd()) interboot.DeleteKey();
    return result;
}

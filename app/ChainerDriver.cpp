#include "app/ChainerDriver.h"

#include <windows.h>

#include "app/InstallSession.h"
#include "app/RunResultFile.h"
#include "config/ChainerConfig.h"
#include "install/InterbootContext.h"
#include "platform/core/UniqueHandle.h"
#include "platform/diagnostics/Logger.h"
#include "prereq/PrerequisiteEvaluation.h"
#include "res/resource.h"
#include "sys/ProcessExecution.h"
#include "ui/ProgressDialog.h"
#include "ui/StatusWindow.h"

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
void EvaluatePrerequisites(ChainerConfig& config, StatusWindow& statusWindow) {
    if (config.IsSilent()) {
        InitialSelection(config);
        return;
    }
    statusWindow.ShowText(IDS_SEARCHING, false);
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
int InstallSilently(InstallSession& session, const wchar_t*& decidedBy) {
    if (LoggingEnabled) Logger::WriteLine(L"Starting installing prerequisites in silent mode.");
    session.RunDownloadPhase(nullptr);
    session.RunOpenSitesPhase(nullptr);
    session.RunInstallPhase(nullptr);
    if (session.RebootRequired()) return 0;
    decidedBy = L"final-check";
    session.RunFinalReevaluation();
    return session.FinalCheck() ? 0 : 1;
}

// The installation behind the progress dialog, whose worker runs the phases: 0, or 1 when the
// final check failed. A cancel while the work runs counts as 0.
int InstallWithProgressDialog(InstallSession& session, StatusWindow& statusWindow, const wchar_t*& decidedBy) {
    if (LoggingEnabled) Logger::WriteLine(L"Starting installing prerequisites in basic UI mode.");
    ProgressDialog dialog(session, statusWindow.Title());
    const ProgressDialogResult answer = dialog.Run();
    dialog.WaitForWorker();
    dialog.ReleaseTaskbar();
    // Without a window (no desktop to show it on) nothing was installed: the final check
    // tells whether that leaves a mandatory prerequisite missing, rather than claiming success.
    decidedBy = L"final-check";
    if (answer == ProgressDialogResult::NotShown) return session.FinalCheck() ? 0 : 1;
    // Closed after the phases stopped at a failure: what is missing decides, as in a silent
    // run; a pending restart skips the check there too. A cancel of running work counts as 0.
    if (dialog.closedAfterTheWorkStopped()) {
        if (session.RebootRequired()) {
            decidedBy = L"restart";
            return 0;
        }
        session.RunFinalReevaluation();
        return session.FinalCheck() ? 0 : 1;
    }
    // The worker's own final check ended the dialog: passed, it decided as in a silent run.
    if (answer == ProgressDialogResult::CheckPassed) return 0;
    const bool checkFailed = answer == ProgressDialogResult::CheckFailed;
    decidedBy = checkFailed ? L"dialog" : L"cancel";
    return checkFailed ? 1 : 0;
}

}  // namespace

int RunChainerDriver(ChainerConfig& config, PackageExtractor& extractor, StatusWindow& statusWindow,
                     RunResultFile* resultFile) {
    InterbootContext interboot;
    interboot.ClaimEarlierResults(config);
    int result = 0;
    const wchar_t* decidedBy = L"no-prerequisites";
    if (!config.Prerequisites.empty()) {
        EvaluatePrerequisites(config, statusWindow);
        if (resultFile) resultFile->FirstEvaluation(config);
        decidedBy = L"nothing-to-install";
        if (!AnythingToInstall(config)) {
            if (LoggingEnabled) Logger::WriteLine(L"No prerequisite must be installed.");
        } else {
            statusWindow.Close();
            InstallSession session(config, extractor, interboot);
            if (resultFile) {
                session.recorder = &resultFile->recorder();
                resultFile->Actions(session);
            }
            decidedBy = L"restart";
            if (config.IsSilent())
                result = InstallSilently(session, decidedBy);
            else if (config.IsBasicUi())
                result = InstallWithProgressDialog(session, statusWindow, decidedBy);
            else
                decidedBy = L"evaluate-only";
            if (resultFile) resultFile->Reboot(session.RebootRequired(), session.RebootRefused(), session.rebootInProgress);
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
                decidedBy = L"restart";
                interboot.SetDeleteAtEnd(false);
            }
        }
    }
    if (interboot.deleteAtEnd()) interboot.RemoveOwnResults();
    if (resultFile) resultFile->recorder().decidedBy = decidedBy;
    return result;
}

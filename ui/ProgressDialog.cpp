#include "ui/ProgressDialog.h"

#include <utility>

#include "app/InstallSession.h"
#include "platform/core/ComApartment.h"
#include "platform/core/PromptOwner.h"
#include "platform/core/StringResources.h"
#include "res/resource.h"
#include "sys/ProcessExecution.h"
#include "ui/CentreWindow.h"
#include "ui/ProgressWorker.h"
#include "ui/WindowBinding.h"

ProgressDialog::ProgressDialog(InstallSession& session, const WString& title)
    : session_(session), title_(title), sink_(session, taskbar_, cancelled_) {}

ProgressDialog::ProgressDialog(InstallSession& session, const WString& title, ComPtr<ITaskbarList3> taskbar)
    : session_(session), title_(title), taskbar_(std::move(taskbar)), sink_(session, taskbar_, cancelled_) {}

ProgressDialog::~ProgressDialog() { WaitForWorker(); }

ProgressDialogResult ProgressDialog::Run() {
    PendingWindowBinding binding(this);
    return static_cast<ProgressDialogResult>(::DialogBoxParamW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROGRESS), ::GetActiveWindow(), DialogProc, 0));
}

void ProgressDialog::WaitForWorker() {
    if (!worker_) return;
    WaitWithMessagePump(worker_.get());
    ::WaitForSingleObject(worker_.get(), INFINITE);
    worker_.reset();
}

DWORD WINAPI ProgressDialog::WorkerThread(void* parameter) {
    ProgressDialog& dialog = *static_cast<ProgressDialog*>(parameter);
    ComApartment apartment;
    dialog.sink_.PlanRun(PlannedSteps(dialog.session_));
    RunPhasesWithSink(dialog.session_, dialog.sink_);
    dialog.phasesEnded_.store(true);
    return 0;
}

void ProgressDialog::OnInitDialog(HWND window) {
    window_ = window;
    icons_.ApplyTo(window);
    CentreWindow(window);
    ::SetWindowTextW(window, title_.c_str());
    ::SetDlgItemTextW(window, IDC_PROGRESS_TEXT, LoadResourceString(IDS_PREPARING).c_str());
    taskbar_.Attach(window);
    sink_.AttachWindow(window);
    NotePromptOwner(PromptOwnerKind::ProgressDialog, window);
    // Without a worker nothing reports; the dialog then waits for Cancel like after a failure.
    worker_.reset(::CreateThread(nullptr, 0, WorkerThread, this, 0, nullptr));
}

// The dialog goes at once; the worker stops at its next IsCancelRequested and the caller
// waits for it.
void ProgressDialog::OnCancel(HWND window) {
    // A completed run ends the dialog itself; phases that ended without it stopped at a failure,
    // and a failure on show has stopped them or is about to.
    closedAfterTheWorkStopped_ = phasesEnded_.load() || sink_.showingError();
    cancelled_.store(true);
    ::EndDialog(window, static_cast<INT_PTR>(ProgressDialogResult::Cancelled));
}

// FALSE: the end of the session was called off, and Windows goes on running.
void ProgressDialog::OnEndSession(WPARAM ending) {
    if (ending) session_.rebootInProgress = true;
}

void ProgressDialog::OnDestroy(HWND window) { ForgetPromptOwner(PromptOwnerKind::ProgressDialog, window); }

INT_PTR CALLBACK ProgressDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ProgressDialog* self = BoundObjectAs<ProgressDialog>(window);
    if (!self) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            self->OnInitDialog(window);
            // Handled: no default focus.
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) != IDCANCEL) return FALSE;
            self->OnCancel(window);
            return TRUE;
        case WM_ENDSESSION:
            self->OnEndSession(wParam);
            return TRUE;
        case WM_DESTROY:
            self->OnDestroy(window);
            return FALSE;
        case kTaskbarCallMessage:
            self->taskbar_.RunForwarded(wParam, lParam);
            return TRUE;
        case kEndProgressDialogMessage:
            // The worker asks; the dialog's own thread ends it, as EndDialog expects.
            ::EndDialog(window, static_cast<INT_PTR>(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

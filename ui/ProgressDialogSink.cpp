#include "ui/ProgressDialogSink.h"

#include <commctrl.h>

#include "app/InstallSession.h"
#include "install/InstallPhase.h"
#include "res/resource.h"
#include "ui/TaskbarProgress.h"

namespace {

constexpr std::int32_t kAllPhasesDone = 0;
// The bar's range is a 16-bit count; the taskbar takes the full total.
constexpr std::int32_t kBarRangeMask = 0xFFFF;
// Long enough to be seen as a blink of the red bar.
constexpr DWORD kErrorBlinkMs = 200;

}  // namespace

ProgressDialogSink::ProgressDialogSink(InstallSession& session, TaskbarProgress& taskbar,
                                       const std::atomic<bool>& cancelled)
    : session_(session), taskbar_(taskbar), cancelled_(cancelled) {}

HWND ProgressDialogSink::Bar() const { return ::GetDlgItem(dialog_, IDC_PROGRESS_BAR); }

void ProgressDialogSink::SetScale(std::int64_t total) {
    total_ = total;
    ::SendMessageW(Bar(), PBM_SETRANGE32, 0, static_cast<LPARAM>(total & kBarRangeMask));
}

void ProgressDialogSink::CompleteOpenStep() {
    if (!stepOpen_) return;
    stepOpen_ = false;
    ++steps_;
}

void ProgressDialogSink::ShowSteps() {
    ::SendMessageW(Bar(), PBM_SETPOS, static_cast<WPARAM>(steps_), 0);
    taskbar_.SetValue(static_cast<std::uint64_t>(steps_), static_cast<std::uint64_t>(total_));
}

void ProgressDialogSink::PlanRun(std::int64_t steps) {
    steps_ = 0;
    stepOpen_ = false;
    SetScale(steps);
    ::SendMessageW(Bar(), PBM_SETPOS, 0, 0);
}

void ProgressDialogSink::SetStepCount(std::int32_t count, std::uint32_t) {
    CompleteOpenStep();
    if (steps_ + static_cast<std::int64_t>(count) > total_) SetScale(steps_ + static_cast<std::int64_t>(count));
    ::SendMessageW(Bar(), PBM_SETPOS, static_cast<WPARAM>(steps_), 0);
}

void ProgressDialogSink::OnTransferStart(std::int32_t, std::uint64_t totalSize, const wchar_t*) {
    rate_.Start(totalSize, ::GetTickCount64());
    ::SetDlgItemTextW(dialog_, IDC_TRANSFER_TEXT, rate_.Text().c_str());
}

void ProgressDialogSink::OnProgress(std::uint64_t bytesSinceLastReport) {
    if (rate_.Add(bytesSinceLastReport, ::GetTickCount64()))
        ::SetDlgItemTextW(dialog_, IDC_TRANSFER_TEXT, rate_.Text().c_str());
}

void ProgressDialogSink::OnDone(std::int32_t kind, std::uint32_t) {
    ::SetDlgItemTextW(dialog_, IDC_TRANSFER_TEXT, L"");
    if (kind != kAllPhasesDone) return;
    // The work is done: the bar is full, even where a planned step was not needed (a present
    // file that passed its check).
    stepOpen_ = false;
    steps_ = static_cast<std::int32_t>(total_);
    ::SendMessageW(Bar(), PBM_SETPOS, static_cast<WPARAM>(total_ & kBarRangeMask), 0);
    taskbar_.Clear();
    session_.RunFinalReevaluation();
    const ProgressDialogResult result =
        session_.FinalCheck() ? ProgressDialogResult::CheckPassed : ProgressDialogResult::CheckFailed;
    ::PostMessageW(dialog_, kEndProgressDialogMessage, static_cast<WPARAM>(result), 0);
}

std::int32_t ProgressDialogSink::OnError(const wchar_t* text, std::uint32_t code, std::uint32_t) {
    // Only the failures that end the work; the others (a retried transfer, say) let it go on.
    if (code == kMandatoryInstallFailed || code == kRebootStopsInstallation) showingError_.store(true);
    if (text) ::SetDlgItemTextW(dialog_, IDC_PROGRESS_TEXT, text);
    HWND bar = Bar();
    ::SendMessageW(bar, PBM_SETSTATE, PBST_ERROR, 0);
    ::ShowWindow(bar, SW_HIDE);
    ::Sleep(kErrorBlinkMs);
    ::ShowWindow(bar, SW_SHOW);
    taskbar_.SetError();
    return static_cast<std::int32_t>(code);
}

void ProgressDialogSink::SetStatusText(const WString& text, StatusTextKind kind, std::uint32_t) {
    if (kind != StatusTextKind::Step) return;
    showingError_.store(false);
    ::SetDlgItemTextW(dialog_, IDC_PROGRESS_TEXT, text.c_str());
    ::SetDlgItemTextW(dialog_, IDC_TRANSFER_TEXT, L"");
    CompleteOpenStep();
    stepOpen_ = true;
    ShowSteps();
}

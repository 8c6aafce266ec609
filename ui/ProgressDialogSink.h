#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "download/ProgressSink.h"
#include "ui/TransferRate.h"

class InstallSession;
class TaskbarProgress;

// How the progress dialog ended: the phases completed and the final check passed or failed,
// the user cancelled, or the dialog could not be created.
enum class ProgressDialogResult : INT_PTR {
    NotShown = -1,
    CheckPassed = 1,
    Cancelled = 2,
    CheckFailed = 7,
};

// Posted to the progress dialog to end it; wParam is the dialog's result (CheckPassed or CheckFailed).
inline constexpr UINT kEndProgressDialogMessage = WM_APP + 1;

// What the phases report, shown in the progress dialog's text and bar and on the taskbar
// button. Threads: every operation runs on the worker thread that runs the phases; it reaches
// the controls with messages that the dialog's own thread handles in its modal loop. The step
// counter and the total belong to the worker thread. The cancelled flag belongs to the dialog's
// thread, which alone writes it; the worker only reads it.
class ProgressDialogSink : public ProgressSink {
public:
    ProgressDialogSink(InstallSession& session, TaskbarProgress& taskbar, const std::atomic<bool>& cancelled);

    // Set on the dialog's thread before the worker starts.
    void AttachWindow(HWND dialog) { dialog_ = dialog; }

    // The steps of the whole run (downloads, sites and installations together), before the first
    // phase: the bar then never goes back when the next phase starts.
    void PlanRun(std::int64_t steps);

    // A phase starting: the bar's scale grows only when the phase has more steps than are left.
    void SetStepCount(std::int32_t count, std::uint32_t reserved) override;
    // Kind 0, every phase done: runs the final check and ends the dialog with its result.
    void OnDone(std::int32_t kind, std::uint32_t reserved) override;
    bool IsCancelRequested() override { return cancelled_.load(); }
    // A download's bytes, speed and time left, on the line below the text: redrawn a few times a
    // second at most, and emptied when the transfer or its step ends.
    void OnTransferStart(std::int32_t kind, std::uint64_t totalSize, const wchar_t* path) override;
    void OnProgress(std::uint64_t bytesSinceLastReport) override;
    std::int32_t OnError(const wchar_t* text, std::uint32_t code, std::uint32_t context) override;
    // Only the phases' step text counts. The bar shows the steps completed: the one that
    // starts here counts once the next one starts, its phase ends or every phase is done.
    void SetStatusText(const WString& text, StatusTextKind kind, std::uint32_t reserved) override;

    // The error state shows a failure that ends the work (a mandatory prerequisite failed, a
    // restart stops the installation): set before the error's blink, so that a close while it
    // blinks counts as a close after the work stopped.
    bool showingError() const { return showingError_.load(); }

    std::int32_t stepCounter() const { return steps_; }
    std::int64_t total() const { return total_; }

private:
    HWND Bar() const;
    void SetScale(std::int64_t total);
    void CompleteOpenStep();
    void ShowSteps();

    InstallSession& session_;
    TaskbarProgress& taskbar_;
    const std::atomic<bool>& cancelled_;
    HWND dialog_ = nullptr;
    std::int32_t steps_ = 0;
    std::int64_t total_ = 0;
    bool stepOpen_ = false;
    std::atomic<bool> showingError_{false};
    TransferRate rate_;
};

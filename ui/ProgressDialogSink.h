#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "download/ProgressSink.h"

class InstallSession;
class TaskbarProgress;

// Posted to the progress dialog to end it; wParam is the dialog's result (1 or 7).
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

    void SetStepCount(std::int32_t count, std::uint32_t reserved) override;
    // Kind 0, every phase done: runs the final check and ends the dialog with 1 or 7.
    void OnDone(std::int32_t kind, std::uint32_t reserved) override;
    bool IsCancelRequested() override { return cancelled_.load(); }
    std::int32_t OnError(const wchar_t* text, std::uint32_t code, std::uint32_t context) override;
    // Only kind 9 (the phases' step text) counts.
    void SetStatusText(const WString& text, std::int32_t kind, std::uint32_t reserved) override;

    // The error state shows a failure that ends the work (a mandatory prerequisite failed, a
    // restart stops the installation): set before the error's blink, so that a close while it
    // blinks counts as a close after the work stopped.
    bool showingError() const { return showingError_.load(); }

    std::int32_t stepCounter() const { return steps_; }
    std::int64_t total() const { return total_; }

private:
    HWND Bar() const;

    InstallSession& session_;
    TaskbarProgress& taskbar_;
    const std::atomic<bool>& cancelled_;
    HWND dialog_ = nullptr;
    std::int32_t steps_ = 0;
    std::int64_t total_ = 0;
    std::atomic<bool> showingError_{false};
};

#pragma once
#include <windows.h>

#include <atomic>

#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"
#include "ui/ProgressDialogSink.h"
#include "ui/TaskbarProgress.h"
#include "ui/WindowIcons.h"

class InstallSession;

// The modal window of basic UI mode: a text, a bar and Cancel, with the taskbar button
// mirroring the bar. It runs the session's phases on a worker thread that reports through
// the dialog's sink.
//
// Threads: the dialog's window, its message handlers and the cancelled flag belong to the
// thread that calls Run. The worker thread runs the phases and calls the sink, nothing else;
// the session is touched by the worker alone until WaitForWorker has returned, except for
// rebootInProgress, which the dialog's thread may set.
class ProgressDialog {
public:
    // The default taskbar progress is the shell's; tests hand in their own.
    ProgressDialog(InstallSession& session, const WString& title);
    ProgressDialog(InstallSession& session, const WString& title, ComPtr<ITaskbarList3> taskbar);
    // Waits for the worker, so that it never outlives what it uses.
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // Shows dialog 216 modally, owned by the active window. NotShown: no worker was started.
    ProgressDialogResult Run();
    // Waits without a time limit while dispatching this thread's messages: the worker may
    // still be sending to windows of this thread (a prompt it owns, a control it updates).
    void WaitForWorker();
    // Clears the taskbar button and releases the taskbar interface.
    void ReleaseTaskbar() { taskbar_.Release(); }

    HWND window() const { return window_; }
    // The dialog was closed after the phases had ended without completing (a failure or a
    // reboot stopped them): the final check then tells the outcome, as in a silent run.
    bool closedAfterTheWorkStopped() const { return closedAfterTheWorkStopped_; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static DWORD WINAPI WorkerThread(void* parameter);
    void OnInitDialog(HWND window);
    void OnCancel(HWND window);
    void OnEndSession(WPARAM ending);
    void OnDestroy(HWND window);

    WindowIcons icons_;  // outlive the window, which borrows them
    HWND window_ = nullptr;  // owned by the modal loop, which destroys it
    InstallSession& session_;
    const WString& title_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> phasesEnded_{false};  // written by the worker once its phases returned
    bool closedAfterTheWorkStopped_ = false;
    TaskbarProgress taskbar_;
    ProgressDialogSink sink_;
    KernelHandle worker_;
};

#pragma once
#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

#include "platform/core/ComPtr.h"

// Sent to the attached window by a call from a thread other than the one that made the
// object; the window's procedure hands it to TaskbarProgress::RunForwarded.
inline constexpr UINT kTaskbarCallMessage = WM_APP + 2;

// The progress shown on the taskbar button of the dialog's top-level window, through the
// shell's taskbar list. Windows before 7 have none: the object stays empty and every call
// does nothing, as it does when the shell offers no such interface.
// Threads: the taskbar list lives in the apartment of the thread that made this object and is
// called on that thread only; a call from another thread is sent to the attached window, whose
// thread (the same one) makes it.
class TaskbarProgress {
public:
    // Creates the shell's taskbar list on Windows 7 and later.
    TaskbarProgress();
    // Uses the given taskbar list (or none).
    explicit TaskbarProgress(ComPtr<ITaskbarList3> taskbar);
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // The top-level window above this one: the parent while it is a child, else the owner.
    void Attach(HWND window);
    HWND window() const { return window_; }
    bool available() const { return static_cast<bool>(taskbar_); }

    void SetValue(std::uint64_t completed, std::uint64_t total);
    void SetError();
    // Back to a button without progress.
    void Clear();
    // Clears the button unless told not to, and lets the interface go.
    void Release();
    void set_clearOnDestroy(bool clear) { clearOnDestroy_ = clear; }

    // In the attached window's procedure, for kTaskbarCallMessage.
    void RunForwarded(WPARAM call, LPARAM arguments);

private:
    struct Call {
        std::uint64_t completed = 0;
        std::uint64_t total = 0;
        TBPFLAG state = TBPF_NOPROGRESS;
    };
    // Makes the call here, or on the object's own thread.
    void Run(WPARAM kind, const Call& call);
    void SetState(TBPFLAG state);

    DWORD ownThread_ = ::GetCurrentThreadId();
    HWND attached_ = nullptr;
    HWND window_ = nullptr;
    ComPtr<ITaskbarList3> taskbar_;
    bool clearOnDestroy_ = true;
};

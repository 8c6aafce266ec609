#pragma once
#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

#include "install/ComPtr.h"

// The progress shown on the taskbar button of the dialog's top-level window, through the
// shell's taskbar list. Windows before 7 have none: the object stays empty and every call
// does nothing, as it does when the shell offers no such interface.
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

private:
    void SetState(TBPFLAG state);

    HWND window_ = nullptr;
    ComPtr<ITaskbarList3> taskbar_;
    bool clearOnDestroy_ = true;
};

/*
 * Passes progress values and states to the shell's taskbar list. SetValue, SetError and Clear pack
 * their arguments into a Call and go through Run, which either makes the shell call or sends the
 * Call to the attached window, whose procedure returns it through RunForwarded. Attach has to come
 * first, since Run does nothing without a window.
 */
#include "ui/TaskbarProgress.h"

#include <utility>

#include "sys/WindowsVersion.h"

namespace {

constexpr WPARAM kSetValue = 1;
constexpr WPARAM kSetState = 2;

// Windows 7 is version 6.1: 6.0 fails the test, while 6.1 and 10.0 pass.
bool HasTaskbarProgress(const WindowsVersionInfo& info) {
    return info.majorVersion > 6 || (info.majorVersion == 6 && info.minorVersion >= 1);
}

ComPtr<ITaskbarList3> CreateTaskbarList() {
    ComPtr<ITaskbarList3> taskbar;
    if (!HasTaskbarProgress(WindowsVersionInfo::Current())) return taskbar;
    if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                  taskbar.putVoid())))
        return ComPtr<ITaskbarList3>();
    // The shell wants the list initialised before any other call.
    if (FAILED(taskbar->HrInit())) return ComPtr<ITaskbarList3>();
    return taskbar;
}

}  // namespace

TaskbarProgress::TaskbarProgress() : taskbar_(CreateTaskbarList()) {}

TaskbarProgress::TaskbarProgress(ComPtr<ITaskbarList3> taskbar) : taskbar_(std::move(taskbar)) {}

TaskbarProgress::~TaskbarProgress() { Release(); }

void TaskbarProgress::Attach(HWND window) {
    attached_ = window;
    // Climbs until there is no parent or owner left; window then holds the last handle that was
    // not null. For a control in a dialog owned by a frame, that is the frame.
    for (HWND above = window; above; above = (::GetWindowLongPtrW(above, GWL_STYLE) & WS_CHILD)
                                                 ? ::GetParent(above)
                                                 : ::GetWindow(above, GW_OWNER))
        window = above;
    window_ = window;
}

void TaskbarProgress::SetValue(std::uint64_t completed, std::uint64_t total) {
    Call call;
    call.completed = completed;
    call.total = total;
    Run(kSetValue, call);
}

void TaskbarProgress::SetError() { SetState(TBPF_ERROR); }

void TaskbarProgress::Clear() { SetState(TBPF_NOPROGRESS); }

void TaskbarProgress::Release() {
    // Clearing comes before the reset because Run ignores calls once taskbar_ is empty, which also
    // makes a second Release harmless.
    if (clearOnDestroy_) Clear();
    taskbar_.reset();
}

void TaskbarProgress::SetState(TBPFLAG state) {
    Call call;
    call.state = state;
    Run(kSetState, call);
}

void TaskbarProgress::Run(WPARAM kind, const Call& call) {
    if (!taskbar_ || !window_) return;
    if (::GetCurrentThreadId() != ownThread_) {
        // Sent, not posted: the call is made in order and before the caller goes on. A window
        // that has gone answers nothing, and its button has gone with it.
        ::SendMessageW(attached_, kTaskbarCallMessage, kind, reinterpret_cast<LPARAM>(&call));
        return;
    }
    if (kind == kSetValue) {
        taskbar_->SetProgressValue(window_, call.completed, call.total);
    } else {
        taskbar_->SetProgressState(window_, call.state);
    }
}

void TaskbarProgress::RunForwarded(WPARAM call, LPARAM arguments) {
    // The thread check keeps Run from sending the message again. The arguments point into the
    // sender's stack and are valid only while its SendMessageW waits.
    if (::GetCurrentThreadId() != ownThread_ || !arguments) return;
    Run(call, *reinterpret_cast<const Call*>(arguments));
}

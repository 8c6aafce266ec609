#pragma once
#include <windows.h>

#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"
#include "ui/WindowIcons.h"

// The small modeless "Setup" window with one line of text, shown while the chainer prepares
// and searches. It belongs to the thread that created it (the main thread) and is serviced
// only while that thread pumps messages. It is never created in a silent run.
class StatusWindow {
public:
    StatusWindow();
    ~StatusWindow();
    StatusWindow(const StatusWindow&) = delete;
    StatusWindow& operator=(const StatusWindow&) = delete;

    void SetStrings(const WString& modulePath, const WString& title, const WString& productTitle);
    // The title, worked out from the product title (or the executable's path) when still empty.
    const WString& Title();

    // Shows the text (a string resource, or the text itself), creating the window on the
    // first call. Does nothing unless InteractiveMode.
    void ShowText(unsigned stringId, bool allowSkip);
    void ShowText(const WString& text, bool allowSkip);

    // Destroys the window directly on its own thread; from another thread asks that thread
    // to and waits until the window is gone.
    void Close();

    bool exists() const { return exists_; }
    HWND window() const { return window_.get(); }
    bool skipped() const { return skipped_; }
    // Signalled once the person closed the window (Esc, Alt+F4, the close box) while it offers
    // no Skip: a wait that may take long waits on it too, and ends the run.
    HANDLE closeRequested() const { return closeRequested_.get(); }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND window);
    void OnSkip();
    void OnClose();
    void Layout(HWND window);

    WString modulePath_;
    WString title_;
    WString productTitle_;
    WindowIcons icons_;  // outlives the window, which borrows them
    WindowHandle window_;
    bool exists_ = false;
    HWND owner_ = nullptr;
    bool allowSkip_ = false;
    bool skipped_ = false;
    LONG textRightEdge_ = 0;  // of text 1001 as first laid out, in client coordinates
    DWORD creatingThread_ = 0;
    KernelHandle closeRequested_;
};

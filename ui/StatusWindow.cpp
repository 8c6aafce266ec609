#include "ui/StatusWindow.h"

#include "platform/core/FormatText.h"
#include "platform/core/InteractiveMode.h"
#include "platform/core/PromptOwner.h"
#include "platform/core/StringResources.h"
#include "res/resource.h"
#include "ui/CentreWindow.h"
#include "ui/WindowBinding.h"

namespace {

// Posted by Close from a thread other than the window's own.
constexpr UINT kDestroyMessage = WM_USER + 1;
// The dialog manager sends this same identifier for a close request, so closing the window counts
// as Skip too.
constexpr int kSkipButton = IDCANCEL;

RECT ChildRect(HWND dialog, int id) {
    RECT rect{};
    HWND child = ::GetDlgItem(dialog, id);
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

StatusWindow::StatusWindow() : closeRequested_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

StatusWindow::~StatusWindow() { Close(); }

void StatusWindow::SetStrings(const WString& modulePath, const WString& title, const WString& productTitle) {
    modulePath_ = modulePath;
    title_ = title;
    productTitle_ = productTitle;
}

const WString& StatusWindow::Title() {
    if (title_.empty()) {
        if (productTitle_.empty()) productTitle_ = modulePath_;
        title_ = FormatWithString(LoadResourceString(IDS_SETUP_TITLE), productTitle_);
    }
    return title_;
}

void StatusWindow::ShowText(unsigned stringId, bool allowSkip) { ShowText(LoadResourceString(stringId), allowSkip); }

void StatusWindow::ShowText(const WString& text, bool allowSkip) {
    if (!InteractiveMode) return;
    allowSkip_ = allowSkip;
    skipped_ = false;
    if (exists_) {
        Layout(window_.get());
    } else {
        owner_ = ::GetActiveWindow();
        creatingThread_ = ::GetCurrentThreadId();
        // Messages arrive while CreateDialogParamW is still running, so the object has to be
        // announced before that call.
        PendingWindowBinding binding(this);
        HWND created = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_STATUS), owner_,
                                            DialogProc, 0);
        window_.reset(created);
        // Without a display there is no window; the run goes on without it.
        if (!window_) return;
        exists_ = true;
    }
    ::SetWindowTextW(window_.get(), Title().c_str());
    ::SetDlgItemTextW(window_.get(), IDC_STATUS_TEXT, text.c_str());
    ::ShowWindow(window_.get(), SW_SHOW);
    ::UpdateWindow(window_.get());
}

void StatusWindow::Close() {
    if (!exists_) return;
    if (::GetCurrentThreadId() == creatingThread_) {
        window_.reset();
    } else {
        // DestroyWindow fails on a thread that does not own the window, so the handle is released
        // here and the work posted. The wait ends only once the creating thread pumps that
        // message.
        HWND window = window_.release();
        ::PostMessageW(window, kDestroyMessage, 0, 0);
        while (::IsWindow(window)) ::Sleep(10);
    }
    exists_ = false;
}

// CreateDialogParamW has not returned yet, so the handle is not stored so far.
void StatusWindow::OnInitDialog(HWND window) {
    icons_.ApplyTo(window);
    Layout(window);
    CentreWindow(window);
    NotePromptOwner(PromptOwnerKind::StatusWindow, window);
}

void StatusWindow::OnSkip() {
    skipped_ = true;
    ::EnableWindow(::GetDlgItem(window_.get(), kSkipButton), FALSE);
}

// Without Skip the window's only button is hidden; Esc and the close box stand for closing it.
void StatusWindow::OnClose() {
    if (allowSkip_) {
        OnSkip();
        return;
    }
    if (closeRequested_) ::SetEvent(closeRequested_.get());
}

// The text takes the Skip button's room while the button is hidden.
void StatusWindow::Layout(HWND window) {
    HWND button = ::GetDlgItem(window, kSkipButton);
    HWND text = ::GetDlgItem(window, IDC_STATUS_TEXT);
    RECT textRect = ChildRect(window, IDC_STATUS_TEXT);
    // Measured once, with 0 meaning not yet, because a layout without the button widens the text
    // and loses its original edge. With the text from 10 to 200 and the button ending at 260, the
    // width is 190 with Skip and 250 without.
    if (textRightEdge_ == 0) textRightEdge_ = textRect.right;
    LONG right = allowSkip_ ? textRightEdge_ : ChildRect(window, kSkipButton).right;
    ::ShowWindow(button, allowSkip_ ? SW_SHOW : SW_HIDE);
    ::SetWindowPos(text, nullptr, 0, 0, right - textRect.left, textRect.bottom - textRect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK StatusWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    StatusWindow* self = BoundObjectAs<StatusWindow>(window);
    if (!self) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            self->OnInitDialog(window);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) != kSkipButton) return FALSE;
            self->OnClose();
            return TRUE;
        case WM_CLOSE:
            // Not left to the default, which asks a disabled Skip button and then does nothing.
            self->OnClose();
            return TRUE;
        case WM_DESTROY:
            ForgetPromptOwner(PromptOwnerKind::StatusWindow, window);
            return FALSE;
        case kDestroyMessage:
            // Close released the handle on its own thread and waits for the window to go.
            ::DestroyWindow(window);
            return TRUE;
        default:
            return FALSE;
    }
}

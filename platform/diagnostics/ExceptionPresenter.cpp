#include "platform/diagnostics/ExceptionPresenter.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/core/SystemLibrary.h"
#include "platform/core/UniqueHandle.h"

namespace {

using namespace error_report;

constexpr DWORD kDialogStyle = 0x80CC08C0;  // popup, caption, system menu, sizing border, centred, modal frame
constexpr DWORD kIconStyle = 0x50000003;
constexpr DWORD kSummaryStyle = 0x50000000;
// Every control a person uses is reached with Tab, in the order of the template.
constexpr DWORD kCloseStyle = 0x50000001 | WS_TABSTOP;
constexpr DWORD kDetailsButtonStyle = 0x50000000 | WS_TABSTOP;
constexpr DWORD kDetailsBoxStyle = 0x40B018C4 | WS_TABSTOP;  // hidden until unfolded
constexpr DWORD kCopyStyle = 0x40000000 | WS_TABSTOP;
constexpr wchar_t kCloseText[] = L"&Close";
constexpr wchar_t kFoldedText[] = L"&Details >>";
constexpr wchar_t kUnfoldedText[] = L"&Details <<";
constexpr wchar_t kCopyText[] = L"C&opy";
constexpr int kMinimumLines = 3;
constexpr int kMaximumLines = 30;
constexpr int kExpandedMargin = 20;
constexpr int kDetailsPointSize = 9;

enum AnchorFlags : int { RightFollows = 1, BottomFollows = 2, LeftFollows = 4, TopFollows = 8 };

struct Anchor {
    int id;
    int flags;
    RECT rect;
};

// State of one open dialog; only the dialog's own thread touches it.
struct ErrorReportDialog {
    HWND window = nullptr;
    FontHandle detailsFont;
    IconHandle ownIcon;
    RECT collapsedRect{};
    RECT expandedRect{};
    Anchor anchors[4] = {{kSummary, RightFollows, {}},
                         {IDOK, LeftFollows, {}},
                         {kDetailsBox, RightFollows | BottomFollows, {}},
                         {kCopyButton, LeftFollows | TopFollows, {}}};
    SIZE recordedClientSize{};
    SIZE minimumTrackSize{};
    bool layingOut = false;  // the unfolding places the controls itself
};

int LineCount(const wchar_t* text) {
    int lines = 1;
    for (; *text; ++text) lines += *text == L'\n';
    return lines < kMinimumLines ? kMinimumLines : lines > kMaximumLines ? kMaximumLines : lines;
}

// 8.3 units a line, truncated.
short LinesHeight(int lines) { return static_cast<short>(lines * 83 / 10); }

RECT ChildRect(HWND dialog, HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void RecordAnchors(ErrorReportDialog& dialog) {
    for (Anchor& anchor : dialog.anchors)
        if (HWND control = ::GetDlgItem(dialog.window, anchor.id)) anchor.rect = ChildRect(dialog.window, control);
    RECT client{}, window{};
    ::GetClientRect(dialog.window, &client);
    ::GetWindowRect(dialog.window, &window);
    dialog.recordedClientSize = {client.right, client.bottom};
    dialog.minimumTrackSize = {window.right - window.left, window.bottom - window.top};
}

void MoveAnchors(ErrorReportDialog& dialog, int width, int height) {
    const int dx = width - dialog.recordedClientSize.cx;
    const int dy = height - dialog.recordedClientSize.cy;
    for (const Anchor& anchor : dialog.anchors) {
        HWND control = ::GetDlgItem(dialog.window, anchor.id);
        if (!control) continue;
        RECT rect = anchor.rect;
        if (anchor.flags & (RightFollows | LeftFollows)) rect.right += dx;
        if (anchor.flags & LeftFollows) rect.left += dx;
        if (anchor.flags & (BottomFollows | TopFollows)) rect.bottom += dy;
        if (anchor.flags & TopFollows) rect.top += dy;
        ::MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
    }
}

void OnSize(ErrorReportDialog& dialog, int width, int height) {
    if (dialog.layingOut) return;
    const bool visible = ::IsWindowVisible(dialog.window);
    if (visible) ::SendMessageW(dialog.window, WM_SETREDRAW, FALSE, 0);
    MoveAnchors(dialog, width, height);
    if (visible) ::SendMessageW(dialog.window, WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(dialog.window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

HICON LoadErrorIcon(ErrorReportDialog& dialog) {
    const SystemLibrary commonControls(L"comctl32.dll");
    if (auto loadIconMetric = commonControls.Get<decltype(&::LoadIconMetric)>("LoadIconMetric")) {
        if (SUCCEEDED(loadIconMetric(nullptr, IDI_ERROR, LIM_LARGE, dialog.ownIcon.put()))) return dialog.ownIcon.get();
    }
    return static_cast<HICON>(::LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                           ::GetSystemMetrics(SM_CYICON), LR_SHARED));
}

void OnInitDialog(ErrorReportDialog& dialog) {
    HWND window = dialog.window;
    ::SendDlgItemMessageW(window, kIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadErrorIcon(dialog)), 0);

    HDC screen = ::GetDC(nullptr);
    const int height = -::MulDiv(kDetailsPointSize, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    dialog.detailsFont.reset(::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                                           0, L"Courier New"));
    ::SendDlgItemMessageW(window, kDetailsBox, WM_SETFONT, reinterpret_cast<WPARAM>(dialog.detailsFont.get()), FALSE);

    ::GetWindowRect(window, &dialog.collapsedRect);
    dialog.expandedRect = dialog.collapsedRect;
    LONG lowest = 0;
    for (int id : {kDetailsBox, kCopyButton}) {
        RECT rect{};
        if (HWND control = ::GetDlgItem(window, id); control && ::GetWindowRect(control, &rect) && rect.bottom > lowest)
            lowest = rect.bottom;
    }
    if (lowest) dialog.expandedRect.bottom = lowest + kExpandedMargin;

    RecordAnchors(dialog);
    ::SetWindowLongW(window, GWL_STYLE, ::GetWindowLongW(window, GWL_STYLE) | WS_CLIPCHILDREN);
    if (!::GetWindow(window, GW_OWNER)) {
        ::SetWindowLongW(window, GWL_EXSTYLE, ::GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_DLGMODALFRAME);
        if (!::SendMessageW(window, WM_GETICON, ICON_SMALL, 0)) ::SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
    }
}

// The unfolded dialog may be taller than the screen (a small screen, a high DPI): it moves up
// and, when still too tall, gets shorter. Sideways it stays on the monitor too.
void KeepInsideWorkArea(ErrorReportDialog& dialog, LONG wantedHeight) {
    HWND window = dialog.window;
    RECT rect{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetWindowRect(window, &rect) ||
        !::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    const LONG width = rect.right - rect.left;
    const LONG height = std::min(wantedHeight, work.bottom - work.top);
    const LONG left = std::max(work.left, std::min(rect.left, work.right - width));
    const LONG top = std::max(work.top, std::min(rect.top, work.bottom - height));
    if (left == rect.left && top == rect.top && height == rect.bottom - rect.top) return;
    dialog.minimumTrackSize = {};
    ::SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The controls stand as laid out for a window of the size of `laidOutFor`; the window may have
// less (Wine keeps a window no taller than the screen, whatever size it was given): the anchors
// move them into the client area it really has, the details box giving up the height first
// (its scroll bars reach the rest).
void FitControlsToClient(ErrorReportDialog& dialog, const RECT& laidOutFor) {
    RECT window{}, client{};
    ::GetWindowRect(dialog.window, &window);
    ::GetClientRect(dialog.window, &client);
    RecordAnchors(dialog);
    dialog.recordedClientSize.cx += (laidOutFor.right - laidOutFor.left) - (window.right - window.left);
    dialog.recordedClientSize.cy += (laidOutFor.bottom - laidOutFor.top) - (window.bottom - window.top);
    MoveAnchors(dialog, client.right, client.bottom);
    RecordAnchors(dialog);
}

void ToggleDetails(ErrorReportDialog& dialog) {
    HWND window = dialog.window;
    HWND box = ::GetDlgItem(window, kDetailsBox);
    HWND copy = ::GetDlgItem(window, kCopyButton);
    const bool unfold = !::IsWindowVisible(box);
    // Focus on a control about to be hidden would be lost with it.
    HWND focus = ::GetFocus();
    if (!unfold && (focus == box || focus == copy))
        ::SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(window, kDetailsButton)), TRUE);
    ::SetDlgItemTextW(window, kDetailsButton, unfold ? kUnfoldedText : kFoldedText);
    ::ShowWindow(box, unfold ? SW_SHOW : SW_HIDE);
    ::ShowWindow(copy, unfold ? SW_SHOW : SW_HIDE);
    const RECT& target = unfold ? dialog.expandedRect : dialog.collapsedRect;
    dialog.layingOut = true;
    // The recorded minimum would keep the dialog from folding back to its smaller size.
    dialog.minimumTrackSize = {};
    ::SetWindowPos(window, nullptr, 0, 0, target.right - target.left, target.bottom - target.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const Anchor& anchor : dialog.anchors)
        if (HWND control = ::GetDlgItem(window, anchor.id))
            ::MoveWindow(control, anchor.rect.left, anchor.rect.top, anchor.rect.right - anchor.rect.left,
                         anchor.rect.bottom - anchor.rect.top, TRUE);
    if (unfold) KeepInsideWorkArea(dialog, target.bottom - target.top);
    FitControlsToClient(dialog, target);
    dialog.layingOut = false;
    ::RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CopyDetails(HWND window) {
    ::SendDlgItemMessageW(window, kDetailsBox, EM_SETSEL, 0, -1);
    ::SendDlgItemMessageW(window, kDetailsBox, WM_COPY, 0, 0);
    ::SendDlgItemMessageW(window, kDetailsBox, EM_SETSEL, static_cast<WPARAM>(-1), 0);
}

INT_PTR CALLBACK ErrorReportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<ErrorReportDialog*>(lParam);
        dialog->window = window;
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        OnInitDialog(*dialog);
        return TRUE;
    }
    auto* dialog = reinterpret_cast<ErrorReportDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (!dialog) return FALSE;
    switch (message) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) OnSize(*dialog, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_GETMINMAXINFO:
        if (dialog->minimumTrackSize.cx)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {dialog->minimumTrackSize.cx,
                                                                     dialog->minimumTrackSize.cy};
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL: ::EndDialog(window, LOWORD(wParam)); return TRUE;
        case kDetailsButton: ToggleDetails(*dialog); return TRUE;
        case kCopyButton: CopyDetails(window); return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        dialog->detailsFont.reset();
        return FALSE;
    }
    return FALSE;
}

}  // namespace

DialogTemplate ErrorReportTemplate(const wchar_t* caption, const wchar_t* summary, const wchar_t* details,
                                   bool hasOwner) {
    const int lines = LineCount(summary);
    const short h = LinesHeight(lines);
    const short e = LinesHeight(lines - kMinimumLines);
    DialogTemplate dialog(kDialogStyle, hasOwner ? 0 : WS_EX_APPWINDOW, 350, static_cast<short>(e + 60), caption,
                          L"MS Shell Dlg", 8);
    dialog.AddControl(kIcon, DialogTemplate::Static, kIconStyle, 10, 10, 21, 21, L"");
    dialog.AddControl(kSummary, DialogTemplate::Static, kSummaryStyle, 38, 10, 306, h, summary);
    dialog.AddControl(IDOK, DialogTemplate::Button, kCloseStyle, 296, static_cast<short>(e + 37), 50, 14, kCloseText);
    if (*details) {
        dialog.AddControl(kDetailsButton, DialogTemplate::Button, kDetailsButtonStyle, 5, static_cast<short>(e + 37),
                          50, 14, kFoldedText);
        dialog.AddControl(kDetailsBox, DialogTemplate::Edit, kDetailsBoxStyle, 4, static_cast<short>(e + 55), 342,
                          200, details);
        dialog.AddControl(kCopyButton, DialogTemplate::Button, kCopyStyle, 296, static_cast<short>(e + 260), 50, 14,
                          kCopyText);
    }
    return dialog;
}

void PresentError(const ErrorPresentation& presentation) {
    const wchar_t* details = presentation.details == presentation.summary ? L"" : presentation.details.c_str();
    HWND owner = presentation.owner && ::IsWindow(presentation.owner) ? presentation.owner : nullptr;
    const DialogTemplate dialogTemplate =
        ErrorReportTemplate(presentation.caption, presentation.summary.c_str(), details, owner != nullptr);
    ErrorReportDialog dialog;
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialogTemplate.get(), owner, ErrorReportProc,
                              reinterpret_cast<LPARAM>(&dialog));
}

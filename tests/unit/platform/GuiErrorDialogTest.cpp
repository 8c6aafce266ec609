// The error report dialog on a real display (Xvfb, through scripts/gui-sandbox.sh; these tests
// are left out of the ordinary runs, which have no display): a program faults unhandled, and
// this test finds its dialog, reads it, unfolds the details, copies them through the clipboard,
// resizes and folds the dialog, keeps a screenshot and closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct Child {
    PROCESS_INFORMATION info{};
    ~Child() {
        if (info.hProcess) {
            if (::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(info.hProcess, 1);
            ::CloseHandle(info.hProcess);
            ::CloseHandle(info.hThread);
        }
    }
};

void StartFaultingProgram(const std::wstring& arguments, Child& child) {
    std::wstring command = L"\"" + test::BinaryFolder() + L"\\FaultingProgram.exe\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &child.info));
}

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {}, title[16] = {};
    ::GetClassNameW(window, className, 16);
    ::GetWindowTextW(window, title, 16);
    if (process == search->process && std::wstring(className) == L"#32770" && std::wstring(title) == L"Error") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The process's "Error" dialog, or null when the process ends or none appears in time.
HWND WaitForDialog(const Child& child, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        Search search{child.info.dwProcessId, nullptr};
        ::EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found && ::IsWindowVisible(search.found)) return search.found;
        if (::WaitForSingleObject(child.info.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

std::wstring TextOf(HWND window) {
    const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

std::wstring ClipboardText() {
    std::wstring text;
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = chars;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

SIZE SizeOf(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

RECT ClientRectOf(HWND dialog, int id) {
    RECT rect{};
    HWND control = ::GetDlgItem(dialog, id);
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Asks the script that runs these tests for a screenshot of the display (Wine's screen DC reads
// back black under Xvfb, and a device context cannot reach into another process): a request
// file in the run's own request folder (a Linux path), answered by a file of the same name
// ending in ".done".
// The picture is of the window itself (its X window, which Wine names in a property), taken only
// while nothing covers it, so that it shows the window it is named after.
void TakeScreenshot(const std::wstring& name, HWND window) {
    if (!::GetEnvironmentVariableW(L"CHAINER_SCREENSHOTS", nullptr, 0)) return;
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ASSERT_EQ(::GetAncestor(::WindowFromPoint(centre), GA_ROOT), window) << "another window covers " << test::WideToUtf8(name);
    // Painted in full before the picture: a control that was just changed (the selection, a
    // click) may still owe its repaint and show black.
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const auto id = reinterpret_cast<UINT_PTR>(::GetPropW(window, L"__wine_x11_whole_window"));
    ASSERT_NE(id, 0u);
    wchar_t folder[1024];
    const DWORD length = ::GetEnvironmentVariableW(L"CHAINER_SCREENSHOT_REQUESTS", folder, 1024);
    ASSERT_TRUE(length > 0 && length < 1024) << "the script names no request folder";
    std::wstring request = L"Z:" + std::wstring(folder, length) + L"/" + name + L".request";
    for (wchar_t& c : request)
        if (c == L'/') c = L'\\';
    test::WriteBytes(request, std::to_string(id));
    for (int waited = 0; waited < 300 && !test::Exists(request + L".done"); ++waited) ::Sleep(100);
    EXPECT_TRUE(test::Exists(request + L".done")) << "no screenshot taken";
    ::DeleteFileW((request + L".done").c_str());
}

// The X screen's size as the sandbox names it ("1024x600"), for the pictures' names.
std::wstring ScreenName() {
    wchar_t name[32] = L"";
    const DWORD length = ::GetEnvironmentVariableW(L"CHAINER_SCREEN", name, 32);
    return length > 0 && length < 32 ? std::wstring(name, length) : L"screen";
}

// The control that has the keyboard focus on the dialog's thread.
HWND FocusOf(HWND dialog) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
}

// A key as the dialog's message loop gets it (there is no window manager to deliver real ones).
void Press(HWND to, WPARAM key) {
    ::PostMessageW(to, WM_KEYDOWN, key, 1);
    ::PostMessageW(to, WM_KEYUP, key, 0xC0000001);
}

// Waits for what a posted key does (the dialog's thread takes posted messages after the sent
// ones, so no reply to a sent message tells that it has handled them).
template <class Condition>
bool Eventually(Condition condition) {
    for (int waited = 0; waited < 100; ++waited) {
        if (condition()) return true;
        ::Sleep(100);
    }
    return condition();
}

}  // namespace

// Keyboard only: the focus starts on Close, Tab reaches every control that is shown, the
// mnemonic Alt+D unfolds the details, and Esc closes the dialog.
TEST(GuiErrorDialog, EveryControlIsReachedByKeyboard) {
    Child child;
    ASSERT_NO_FATAL_FAILURE(StartFaultingProgram(L"fault window", child));
    HWND dialog = WaitForDialog(child, 60000);
    ASSERT_NE(dialog, nullptr) << "no error report dialog";
    HWND close = ::GetDlgItem(dialog, 1), detailsButton = ::GetDlgItem(dialog, 503);
    HWND details = ::GetDlgItem(dialog, 502), copy = ::GetDlgItem(dialog, 504);
    EXPECT_TRUE(Eventually([&] { return FocusOf(dialog) == close; }));
    const auto tab = [&] {
        HWND from = FocusOf(dialog);
        Press(from, VK_TAB);
        Eventually([&] { return FocusOf(dialog) != from; });
        return FocusOf(dialog);
    };
    EXPECT_EQ(tab(), detailsButton);
    EXPECT_EQ(tab(), close) << "the hidden details box and Copy are left out";
    ::PostMessageW(close, WM_SYSCHAR, L'd', 1 << 29);
    EXPECT_TRUE(Eventually([&] { return ::IsWindowVisible(details) != FALSE; })) << "Alt+D unfolds the details";
    // From Close on, the four come in the template's order.
    ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(close), TRUE);
    EXPECT_EQ((std::vector<HWND>{tab(), tab(), tab(), tab()}), (std::vector<HWND>{detailsButton, details, copy, close}));
    // Folding with the focus in the box leaves it on the Details button, not on a hidden control.
    ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(details), TRUE);
    ::PostMessageW(details, WM_SYSCHAR, L'd', 1 << 29);
    EXPECT_TRUE(Eventually([&] { return !::IsWindowVisible(details); }));
    EXPECT_EQ(FocusOf(dialog), detailsButton);
    Press(FocusOf(dialog), VK_ESCAPE);
    ASSERT_EQ(::WaitForSingleObject(child.info.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(child.info.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0xC0000005u);
}

TEST(GuiErrorDialog, UnhandledFaultIsShownDetailedCopiedAndClosed) {
    Child child;
    ASSERT_NO_FATAL_FAILURE(StartFaultingProgram(L"fault window", child));
    HWND dialog = WaitForDialog(child, 60000);
    ASSERT_NE(dialog, nullptr) << "no error report dialog";

    HWND details = ::GetDlgItem(dialog, 502), detailsButton = ::GetDlgItem(dialog, 503);
    HWND copy = ::GetDlgItem(dialog, 504), close = ::GetDlgItem(dialog, 1);
    ASSERT_TRUE(details && detailsButton && copy && close);
    // A line a person understands; the details are for support.
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, 501)),
              L"Setup met an unexpected error and must close. Details has what support needs to find the cause.");
    EXPECT_EQ(TextOf(detailsButton), L"&Details >>");
    EXPECT_EQ(TextOf(close), L"&Close");
    EXPECT_FALSE(::IsWindowVisible(details));
    EXPECT_FALSE(::IsWindowVisible(copy));
    const std::wstring text = TextOf(details);
    EXPECT_EQ(text.rfind(L"[EXCEPTION_UNHANDLED] (0xc0000005) at address [0x", 0), 0u) << test::WideToUtf8(text);
    EXPECT_NE(text.find(L"\r\n*** Stack Trace (x86) ***\r\n\r\n[0x"), std::wstring::npos);
    EXPECT_NE(text.find(L"]  MODULE_BASE_ADDRESS\r\n"), std::wstring::npos);

    const SIZE collapsed = SizeOf(dialog);
    const RECT closeAtStart = ClientRectOf(dialog, 1);
    ::SendMessageW(detailsButton, BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(detailsButton), L"&Details <<");
    EXPECT_TRUE(::IsWindowVisible(details));
    EXPECT_TRUE(::IsWindowVisible(copy));
    const SIZE expanded = SizeOf(dialog);
    EXPECT_EQ(expanded.cx, collapsed.cx);
    RECT copyOnScreen{};
    ::GetWindowRect(copy, &copyOnScreen);
    RECT dialogOnScreen{};
    ::GetWindowRect(dialog, &dialogOnScreen);
    // Unfolded it stays inside the work area, also on a small screen at a high DPI; 20 pixels
    // below Copy whenever there is room for that.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    EXPECT_GE(dialogOnScreen.top, work.top);
    EXPECT_LE(dialogOnScreen.bottom, work.bottom);
    EXPECT_GE(dialogOnScreen.left, work.left);
    EXPECT_LE(dialogOnScreen.right, work.right);
    EXPECT_LE(copyOnScreen.bottom, dialogOnScreen.bottom);
    // Inside the window it really has (Wine keeps a window no taller than the screen): the
    // details box ends above Copy, and Copy within the client area, where a click reaches it.
    RECT client{};
    ::GetClientRect(dialog, &client);
    ::MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT boxOnScreen{};
    ::GetWindowRect(details, &boxOnScreen);
    EXPECT_LE(copyOnScreen.bottom, client.bottom);
    EXPECT_LE(boxOnScreen.bottom, copyOnScreen.top);
    EXPECT_GT(boxOnScreen.bottom - boxOnScreen.top, 0);
    const POINT copyCentre{(copyOnScreen.left + copyOnScreen.right) / 2, (copyOnScreen.top + copyOnScreen.bottom) / 2};
    EXPECT_EQ(::WindowFromPoint(copyCentre), copy);
    RECT closeOnScreen{};
    ::GetWindowRect(close, &closeOnScreen);
    EXPECT_LE(closeOnScreen.bottom, work.bottom);
    if (dialogOnScreen.bottom < work.bottom) {
        EXPECT_EQ(dialogOnScreen.bottom, copyOnScreen.bottom + 20);
    }

    // A part selected by hand: Copy still takes the whole text.
    ::SendMessageW(details, EM_SETSEL, 2, 9);
    ::SendMessageW(copy, BM_CLICK, 0, 0);
    EXPECT_EQ(ClipboardText(), text);
    HDC screen = ::GetDC(nullptr);
    const std::wstring dpi = std::to_wstring(::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
    TakeScreenshot(L"error-report-dialog-" + ScreenName() + L"-" + dpi, dialog);

    // Resized: Close keeps its distance from the right edge, the box grows; folding restores all.
    // Within the screen: a window is never made larger than the screen. Above 96 DPI Wine takes
    // the screen's size in 96-DPI units as the largest size of a window of a program that does
    // not declare itself DPI-aware (as this test's program), so no growth can be seen there.
    if (dpi != L"96") {
        ::SendMessageW(close, BM_CLICK, 0, 0);
        ASSERT_EQ(::WaitForSingleObject(child.info.hProcess, 60000), WAIT_OBJECT_0);
        return;
    }
    const RECT closeUnfolded = ClientRectOf(dialog, 1), boxUnfolded = ClientRectOf(dialog, 502);
    const LONG taller = std::min<LONG>(50, (work.bottom - work.top) - expanded.cy);
    ::SetWindowPos(dialog, nullptr, work.left, work.top, expanded.cx + 100, expanded.cy + taller, SWP_NOZORDER);
    const RECT closeWide = ClientRectOf(dialog, 1), boxWide = ClientRectOf(dialog, 502);
    EXPECT_EQ(closeWide.left, closeUnfolded.left + 100);
    EXPECT_EQ(closeWide.top, closeUnfolded.top);
    EXPECT_EQ(boxWide.right, boxUnfolded.right + 100);
    EXPECT_EQ(boxWide.bottom, boxUnfolded.bottom + taller);
    // Not smaller than the size it was unfolded to.
    ::SetWindowPos(dialog, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GE(SizeOf(dialog).cx, expanded.cx);
    EXPECT_GE(SizeOf(dialog).cy, expanded.cy);
    ::SendMessageW(detailsButton, BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(detailsButton), L"&Details >>");
    EXPECT_FALSE(::IsWindowVisible(details));
    EXPECT_EQ(SizeOf(dialog).cx, collapsed.cx);
    EXPECT_EQ(SizeOf(dialog).cy, collapsed.cy);
    EXPECT_TRUE(SameRect(ClientRectOf(dialog, 1), closeAtStart));

    ::SendMessageW(close, BM_CLICK, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(child.info.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(child.info.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0xC0000005u);
}

TEST(GuiErrorDialog, UnattendedRunShowsNoDialog) {
    Child child;
    ASSERT_NO_FATAL_FAILURE(StartFaultingProgram(L"hresult silent", child));
    EXPECT_EQ(WaitForDialog(child, 60000), nullptr);
    ASSERT_EQ(::WaitForSingleObject(child.info.hProcess, 0), WAIT_OBJECT_0) << "still running";
    DWORD exitCode = 0;
    ::GetExitCodeProcess(child.info.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0x8000000Bu);
}

TEST(GuiErrorDialog, UncaughtErrorWithAWindowIsShown) {
    Child child;
    ASSERT_NO_FATAL_FAILURE(StartFaultingProgram(L"hresult window", child));
    HWND dialog = WaitForDialog(child, 60000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, 502)).rfind(L"[EXCEPTION_UNHANDLED] (0x8000000b) ", 0), 0u);
    ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);  // Escape
    ASSERT_EQ(::WaitForSingleObject(child.info.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(child.info.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0x8000000Bu);
}

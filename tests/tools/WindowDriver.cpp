// Drives the chainer's windows from outside for the GUI tests (there is no window manager
// under Xvfb, so key presses reach no window; messages do). Windows are dialogs ("#32770")
// found by their exact caption among the visible top-level windows.
//   WindowDriver wait CAPTION TIMEOUT_MS             the window is shown
//   WindowDriver click CAPTION ID TIMEOUT_MS         BM_CLICK on the dialog's control ID
//   WindowDriver wait-text CAPTION ID TEXT TIMEOUT_MS the control shows exactly TEXT
//   WindowDriver text CAPTION ID FILE                appends the control's text and a line break
//   WindowDriver send CAPTION MESSAGE WPARAM TIMEOUT_MS sends the dialog MESSAGE (lParam 0)
//   WindowDriver default CAPTION ID TIMEOUT_MS       the dialog's control ID is its default button
//   WindowDriver key CAPTION VK TIMEOUT_MS           a press of the key VK where the dialog has its
//                                                    keyboard focus, as a person at the keyboard
//   WindowDriver bar CAPTION FILE                    appends "POSITION/RANGE" of the progress bar 1035
//   WindowDriver shot UNIX_PATH                      PNG screenshot of the X screen (ImageMagick)
//   WindowDriver shot-window CAPTION UNIX_PATH TIMEOUT_MS  PNG of that dialog alone, taken only
//                                                    when nothing covers it (its centre is its own)
//   WindowDriver owner CAPTION OWNER_CAPTION TIMEOUT_MS the dialog's owner has that caption ("" none)
//   WindowDriver enabled TITLE                       a visible top-level window of that title takes input
// Options anywhere after the command, run after it succeeded (so that it can stand in for an
// installer): --set-hkcu KEY NAME DATA writes HKCU\KEY\NAME; --exit N sets the exit code.
// Exit code: N (default 0) on success, 1 when the window did not appear in time.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "InstallerActions.h"

namespace {

struct Search {
    const wchar_t* caption;
    int control;  // 0, or a control the dialog must show (the status window has the same caption)
    HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM parameter) {
    Search& search = *reinterpret_cast<Search*>(parameter);
    wchar_t className[16];
    wchar_t caption[512];
    if (!IsWindowVisible(window) || !GetClassNameW(window, className, 16) || wcscmp(className, L"#32770") != 0)
        return TRUE;
    GetWindowTextW(window, caption, 512);
    if (wcscmp(caption, search.caption) != 0) return TRUE;
    if (search.control != 0 && !IsWindowVisible(GetDlgItem(window, search.control))) return TRUE;
    search.found = window;
    return FALSE;
}

HWND FindDialog(const wchar_t* caption, DWORD timeoutMs, int control = 0) {
    const DWORD start = GetTickCount();
    for (;;) {
        Search search{caption, control, nullptr};
        EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(50);
    }
}

void AppendUtf8(const std::wstring& path, const std::wstring& line) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[1024] = L"";
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

bool WaitForText(const wchar_t* caption, int id, const wchar_t* expected, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND dialog = FindDialog(caption, 0, id);
        if (dialog && ControlText(dialog, id) == expected) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(50);
    }
}

// ImageMagick, a Linux program, started from Wine through its Unix path, taking the X window
// `window` ("root" for the whole screen). Wine hands back no usable process handle for a Linux
// program, so its end is seen by the file appearing: the shell writes a temporary file and
// renames it when the picture is complete.
bool CaptureWithImport(const std::wstring& window, const wchar_t* unixPath) {
    const std::wstring file = unixPath;
    std::wstring windowsPath = L"Z:" + file;
    for (wchar_t& c : windowsPath)
        if (c == L'/') c = L'\\';
    DeleteFileW(windowsPath.c_str());
    std::wstring commandLine = L"Z:\\bin\\sh -c \"import -window " + window + L" '" + file + L".part.png' && mv '" +
                               file + L".part.png' '" + file + L"'\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 600; ++i) {
        if (GetFileAttributesW(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(100);
    }
    return false;
}

// The control that has the keyboard focus in the dialog, once the dialog is in front (a person
// types into the window in front; without a window manager nothing brings it there but this).
HWND FocusIn(HWND dialog) {
    SetForegroundWindow(dialog);
    for (int i = 0; i < 40; ++i) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus &&
            (info.hwndFocus == dialog || IsChild(dialog, info.hwndFocus)))
            return info.hwndFocus;
        Sleep(50);
    }
    return nullptr;
}

// Posted where the focus is, so that the dialog's own message loop sees the key as it would
// see one typed: a dialog's Enter, Esc and Tab are handled in that loop. Under Xvfb the first
// window of a session sometimes never gets the focus: the key then goes to the dialog itself.
bool PressKey(const wchar_t* caption, UINT key, DWORD timeoutMs) {
    HWND dialog = FindDialog(caption, timeoutMs);
    if (!dialog) return false;
    HWND target = FocusIn(dialog);
    if (!target) target = dialog;
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    return PostMessageW(target, WM_KEYDOWN, key, scan | 1) && PostMessageW(target, WM_KEYUP, key, scan | 0xC0000001);
}

bool Screenshot(const wchar_t* unixPath) { return CaptureWithImport(L"root", unixPath); }

std::wstring Caption(HWND window) {
    wchar_t caption[512] = L"";
    if (window) GetWindowTextW(window, caption, 512);
    return caption;
}

// Under Wine each top-level window is an X window, whose id Wine keeps as a window property.
bool WindowScreenshot(const wchar_t* caption, const wchar_t* unixPath, DWORD timeoutMs) {
    HWND dialog = FindDialog(caption, timeoutMs);
    if (!dialog) return false;
    RECT rect{};
    GetWindowRect(dialog, &rect);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    HWND top = WindowFromPoint(centre);
    if (!top || GetAncestor(top, GA_ROOT) != dialog) {
        fwprintf(stderr, L"\"%ls\" is covered by \"%ls\"\n", caption, Caption(GetAncestor(top, GA_ROOT)).c_str());
        return false;
    }
    const auto id = reinterpret_cast<UINT_PTR>(GetPropW(dialog, L"__wine_x11_whole_window"));
    if (!id) return false;
    return CaptureWithImport(std::to_wstring(id), unixPath);
}

bool RunCommand(int argc, wchar_t** argv) {
    const std::wstring command = argv[1];
    if (command == L"shot" && argc > 2) return Screenshot(argv[2]);
    if (command == L"enabled" && argc > 2) {
        HWND window = FindWindowW(nullptr, argv[2]);
        return window && IsWindowVisible(window) && IsWindowEnabled(window);
    }
    if (command == L"shot-window" && argc > 4) return WindowScreenshot(argv[2], argv[3], wcstoul(argv[4], nullptr, 0));
    if (command == L"owner" && argc > 4) {
        HWND dialog = FindDialog(argv[2], wcstoul(argv[4], nullptr, 0));
        if (!dialog) return false;
        const std::wstring owner = Caption(GetWindow(dialog, GW_OWNER));
        if (owner == argv[3]) return true;
        fwprintf(stderr, L"owned by \"%ls\"\n", owner.c_str());
        return false;
    }
    if (argc < 4) return false;
    const wchar_t* caption = argv[2];
    if (command == L"wait") return FindDialog(caption, wcstoul(argv[3], nullptr, 0)) != nullptr;
    if (command == L"wait-text" && argc > 5) {
        return WaitForText(caption, static_cast<int>(wcstoul(argv[3], nullptr, 0)), argv[4], wcstoul(argv[5], nullptr, 0));
    }
    if (command == L"click" && argc > 4) {
        const int id = static_cast<int>(wcstoul(argv[3], nullptr, 0));
        HWND dialog = FindDialog(caption, wcstoul(argv[4], nullptr, 0), id);
        if (!dialog) return false;
        HWND button = GetDlgItem(dialog, id);
        // Posted: the dialog may answer the click by starting work that takes a while.
        PostMessageW(button, BM_CLICK, 0, 0);
        return true;
    }
    if (command == L"send" && argc > 5) {
        HWND dialog = FindDialog(caption, wcstoul(argv[5], nullptr, 0));
        if (!dialog) return false;
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(dialog, static_cast<UINT>(wcstoul(argv[3], nullptr, 0)), wcstoul(argv[4], nullptr, 0),
                                   0, SMTO_NORMAL, 30000, &answer) != 0;
    }
    if (command == L"default" && argc > 4) {
        const int id = static_cast<int>(wcstoul(argv[3], nullptr, 0));
        HWND dialog = FindDialog(caption, wcstoul(argv[4], nullptr, 0), id);
        return dialog && (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    }
    if (command == L"key" && argc > 4)
        return PressKey(caption, static_cast<UINT>(wcstoul(argv[3], nullptr, 0)), wcstoul(argv[4], nullptr, 0));
    if (command == L"bar" && argc > 3) {
        constexpr int kProgressBar = 1035;
        HWND dialog = FindDialog(caption, 10000, kProgressBar);
        if (!dialog) return false;
        HWND bar = GetDlgItem(dialog, kProgressBar);
        const LRESULT position = SendMessageW(bar, PBM_GETPOS, 0, 0);
        const LRESULT range = SendMessageW(bar, PBM_GETRANGE, FALSE, 0);
        AppendUtf8(argv[3], std::to_wstring(position) + L"/" + std::to_wstring(range) + L"\r\n");
        return true;
    }
    if (command == L"text" && argc > 4) {
        const int id = static_cast<int>(wcstoul(argv[3], nullptr, 0));
        HWND dialog = FindDialog(caption, 10000, id);
        if (!dialog) return false;
        AppendUtf8(argv[4], ControlText(dialog, id) + L"\r\n");
        return true;
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || !RunCommand(argc, argv)) return 1;
    return RunInstallerActions(argc, argv, 2);
}

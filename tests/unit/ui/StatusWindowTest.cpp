// The status window of the preparing and searching steps, as a real dialog 201.
#include <gtest/gtest.h>

#include "platform/core/InteractiveMode.h"
#include "res/resource.h"
#include "support/GuiSandbox.h"
#include "support/TestSupport.h"
#include "ui/StatusWindow.h"

namespace {

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
    // The LPARAM carries the address of the caller's counter. Returning TRUE keeps the enumeration
    // going; FALSE would end it at the first window.
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int WindowsOfThisThread() {
    int count = 0;
    // Hidden top-level windows are enumerated too, so a window that was created but not shown
    // would still raise the count.
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

std::wstring TextOf(HWND window) {
    // Starts empty, so a failed read yields an empty string; texts beyond 511 characters are cut.
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

RECT ClientRectOf(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    // GetWindowRect answers in screen coordinates. The rectangle is converted as two points, its
    // corners, so that edges of different controls can be compared within the dialog.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class StatusWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, which includes the silent test that
        // shows no window.
        if (!InGuiSandbox()) GTEST_SKIP() << "windows are shown only in the GUI sandbox";
    }
    void TearDown() override { InteractiveMode = true; }
};

}  // namespace

TEST_F(StatusWindowTest, ASilentRunNeverCreatesIt) {
    InteractiveMode = false;
    // The thread may already own windows, so the count is compared with this one rather than with
    // zero.
    const int before = WindowsOfThisThread();
    StatusWindow status;
    status.SetStrings(L"C:\\pkg\\setup.exe", L"Product Setup", L"Product");
    status.ShowText(IDS_PREPARING, false);
    status.ShowText(IDS_SEARCHING, false);
    EXPECT_FALSE(status.exists());
    EXPECT_EQ(status.window(), nullptr);
    EXPECT_EQ(WindowsOfThisThread(), before);
}

// The text takes the hidden Skip button's room; a later text reuses the window.
TEST_F(StatusWindowTest, ShowsTheTextUnderTheTitleWithTheSkipButtonHidden) {
    StatusWindow status;
    status.SetStrings(L"C:\\pkg\\setup.exe", L"Product Setup", L"Product");
    status.ShowText(IDS_PREPARING, false);
    ASSERT_TRUE(status.exists());
    HWND window = status.window();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(TextOf(window), L"Product Setup");
    EXPECT_EQ(TextOf(GetDlgItem(window, IDC_STATUS_TEXT)), L"Preparing...");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDCANCEL)));
    // Equal right edges show that the text was widened over the place of the hidden button.
    EXPECT_EQ(ClientRectOf(window, IDC_STATUS_TEXT).right, ClientRectOf(window, IDCANCEL).right);
    EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);

    status.ShowText(IDS_SEARCHING, false);
    // The same handle proves that the second text did not create a new window.
    EXPECT_EQ(status.window(), window);
    EXPECT_EQ(TextOf(GetDlgItem(window, IDC_STATUS_TEXT)), L"Searching for prerequisites...");

    // With Skip allowed the text keeps its first width, left of the button.
    status.ShowText(L"Waiting", true);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, IDCANCEL)));
    EXPECT_LT(ClientRectOf(window, IDC_STATUS_TEXT).right, ClientRectOf(window, IDCANCEL).left);
    // This is what a click on Skip delivers. SendMessageW returns only after the handler has run,
    // so the result can be checked at once.
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(status.skipped());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDCANCEL)));

    status.Close();
    EXPECT_FALSE(status.exists());
    // The handle was saved before Close, which lets the test ask Windows itself whether the window
    // is gone.
    EXPECT_FALSE(IsWindow(window));
}

// Without Skip, Esc (IDCANCEL) and the close box (WM_CLOSE) ask for the end of the run; with
// Skip, Esc is the Skip button and nothing is asked.
TEST_F(StatusWindowTest, ClosingAsksForTheEndOfTheRunOnlyWhileNoSkipIsOffered) {
    const struct {
        const char* name;
        bool allowSkip;
        UINT message;
        WPARAM wParam;
        bool closeRequested;
    } cases[] = {
        {"Esc", false, WM_COMMAND, IDCANCEL, true},
        {"close box", false, WM_CLOSE, 0, true},
        {"Esc with Skip", true, WM_COMMAND, IDCANCEL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatusWindow status;
        status.SetStrings(L"C:\\pkg\\setup.exe", L"Product Setup", L"Product");
        status.ShowText(IDS_PREPARING, c.allowSkip);
        ASSERT_TRUE(status.exists());
        ASSERT_NE(status.closeRequested(), nullptr);
        EXPECT_EQ(WaitForSingleObject(status.closeRequested(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
        SendMessageW(status.window(), c.message, c.wParam, 0);
        EXPECT_EQ(WaitForSingleObject(status.closeRequested(), 0) == WAIT_OBJECT_0, c.closeRequested);
        EXPECT_EQ(status.skipped(), c.allowSkip);
        EXPECT_TRUE(IsWindow(status.window())) << "the run's end closes it";
    }
}

TEST_F(StatusWindowTest, WithoutATitleItIsMadeFromTheProductTitleOrThePath) {
    const struct {
        const wchar_t* productTitle;
        // The title given to SetStrings is empty in both cases. "Product" then yields "Product
        // Setup"; with an empty product title the path takes its place before " Setup".
        const wchar_t* title;
    } cases[] = {{L"Product", L"Product Setup"}, {L"", L"C:\\pkg\\setup.exe Setup"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.title));
        StatusWindow status;
        status.SetStrings(L"C:\\pkg\\setup.exe", L"", c.productTitle);
        status.ShowText(IDS_PREPARING, false);
        ASSERT_TRUE(status.exists());
        EXPECT_EQ(TextOf(status.window()), c.title);
    }
}

// Closing from another thread: the window's own thread destroys it while it pumps messages.
TEST_F(StatusWindowTest, ClosingFromAnotherThreadWaitsForTheWindowToGo) {
    StatusWindow status;
    status.SetStrings(L"C:\\pkg\\setup.exe", L"Product Setup", L"Product");
    status.ShowText(IDS_SEARCHING, false);
    HWND window = status.window();
    // The new thread gets the address of a local object, so this function must not return before
    // that thread has finished. The loop below waits for it and keeps dispatching messages, since
    // only the creating thread can destroy its window.
    HANDLE closer = CreateThread(
        nullptr, 0, [](void* parameter) WINAPI -> DWORD {
            static_cast<StatusWindow*>(parameter)->Close();
            return 0;
        },
        &status, 0, nullptr);
    ASSERT_NE(closer, nullptr);
    while (MsgWaitForMultipleObjects(1, &closer, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) PumpMessages(0);
    // The loop also ends when 30 seconds pass without a message or when the wait fails. This check
    // with no waiting time tells those endings from a thread that really finished.
    EXPECT_EQ(WaitForSingleObject(closer, 0), WAIT_OBJECT_0);
    CloseHandle(closer);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(status.exists());
}

TEST_F(StatusWindowTest, Screenshot) {
    StatusWindow status;
    status.SetStrings(L"C:\\pkg\\setup.exe", L"Vandrel Prerequisites Setup", L"Vandrel Prerequisites");
    status.ShowText(IDS_SEARCHING, false);
    ASSERT_TRUE(status.exists());
    // The window paints itself only while its messages are dispatched, so this has to come before
    // the picture is taken.
    PumpMessages(500);
    EXPECT_EQ(TakeScreenshot(L"status-window"), 0u);
}

// A box whose noted owner has gone is still shown and answered (here by a click from another
// thread), instead of failing at once with no answer.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "platform/core/OwnedMessageBox.h"
#include "support/GuiSandbox.h"

namespace {

constexpr const wchar_t* kCaption = L"Owned message box test";

// Clicks the button of the box once it is shown; gives up after a minute.
void AnswerBox(int button) {
    for (int i = 0; i < 600; ++i) {
        HWND box = FindWindowW(L"#32770", kCaption);
        if (box && IsWindowVisible(box)) {
            PostMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0);
            return;
        }
        Sleep(100);
    }
}

}  // namespace

TEST(GuiOwnedMessageBoxTest, AnOwnerThatHasGoneStillGetsItsAnswer) {
    if (!InGuiSandbox()) GTEST_SKIP() << "windows are shown only in the GUI sandbox";
    const struct {
        const char* name;
        bool ownerGone;
    } cases[] = {{"owner gone", true}, {"owner present", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(owner, nullptr);
        if (c.ownerGone) DestroyWindow(owner);
        std::thread answer(AnswerBox, IDNO);
        EXPECT_EQ(ShowOwnedMessageBox(owner, L"Restart?", kCaption, MB_YESNO | MB_ICONINFORMATION), IDNO);
        answer.join();
        if (!c.ownerGone) DestroyWindow(owner);
    }
}

// The unattended guarantee: every silent run of the end-to-end cases is watched for windows of
// the chainer's process when the test command runs them on a virtual display (Harness.h). This
// checks that the watcher itself sees a window that appears.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/Harness.h"

TEST(Unattended, TheWatcherSeesAWindowOfTheProcess) {
    if (!e2e::WatchingWindows()) GTEST_SKIP() << "windows are watched only on the virtual display";
    std::wstring program = test::BinaryFolder() + L"\\ShowsWindow.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(process.hThread);
    std::vector<std::wstring> windows;
    EXPECT_EQ(e2e::WaitWatchingWindows(process.hProcess, 60000, windows), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(process.hProcess);
    EXPECT_NE(std::find_if(windows.begin(), windows.end(),
                           [](const std::wstring& w) { return w.ends_with(L"|Watcher check"); }),
              windows.end())
        << windows.size() << " windows seen";
}

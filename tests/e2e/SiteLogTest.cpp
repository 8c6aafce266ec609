// A silent run that opens sites whose addresses carry passwords: the log shows each password
// as "***", also one that holds an unescaped "@", while the browser gets the address as
// configured. (The GUI sandbox runs the same with a display; this runs in every pass.)
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/Harness.h"
#include "support/BrowserRecorder.h"

TEST(SiteLogTest, ASilentRunLogsSitesWithTheirPasswordsHidden) {
    const struct {
        std::wstring url;
        std::wstring logged;
    } sites[] = {
        {L"http://user:secret-one@127.0.0.1:9/first", L"http://user:***@127.0.0.1:9/first"},
        {L"https://a%20b:secret@two@127.0.0.1:9/second?x=1", L"https://a%20b:***@127.0.0.1:9/second?x=1"},
        {L"http://nobody@127.0.0.1:9/third", L"http://nobody@127.0.0.1:9/third"},
    };
    test::BrowserRecorder browser;
    e2e::Package package;
    std::wstring text = L"[GeneralOptions]\nOptions=q\n[PREREQUISITES]\n";
    for (size_t i = 0; i < std::size(sites); ++i) text += L"App" + std::to_wstring(i + 1) + L"=Site" + std::to_wstring(i + 1) + L"\n";
    for (size_t i = 0; i < std::size(sites); ++i)
        // A search that never finds anything keeps the site to be opened.
        text += L"[App" + std::to_wstring(i + 1) + L"]\nOpenSite=" + sites[i].url +
                L"\nSearchType1=2\nSearchString1=HKCU\\Software\\VandrelTests\\NoSuchSite\\Site\nVerMin1=1.0\n";
    package.WriteIni(text + L"[PREREQ_CHAINER]\nLogFile=run.log\n");
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);

    std::vector<std::string> expected;
    std::vector<std::wstring> logged;
    for (const auto& site : sites) {
        expected.push_back(test::WideToUtf8(site.url));
        logged.push_back(L"Launching URL:" + site.logged);
    }
    std::vector<std::string> opened = browser.WaitForAddresses(std::size(sites));
    // The browsers start side by side.
    std::sort(opened.begin(), opened.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
    const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
    EXPECT_TRUE(e2e::ContainsInOrder(lines, logged));
    for (const std::wstring& line : lines) EXPECT_EQ(line.find(L"secret"), std::wstring::npos) << test::WideToUtf8(line);
}

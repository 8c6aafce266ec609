#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "e2e/Harness.h"
#include "support/TestServers.h"
#include "support/TestSupport.h"

namespace e2e {

// The base of the end-to-end tests. The runs share HKCU with every other test of the prefix, so
// each case starts and ends without the interboot key and without the test's own key (where its
// installers note that they ran and its searches look): a case never finds what an earlier run
// left there.
class EndToEndTest : public ::testing::Test {
protected:
    // ownKey: below HKCU; empty for a test that keeps none.
    explicit EndToEndTest(std::wstring ownKey = L"") : ownKey_(std::move(ownKey)) {}

    void SetUp() override { CleanUp(); }
    void TearDown() override { CleanUp(); }
    // Also between the cases of a table. A test with more to forget adds it here.
    virtual void CleanUp() {
        if (!ownKey_.empty()) test::DeleteRegTree(HKEY_CURRENT_USER, ownKey_);
        test::DeleteRegTree(HKEY_CURRENT_USER, kInterbootKey);
    }

private:
    std::wstring ownKey_;
};

// An end-to-end test whose runs talk to the test servers.
class ServedEndToEndTest : public EndToEndTest {
protected:
    using EndToEndTest::EndToEndTest;

    void SetUp() override {
        ASSERT_TRUE(test::UseTestServers(servers_));
        ASSERT_FALSE(test::ServedMd5("installer.exe").empty());
        EndToEndTest::SetUp();
    }

    // The section keys that vouch for the served installer.exe (the recording installer).
    static std::wstring InstallerMd5() { return L"MD5=" + test::ServedMd5("installer.exe") + L"\n"; }
    static std::wstring InstallerSha256() { return L"SHA256=" + test::ServedSha256("installer.exe") + L"\n"; }

    test::TestServers servers_;
};

}  // namespace e2e

// Installers vouched for by a pinned signature instead of a digest, over every source and when
// found present: only a file signed by a pinned publisher (its key, its certificate or its CA's),
// untouched and of at least MinFileVersion, is ever launched.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"
#include "support/SigningFixtures.h"
#include "support/TestSupport.h"

using e2e::Package;

namespace {

const std::wstring kValueKey = L"Software\\VandrelTests\\SignedInstaller";

// "a1.key ca.cert" -> "sha256:...;cert:..."
std::wstring Signer(const std::wstring& names) {
    std::wstring text;
    for (std::size_t start = 0; start <= names.size();) {
        std::size_t end = names.find(L' ', start);
        if (end == std::wstring::npos) end = names.size();
        const std::wstring pin = test::FixturePin(names.substr(start, end - start));
        EXPECT_FALSE(pin.empty()) << "no pin " << names.substr(start, end - start);
        text += (text.empty() ? L"" : L" ; ") + pin;
        start = end + 1;
    }
    return text;
}

enum class Source { Http, Https, Ftp, Present };

class SignerTest : public e2e::ServedEndToEndTest {
protected:
    SignerTest() : ServedEndToEndTest(kValueKey) {}

    void SetUp() override {
        ASSERT_FALSE(test::FixturePin(L"ca.key").empty()) << "the signing fixtures were not built";
        ServedEndToEndTest::SetUp();
    }

    std::wstring UrlOf(Source source, const std::wstring& file) const {
        const std::wstring path = L"/signed/" + file;
        switch (source) {
        case Source::Http:
            return servers_.HttpUrl(path);
        case Source::Ftp:
            return servers_.FtpUrl(servers_.ftp, path);
        default:
            return servers_.HttpsUrl(path);
        }
    }
};

}  // namespace

TEST_F(SignerTest, OnlyAFileSignedByAPinnedPublisherIsLaunched) {
    const std::wstring verifiedA = L"Signature verified:Test Publisher A";
    const std::wstring failed = L"Signature check failed:";
    const struct {
        const wchar_t* file;
        const wchar_t* pins;  // names in the fixtures' pins.txt
        const wchar_t* minFileVersion;
        std::wstring logLine;  // the line the check writes
    } cases[] = {
        {L"signed-a.exe", L"a1.key", L"", verifiedA},
        {L"signed-a.exe", L"ca.cert", L"2.0", verifiedA},
        // The vendor's new build behind the same address, signed with a renewed leaf.
        {L"signed-a-renewed.exe", L"ca.key", L"", verifiedA},
        {L"signed-a-renewed.exe", L"a1.key", L"", failed + L"no certificate of the signer Test Publisher A matches the pins"},
        {L"signed-a-renewed.exe", L"a1.key a2.key", L"", verifiedA},
        {L"signed-b.exe", L"a1.key ca.key", L"", failed + L"no certificate of the signer Test Publisher B matches the pins"},
        {L"forged.exe", L"ca.key", L"", failed + L"no certificate of the signer Test Publisher A matches the pins"},
        {L"unsigned.exe", L"ca.key", L"", failed + L"the file has no signature"},
        {L"tampered.exe", L"ca.key", L"", failed + L"the image does not match its signature"},
        {L"signed-a-old.exe", L"ca.key", L"2.0", failed + L"the file version 1.0 is below the minimum 2.0"},
    };
    const struct {
        const char* name;
        Source source;
    } sources[] = {{"http", Source::Http}, {"https", Source::Https}, {"ftp", Source::Ftp}, {"present", Source::Present}};
    for (const auto& s : sources) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << s.name << ": " << c.file << " against " << c.pins
                                            << " MinFileVersion=" << c.minFileVersion);
            CleanUp();
            Package package;
            const bool accepted = c.logLine.starts_with(L"Signature verified:");
            package.WriteIni(L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
                             L"\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nUrl=" + UrlOf(s.source, c.file) +
                             L"\nFolder=signed?setup.exe\nSigner=" + Signer(c.pins) + L"\nMinFileVersion=" +
                             c.minFileVersion + L"\nOptions=m\nNoUiCommandLine=--set-hkcu " + kValueKey +
                             L" Runtime 2.0\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
                             L"\\Runtime\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\n");
            const std::wstring file = package.path(L"dl\\signed\\setup.exe");
            if (s.source == Source::Present) {
                ASSERT_TRUE(CreateDirectoryW(package.path(L"dl").c_str(), nullptr));
                ASSERT_TRUE(CreateDirectoryW(package.path(L"dl\\signed").c_str(), nullptr));
                ASSERT_TRUE(CopyFileW(test::SignedFixture(c.file).c_str(), file.c_str(), FALSE));
            }
            const e2e::RunResult run = package.Run();
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(run.exitCode, accepted ? 0u : 1u);
            EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey), accepted);
            const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
            const std::wstring verdict = s.source == Source::Present
                                             ? (accepted ? L"Present file passed the download checks:" + file
                                                         : L"Present file failed the download checks:" + file)
                                             : (accepted ? L"Downloaded file was accepted."
                                                         : L"Downloaded file was rejected.(Invalid size or MD5).");
            EXPECT_TRUE(e2e::ContainsInOrder(lines, {c.logLine, verdict}));
            if (accepted) {
                EXPECT_TRUE(e2e::ContainsInOrder(lines, {verdict, L"Launching file:" + file, L"Return code of launched file:0"}));
            } else {
                EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Downloaded file was rejected.(Invalid size or MD5)."}));
                EXPECT_FALSE(e2e::ContainsInOrder(lines, {L"Launching file:" + file}));
                EXPECT_FALSE(test::Exists(file + L".calls")) << "a rejected installer ran";
            }
        }
    }
}

// A signature replaces no check that is also given, and a version alone vouches for nothing
// over plain HTTP.
TEST_F(SignerTest, DigestsStandBesideTheSignature) {
    const std::wstring caPin = test::FixturePin(L"ca.key");
    const struct {
        const char* name;
        std::wstring section;
        bool accepted;
    } cases[] = {
        {"wrong MD5", L"Signer=" + caPin + L"\nMD5=" + std::wstring(32, L'0') + L"\n", false},
        {"right SHA256", L"Signer=" + caPin + L"\nSHA256=" + test::ServedSha256("signed/signed-a.exe") + L"\n", true},
        {"MinFileVersion without Signer", L"MinFileVersion=2.0\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CleanUp();
        Package package;
        package.WriteIni(L"[GeneralOptions]\nOptions=q\nDownloadFolder=" + package.path(L"dl") +
                         L"\n[PREREQUISITES]\nApp1=Runtime\n[App1]\nUrl=" + UrlOf(Source::Http, L"signed-a.exe") + L"\n" +
                         c.section + L"Options=m\nNoUiCommandLine=--set-hkcu " + kValueKey +
                         L" Runtime 2.0\nSearchType1=2\nSearchString1=HKCU\\" + kValueKey +
                         L"\\Runtime\nVerMin1=1.0\n[PREREQ_CHAINER]\nLogFile=run.log\n");
        const e2e::RunResult run = package.Run();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.accepted ? 0u : 1u);
        EXPECT_EQ(test::RegKeyExists(HKEY_CURRENT_USER, kValueKey), c.accepted);
        const std::vector<std::wstring> lines = e2e::ReadLogLines(package.path(L"run.log"));
        EXPECT_TRUE(e2e::ContainsInOrder(
            lines, {c.accepted ? L"Downloaded file was accepted." : L"Downloaded file was rejected.(Invalid size or MD5)."}));
    }
}

// Signer and MinFileVersion on the held file: the signature must be valid and come from a
// chain that holds a pinned key or certificate, reached from the signing certificate by
// signatures that verify; the file's own version must reach the minimum.
#include <gtest/gtest.h>

#include "download/AuthenticodeSignature.h"
#include "download/SignerChecks.h"
#include "download/SignerPins.h"
#include "support/SigningFixtures.h"

namespace {

std::wstring Pins(const std::wstring& names) {
    std::wstring text;
    for (std::size_t start = 0; start <= names.size();) {
        std::size_t end = names.find(L' ', start);
        if (end == std::wstring::npos) end = names.size();
        text += test::FixturePin(names.substr(start, end - start)) + L";";
        start = end + 1;
    }
    EXPECT_TRUE(IsValidSigner(text)) << text;
    return text;
}

}  // namespace

TEST(SignerChecks, TheChainMustHoldAPinnedCertificate) {
    ASSERT_FALSE(test::FixturePin(L"a1.key").empty()) << "the signing fixtures were not built";
    const struct {
        const wchar_t* file;
        const wchar_t* pins;  // names in pins.txt
        SignatureVerdict verdict;
    } cases[] = {
        {L"signed-a.exe", L"a1.key", SignatureVerdict::Verified},
        {L"signed-a.exe", L"a1.cert", SignatureVerdict::Verified},
        {L"signed-a.exe", L"ca.key", SignatureVerdict::Verified},
        {L"signed-a.exe", L"ca.cert", SignatureVerdict::Verified},
        // A renewal brings a new leaf: its CA's pin still holds, the old leaf's does not.
        {L"signed-a-renewed.exe", L"ca.key", SignatureVerdict::Verified},
        {L"signed-a-renewed.exe", L"a1.key", SignatureVerdict::NoPinMatches},
        {L"signed-a-renewed.exe", L"a1.key a2.key", SignatureVerdict::Verified},
        {L"signed-b.exe", L"a1.key ca.key", SignatureVerdict::NoPinMatches},
        {L"signed-b.exe", L"caB.cert", SignatureVerdict::Verified},
        {L"unsigned.exe", L"ca.key", SignatureVerdict::NoSignature},
        {L"tampered.exe", L"ca.key", SignatureVerdict::ImageMismatch},
        // Its certificate names the CA as issuer and the signature carries the CA, but the CA
        // never signed it.
        {L"forged.exe", L"ca.key", SignatureVerdict::NoPinMatches},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " against " << c.pins);
        const std::wstring path = test::SignedFixture(c.file);
        const FileHold hold = FileHold::Take(path);
        ASSERT_TRUE(hold.held());
        const SignatureCheck check = CheckAuthenticodeSignature(hold.get(), path, Pins(c.pins));
        EXPECT_EQ(check.verdict, c.verdict) << std::hex << check.status;
        if (c.verdict == SignatureVerdict::Verified) {
            EXPECT_EQ(check.signerSubject, std::wstring(c.file).find(L"-b") != std::wstring::npos ? L"Test Publisher B"
                                                                                                 : L"Test Publisher A");
        }
    }
}

TEST(SignerChecks, SignerAndMinFileVersionAreCheckedTogether) {
    const std::wstring caPin = test::FixturePin(L"ca.key");
    ASSERT_FALSE(caPin.empty());
    const struct {
        const wchar_t* file;
        std::wstring signer;
        const wchar_t* minFileVersion;
        bool passes;
    } cases[] = {
        {L"signed-a.exe", caPin, L"", true},
        {L"signed-a.exe", caPin, L"2.0", true},
        {L"signed-a-old.exe", caPin, L"", true},
        {L"signed-a-old.exe", caPin, L"2.0", false},
        {L"signed-a-old.exe", caPin, L"1.0.0.1", false},
        // The version alone applies to any file, signed or not.
        {L"unsigned.exe", L"", L"2.0.0.0", true},
        {L"unsigned.exe", L"", L"2.0.0.1", false},
        {L"unsigned.exe", L"", L"no digits", false},
        {L"unsigned.exe", L"", L"", true},
        // A Signer that names no valid pin lets nothing through.
        {L"signed-a.exe", L"sha256:00", L"", false},
        {L"signed-a.exe", L";", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " Signer=" << c.signer << " MinFileVersion=" << c.minFileVersion);
        const std::wstring path = test::SignedFixture(c.file);
        const FileHold hold = FileHold::Take(path);
        ASSERT_TRUE(hold.held());
        Prerequisite prereq;
        prereq.Signer = c.signer;
        prereq.MinFileVersion = c.minFileVersion;
        EXPECT_EQ(PassesSignerChecks(prereq, hold, path), c.passes);
    }
}

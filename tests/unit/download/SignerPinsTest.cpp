// The Signer value's pins and the certificate walk that finds what a "sha256:" pin hashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/CertificateDer.h"
#include "download/SignerPins.h"

namespace {

const std::wstring kA(64, L'a');
const std::wstring kB(64, L'b');

}  // namespace

TEST(SignerPins, AValueIsValidOnlyWhenEveryItemIsAPin) {
    const struct {
        std::wstring text;
        bool valid;
        std::wstring badItem;
    } cases[] = {
        {L"sha256:" + kA, true, L""},
        {L" cert:" + std::wstring(64, L'B') + L" ;sha256:" + kA + L";", true, L""},
        {L";;", false, L""},  // no pin at all
        {L"", false, L""},
        {L"sha256:" + kA + L";sha1:" + std::wstring(40, L'a'), false, L"sha1:" + std::wstring(40, L'a')},
        {L"SHA256:" + kA, false, L"SHA256:" + kA},
        {L"cert:" + kA.substr(1), false, L"cert:" + kA.substr(1)},
        {L"cert:" + kA + L"a", false, L"cert:" + kA + L"a"},
        {L"cert:" + kA.substr(1) + L"g", false, L"cert:" + kA.substr(1) + L"g"},
        {L"cert: " + kA, false, L"cert: " + kA},
        {kA, false, kA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Signer=" << std::string(c.text.begin(), c.text.end()));
        std::wstring bad;
        EXPECT_EQ(IsValidSigner(c.text, &bad), c.valid);
        EXPECT_EQ(bad, c.badItem);
    }
}

TEST(SignerPins, AKeyPinMatchesOnlyTheKeyAndACertificatePinOnlyTheCertificate) {
    // Digests are computed in lower case; pins may be written in either.
    const std::wstring signer = L"sha256:" + std::wstring(64, L'A') + L";cert:" + kB;
    EXPECT_TRUE(SignerNamesCertificate(signer, kA, L""));
    EXPECT_TRUE(SignerNamesCertificate(signer, L"", kB));
    EXPECT_FALSE(SignerNamesCertificate(signer, kB, kA));
    EXPECT_FALSE(SignerNamesCertificate(signer, L"", L""));
    EXPECT_FALSE(SignerNamesCertificate(signer, kA.substr(1), L""));
    EXPECT_FALSE(SignerNamesCertificate(L"", kA, kB));
    // A malformed item beside a good pin: the good one still names its certificate, but the
    // value as a whole is refused before any certificate is looked at.
    EXPECT_TRUE(SignerNamesCertificate(L"sha1:00;cert:" + kB, L"", kB));
    EXPECT_FALSE(IsValidSigner(L"sha1:00;cert:" + kB));
}

namespace {

// A certificate's outline: SEQUENCE { tbs SEQUENCE { [0] version, serial, algorithm, issuer,
// validity, subject, key, ... }, ... }, with one-byte lengths.
std::vector<std::uint8_t> Element(std::uint8_t tag, const std::vector<std::uint8_t>& contents) {
    std::vector<std::uint8_t> out{tag, static_cast<std::uint8_t>(contents.size())};
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& parts) {
    std::vector<std::uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

const std::vector<std::uint8_t> kKey = Element(0x30, {0x30, 0x00, 0x03, 0x01, 0x00});

std::vector<std::uint8_t> Certificate(bool withVersion) {
    std::vector<std::vector<std::uint8_t>> fields;
    if (withVersion) fields.push_back(Element(0xA0, {0x02, 0x01, 0x02}));
    for (std::uint8_t tag : {0x02, 0x30, 0x30, 0x30, 0x30}) fields.push_back(Element(tag, {0x05}));
    fields.push_back(kKey);
    fields.push_back(Element(0xA3, {}));
    return Element(0x30, Joined({Element(0x30, Joined(fields)), Element(0x30, {}), Element(0x03, {0x00})}));
}

}  // namespace

TEST(CertificateDer, FindsTheKeyWithOrWithoutAVersionAndRefusesBrokenEncodings) {
    for (bool withVersion : {true, false}) {
        SCOPED_TRACE(withVersion ? "version 3" : "version 1");
        const std::vector<std::uint8_t> certificate = Certificate(withVersion);
        DerBytes key;
        ASSERT_TRUE(FindSubjectPublicKeyInfo(DerBytes{certificate.data(), certificate.size()}, key));
        EXPECT_EQ(std::vector<std::uint8_t>(key.data, key.data + key.size), kKey);
        // Every shorter prefix is cut inside some element.
        for (std::size_t size = 0; size < certificate.size(); ++size)
            EXPECT_FALSE(FindSubjectPublicKeyInfo(DerBytes{certificate.data(), size}, key)) << size;
    }
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } broken[] = {
        {"indefinite length", {0x30, 0x80, 0x00, 0x00}},
        {"length past the end", {0x30, 0x82, 0xFF, 0xFF, 0x00}},
        {"five length bytes", {0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}},
        {"multi-byte tag", {0x3F, 0x01, 0x00}},
        {"not a sequence", {0x31, 0x00}},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        DerBytes key;
        EXPECT_FALSE(FindSubjectPublicKeyInfo(DerBytes{b.bytes.data(), b.bytes.size()}, key));
    }
}

// chainer-check --pins on the signing fixtures: it prints the pins openssl computes, and the
// pins it prints are the ones the chainer accepts.
#include <gtest/gtest.h>

#include "checker/CheckerCommand.h"
#include "download/AuthenticodeSignature.h"
#include "support/SigningFixtures.h"
#include "support/TestSupport.h"
#include "sys/FileHold.h"

namespace {

// Turns a fixture's name into the UTF-8 path that the command line takes, while the chainer's own
// check below gets the wide path.
std::string Utf8Path(const std::wstring& name) { return test::WideToUtf8(test::SignedFixture(name)); }

}  // namespace

TEST(SignaturePins, PrintsThePinsOfEveryCertificateInTheSignature) {
    // An empty pin would turn the searches below into searches for blank text, so the test stops
    // here.
    ASSERT_FALSE(test::FixturePin(L"a2.key").empty()) << "the signing fixtures were not built";
    std::string out;
    std::string err;
    ASSERT_EQ(RunCheckerCommand({"--pins", Utf8Path(L"signed-a-renewed.exe")}, out, err), 0) << err;
    // The two spaces before and the newline after tie each pin to a whole indented line, so a
    // longer text that merely contains the pin doesn't match.
    for (const wchar_t* name : {L"a2.key", L"a2.cert", L"ca.key", L"ca.cert"})
        EXPECT_NE(out.find("  " + test::WideToUtf8(test::FixturePin(name)) + "\n"), std::string::npos) << name;
    EXPECT_NE(out.find("Test Publisher A\n"), std::string::npos);
    EXPECT_NE(out.find("Chainer Test Signing CA\n"), std::string::npos);
    // a1's key didn't make this signature, so its pin must not be offered.
    EXPECT_EQ(out.find(test::WideToUtf8(test::FixturePin(L"a1.key"))), std::string::npos);

    // Every pin printed makes the chainer accept the file.
    const std::wstring path = test::SignedFixture(L"signed-a-renewed.exe");
    const FileHold hold = FileHold::Take(path);
    ASSERT_TRUE(hold.held());
    std::size_t printed = 0;
    // A pin starts three characters after the newline found, and its own closing newline can open
    // the next match. In "X\n  p1\n  p2\n" the first match is at 1, its text runs from 4 to 6, and
    // the search from 2 then finds 6.
    for (std::size_t start = out.find("\n  "); start != std::string::npos; start = out.find("\n  ", start + 1)) {
        const std::size_t end = out.find('\n', start + 3);
        const std::wstring pin = test::Utf8ToWide(out.substr(start + 3, end - start - 3));
        SCOPED_TRACE(out.substr(start + 3, end - start - 3));
        EXPECT_EQ(CheckAuthenticodeSignature(hold.get(), path, pin).verdict, SignatureVerdict::Verified);
        ++printed;
    }
    // Two certificates with a key pin and a certificate pin each. The count also fails if the loop
    // found nothing to check.
    EXPECT_EQ(printed, 4u);
}

TEST(SignaturePins, AFileWithoutASignatureOrNoProgramAtAllIsAnError) {
    const struct {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"unsigned", Utf8Path(L"unsigned.exe"), ": no signature\n"},
        {"no program", Utf8Path(L"pins.txt"), ": not a PE file\n"},
        {"missing", Utf8Path(L"missing.exe"), "cannot read"},
    };
    // A failure returns 2, explains itself in err alone and leaves out empty, so a caller never
    // takes an error text for a pin.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        std::string err;
        EXPECT_EQ(RunCheckerCommand({"--pins", c.path}, out, err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_TRUE(out.empty());
    }
}

// What a signed file and a Signer value can bring: pin lists of any text, certificates and
// whole files of any bytes, read by the certificate walk that the chainer and chainer-check
// share. The first byte chooses: odd, the rest is a Signer value; even, the rest is a file.
#include <string>
#include <vector>

#include "checker/SignaturePins.h"
#include "download/CertificateDer.h"
#include "download/SignerPins.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        FuzzInput input(data + 1, size - 1);
        const WString text = input.Rest();
        std::vector<SignerPin> pins;
        WString bad;
        const bool valid = ParseSignerPins(text, pins, &bad);
        FUZZ_CHECK(valid == bad.empty() || !valid);
        for (const SignerPin& pin : pins) {
            FUZZ_CHECK(pin.digest.size() == 64);
            FUZZ_CHECK(MatchesAnyPin(pins, pin.kind == PinKind::PublicKey ? pin.digest : L"",
                                     pin.kind == PinKind::Certificate ? pin.digest : L""));
            // A pin printed is a pin read.
            std::vector<SignerPin> again;
            FUZZ_CHECK(ParseSignerPins(PinText(pin.kind, pin.digest), again) && again.size() == 1);
        }
        if (!valid) FUZZ_CHECK(pins.empty() && text.find(bad) != WString::npos);
        return 0;
    }
    const DerBytes bytes{data + 1, size - 1};
    DerBytes key;
    if (FindSubjectPublicKeyInfo(bytes, key))
        FUZZ_CHECK(key.data >= bytes.data && key.data + key.size <= bytes.data + bytes.size);
    std::vector<SignatureCertificate> certificates;
    std::string reason;
    const bool read = ReadSignatureCertificates(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                                                certificates, reason);
    FUZZ_CHECK(read == !certificates.empty());
    for (const SignatureCertificate& certificate : certificates) {
        FUZZ_CHECK(certificate.publicKeyPin.size() == 7 + 64);
        FUZZ_CHECK(certificate.certificatePin.size() == 5 + 64);
    }
    return 0;
}

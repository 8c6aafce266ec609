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
        WString bad;
        const bool valid = IsValidSigner(text, &bad);
        if (!valid && !bad.empty()) FUZZ_CHECK(text.find(bad) != WString::npos);
        if (valid) FUZZ_CHECK(bad.empty());
        // Each pin written in the value names the certificate of its digest.
        for (std::size_t at = text.find(kCertificatePinPrefix); at != WString::npos && valid;
             at = text.find(kCertificatePinPrefix, at + 1)) {
            WString digest = text.substr(at + 5, 64);
            for (wchar_t& c : digest)
                if (c >= L'A' && c <= L'F') c = static_cast<wchar_t>(c - L'A' + L'a');
            if (at + 5 + 64 <= text.size() && (at + 69 == text.size() || text[at + 69] == L';' || text[at + 69] == L' ' || text[at + 69] == L'\t'))
                FUZZ_CHECK(SignerNamesCertificate(text, L"", digest));
        }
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

/*
 * Finds the certificates inside a PE file's Authenticode signature and prints hashes that can pin
 * them. SignatureBlob locates the PKCS #7 data, CertificateSet steps through its DER structure to
 * the certificates, and ReadSignatureCertificates makes a name and two pins of each for
 * PrintSignaturePins. The DerBytes passed between them point into the file's byte string, which
 * must therefore outlive them; the finished results are strings of their own. The code reads what
 * the signature carries and does not check the signature itself.
 */
#include "checker/SignaturePins.h"

#include "checker/ConfigFile.h"
#include "checker/Sha256.h"
#include "checker/Utf8.h"
#include "download/CertificateDer.h"
#include "download/SignerPins.h"

namespace {

constexpr std::size_t kPeOffsetField = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
// Where the security directory (the fifth data directory) lies in each optional header.
constexpr std::size_t kPe32SecurityDirectory = 128;
// The data directories start at 96 or 112 in the optional header, and four entries of 8 bytes
// precede the fifth: 96 + 32 = 128 and 112 + 32 = 144.
constexpr std::size_t kPe32PlusSecurityDirectory = 144;
constexpr std::size_t kWinCertificateHeader = 8;
constexpr std::uint16_t kPkcsSignedData = 2;
// 1.2.840.113549.1.7.2, the content type of signed data.
constexpr std::uint8_t kSignedDataOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
// 2.5.4.3, the common name.
constexpr std::uint8_t kCommonNameOid[] = {0x55, 0x04, 0x03};
constexpr int kExitFine = 0;
constexpr int kExitCannot = 2;

// Reads width bytes, at most 4, with the lowest first: the bytes 0B 01 give 0x10B. It checks no
// bounds, so each caller has to prove that the range lies inside the file. The cast to an unsigned
// byte stops a char of 0x80 or more from spreading its sign over the higher bits.
std::uint32_t Little(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

template <std::size_t N>
bool Is(const DerBytes& bytes, const std::uint8_t (&expected)[N]) {
    // N comes from the array's type, so a longer identifier that merely starts with the expected
    // bytes does not match.
    if (bytes.size != N) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (bytes.data[i] != expected[i]) return false;
    return true;
}

// The PKCS #7 blob of the first signature in the security directory.
bool SignatureBlob(const std::string& bytes, DerBytes& blob, std::string& reason) {
    // The reason is set ahead of the checks it explains, so every return below leaves the text of
    // the stage that failed.
    reason = "not a PE file";
    if (bytes.size() < kPeOffsetField + 4 || bytes.compare(0, 2, "MZ") != 0) return false;
    const std::size_t pe = Little(bytes, kPeOffsetField, 4);
    // Testing pe against the size first keeps the subtraction from wrapping. The 26 bytes asked
    // for are the 4 of the PE mark, the COFF header and the 2 of the magic read next. The mark
    // needs its explicit length, as a plain literal would end at its first null.
    if (pe > bytes.size() || bytes.size() - pe < 4 + kCoffHeaderSize + 2 || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return false;
    const std::size_t optional = pe + 4 + kCoffHeaderSize;
    const std::uint16_t magic = static_cast<std::uint16_t>(Little(bytes, optional, 2));
    if (magic != kPe32Magic && magic != kPe32PlusMagic) return false;
    const std::size_t directory =
        optional + (magic == kPe32Magic ? kPe32SecurityDirectory : kPe32PlusSecurityDirectory);
    // The directory entry is 8 bytes, an offset and a size of 4 each; the first test keeps the
    // subtraction from wrapping in a tiny file.
    if (bytes.size() < 8 || directory > bytes.size() - 8) return false;
    reason = "no signature";
    // The security directory gives a file offset, not an address.
    const std::size_t offset = Little(bytes, directory, 4);
    const std::size_t size = Little(bytes, directory + 4, 4);
    if (offset == 0 || size == 0) return false;
    reason = "the signature lies outside the file";
    // Written as a subtraction, because offset + size could wrap where std::size_t has 32 bits.
    // The last test makes the header reads below stay inside the file.
    if (offset > bytes.size() || size > bytes.size() - offset || size < kWinCertificateHeader) return false;
    const std::size_t length = Little(bytes, offset, 4);
    reason = "the signature is not Authenticode";
    // length counts the 8-byte header too, which is why it may not be smaller and why the header
    // is taken off below. It can be less than size, since the directory may hold further entries
    // after this one.
    if (Little(bytes, offset + 6, 2) != kPkcsSignedData || length < kWinCertificateHeader || length > size) return false;
    blob = DerBytes{reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset + kWinCertificateHeader,
                    length - kWinCertificateHeader};
    return true;
}

// ContentInfo { signedData, [0] SignedData { version, digestAlgorithms, contentInfo, [0] certificates ... } }
bool CertificateSet(DerBytes blob, DerBytes& set) {
    DerElement element;
    DerElement field;
    DerBytes rest;
    if (!ReadDerElement(blob, element, rest) || element.tag != der_tag::Sequence) return false;
    // The object identifier comes first in ContentInfo; rest then holds what follows it, the [0]
    // wrapper around SignedData.
    if (!ReadDerElement(element.contents, field, rest) || field.tag != der_tag::ObjectId || !Is(field.contents, kSignedDataOid))
        return false;
    if (!ReadDerElement(rest, element, rest) || element.tag != der_tag::ContextConstructed0) return false;
    if (!ReadDerElement(element.contents, element, rest) || element.tag != der_tag::Sequence) return false;
    DerBytes fields = element.contents;
    // Steps over version, digestAlgorithms and contentInfo, whose contents do not matter here.
    for (int skip = 0; skip < 3; ++skip) {
        if (!ReadDerElement(fields, field, rest)) return false;
        fields = rest;
    }
    // The certificates are optional in SignedData, so the fourth field may be something else; its
    // tag decides.
    if (!ReadDerElement(fields, field, rest) || field.tag != der_tag::ContextConstructed0) return false;
    set = field.contents;
    return true;
}

// The first common name in the subject: the field after the validity.
std::string CommonName(DerBytes certificate) {
    DerElement element;
    DerBytes rest;
    // The first read opens the certificate, the second the signed part inside it, whose fields are
    // walked from here.
    if (!ReadDerElement(certificate, element, rest) || !ReadDerElement(element.contents, element, rest)) return "";
    DerBytes fields = element.contents;
    DerElement field;
    if (!ReadDerElement(fields, field, rest)) return "";
    // The read above only peeks, as fields has not moved. A [0] tag means that the optional
    // version is present, so five fields precede the subject: version, serial number, algorithm,
    // issuer and validity. Without it there are four.
    for (int skip = field.tag == der_tag::ContextConstructed0 ? 5 : 4; skip > 0; --skip) {
        if (!ReadDerElement(fields, field, rest)) return "";
        fields = rest;
    }
    if (!ReadDerElement(fields, field, rest) || field.tag != der_tag::Sequence) return "";
    for (DerBytes names = field.contents; names.size > 0;) {
        DerElement relative;
        DerElement attribute;
        DerElement type;
        DerElement value;
        DerBytes inner;
        // Each pass takes one relative name off the list and opens its first attribute; once the
        // type is read, inner holds the value.
        if (!ReadDerElement(names, relative, names) || !ReadDerElement(relative.contents, attribute, inner) ||
            !ReadDerElement(attribute.contents, type, inner) || !ReadDerElement(inner, value, inner))
            return "";
        if (type.tag == der_tag::ObjectId && Is(type.contents, kCommonNameOid))
            return std::string(reinterpret_cast<const char*>(value.contents.data), value.contents.size);
    }
    return "";
}

std::string Pin(const wchar_t* prefix, DerBytes bytes) {
    return ToUtf8(prefix) + Sha256Hex(bytes.data, bytes.size);
}

}  // namespace

bool ReadSignatureCertificates(const std::string& fileBytes, std::vector<SignatureCertificate>& certificates,
                               std::string& reason) {
    certificates.clear();
    DerBytes blob;
    if (!SignatureBlob(fileBytes, blob, reason)) return false;
    DerBytes set;
    // Replaces the text left by SignatureBlob, which fills reason even when it succeeds. Callers
    // must go by the return value, not by an empty reason.
    reason = "the signature holds no certificate that can be read";
    if (!CertificateSet(blob, set)) return false;
    while (set.size > 0) {
        DerElement certificate;
        DerBytes publicKeyInfo;
        // An element that cannot be read hides where the next one starts, so the walk ends but
        // keeps the certificates already found.
        if (!ReadDerElement(set, certificate, set)) break;
        // The set has already moved past this element, so one of another kind, or one without a
        // readable key, is skipped without ending the walk.
        if (certificate.tag != der_tag::Sequence || !FindSubjectPublicKeyInfo(certificate.whole, publicKeyInfo)) continue;
        certificates.push_back(SignatureCertificate{CommonName(certificate.whole), Pin(kPublicKeyPinPrefix, publicKeyInfo),
                                                    Pin(kCertificatePinPrefix, certificate.whole)});
    }
    return !certificates.empty();
}

// Returns the process exit code: 0 when pins were printed, 2 when the file or its signature could
// not be read. In the second case the message goes to err and out stays unchanged.
int PrintSignaturePins(const std::string& path, std::string& out, std::string& err) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        err += "chainer-check: cannot read " + path + "\n";
        return kExitCannot;
    }
    std::vector<SignatureCertificate> certificates;
    std::string reason;
    if (!ReadSignatureCertificates(bytes, certificates, reason)) {
        err += "chainer-check: " + path + ": " + reason + "\n";
        return kExitCannot;
    }
    out += path + ": the certificates of its signature; pin the publisher's key, or its CA's to survive a renewal\n";
    for (const SignatureCertificate& certificate : certificates) {
        out += (certificate.subject.empty() ? std::string("(no common name)") : certificate.subject) + "\n";
        out += "  " + certificate.publicKeyPin + "\n";
        out += "  " + certificate.certificatePin + "\n";
    }
    return kExitFine;
}

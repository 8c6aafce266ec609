#include "download/CertificateDer.h"

namespace {

constexpr std::uint8_t kLongLengthFlag = 0x80;
// Four length bytes: a certificate of more than 4 GiB is no certificate.
constexpr std::size_t kMaxLengthBytes = 4;
// version [0], serialNumber, signature, issuer, validity, subject come before the key.
constexpr int kFieldsBeforeKeyWithoutVersion = 5;

}  // namespace

bool ReadDerElement(DerBytes bytes, DerElement& element, DerBytes& rest) {
    if (bytes.data == nullptr || bytes.size < 2) return false;
    const std::uint8_t tag = bytes.data[0];
    // Multi-byte tags do not occur in the structures read here.
    if ((tag & 0x1F) == 0x1F) return false;
    std::size_t header = 2;
    std::size_t length = bytes.data[1];
    if (length & kLongLengthFlag) {
        const std::size_t lengthBytes = length & ~static_cast<std::size_t>(kLongLengthFlag);
        // 0x80 alone is the indefinite length, which DER forbids.
        if (lengthBytes == 0 || lengthBytes > kMaxLengthBytes || bytes.size - 2 < lengthBytes) return false;
        length = 0;
        for (std::size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | bytes.data[2 + i];
        header += lengthBytes;
    }
    if (length > bytes.size - header) return false;
    element.tag = tag;
    element.whole = DerBytes{bytes.data, header + length};
    element.contents = DerBytes{bytes.data + header, length};
    rest = DerBytes{bytes.data + header + length, bytes.size - header - length};
    return true;
}

bool FindSubjectPublicKeyInfo(DerBytes certificate, DerBytes& publicKeyInfo) {
    DerElement outer;
    DerElement tbs;
    DerBytes rest;
    if (!ReadDerElement(certificate, outer, rest) || outer.tag != der_tag::Sequence) return false;
    if (!ReadDerElement(outer.contents, tbs, rest) || tbs.tag != der_tag::Sequence) return false;
    DerBytes fields = tbs.contents;
    DerElement field;
    if (!ReadDerElement(fields, field, rest)) return false;
    // The version is optional; without it the serial number comes first.
    int skip = field.tag == der_tag::ContextConstructed0 ? kFieldsBeforeKeyWithoutVersion + 1
                                                         : kFieldsBeforeKeyWithoutVersion;
    for (; skip > 0; --skip) {
        if (!ReadDerElement(fields, field, rest)) return false;
        fields = rest;
    }
    if (!ReadDerElement(fields, field, rest) || field.tag != der_tag::Sequence) return false;
    publicKeyInfo = field.whole;
    return true;
}

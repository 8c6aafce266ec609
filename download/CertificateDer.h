#pragma once
#include <cstddef>
#include <cstdint>

// A slice of DER bytes; it owns nothing.
struct DerBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// One DER element: its tag, the whole element (tag, length and contents) and its contents.
struct DerElement {
    std::uint8_t tag = 0;
    DerBytes whole;
    DerBytes contents;
};

namespace der_tag {
inline constexpr std::uint8_t Integer = 0x02;
inline constexpr std::uint8_t ObjectId = 0x06;
inline constexpr std::uint8_t Sequence = 0x30;
inline constexpr std::uint8_t Set = 0x31;
inline constexpr std::uint8_t ContextConstructed0 = 0xA0;
}  // namespace der_tag

// Reads the element at the start of bytes: single-byte tags and definite lengths only, as DER
// has them; false when the element does not fit. rest receives what follows it.
bool ReadDerElement(DerBytes bytes, DerElement& element, DerBytes& rest);

// The subjectPublicKeyInfo element (tag, length and contents) of an X.509 certificate.
bool FindSubjectPublicKeyInfo(DerBytes certificate, DerBytes& publicKeyInfo);

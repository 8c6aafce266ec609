#pragma once
#include <cstddef>

#include "platform/core/WString.h"

// What a pin names: the SHA-256 of a certificate's SubjectPublicKeyInfo, which stays the same
// when a certificate is renewed on the same key, or of the whole certificate.
inline constexpr wchar_t kPublicKeyPinPrefix[] = L"sha256:";
inline constexpr wchar_t kCertificatePinPrefix[] = L"cert:";

// A Signer value holds items separated by ";"; blanks around an item and empty items are
// ignored; each item is one of the prefixes followed by 64 hexadecimal characters of any case.

// Whether the value names at least one pin and nothing else. When an item is no pin, badItem
// receives it as written.
bool IsValidSigner(const WString& signer, WString* badItem = nullptr);

// Whether one certificate, given by the SHA-256 texts of its SubjectPublicKeyInfo and of its
// whole encoding (lower-case hexadecimal), matches a pin of the value. Items that are no pin
// match nothing.
bool SignerNamesCertificate(const WString& signer, const WString& publicKeyDigest, const WString& certificateDigest);

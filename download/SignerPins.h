#pragma once
#include <vector>

#include "platform/core/WString.h"

// What a pin names: the SHA-256 of a certificate's SubjectPublicKeyInfo ("sha256:"), which
// stays the same when a certificate is renewed on the same key, or of the whole certificate
// ("cert:").
enum class PinKind { PublicKey, Certificate };

struct SignerPin {
    PinKind kind = PinKind::PublicKey;
    WString digest;  // 64 lower-case hexadecimal characters
};

// The pins of a Signer value: items separated by ";", blanks around an item and empty items
// ignored, each "sha256:" or "cert:" followed by 64 hexadecimal characters of any case. False
// when an item is anything else; badItem then receives that item as written.
bool ParseSignerPins(const WString& text, std::vector<SignerPin>& pins, WString* badItem = nullptr);

// Whether one certificate, given by the SHA-256 texts of its SubjectPublicKeyInfo and of its
// whole encoding (lower-case hexadecimal), matches a pin.
bool MatchesAnyPin(const std::vector<SignerPin>& pins, const WString& publicKeyDigest,
                   const WString& certificateDigest);

// The prefixed text of a pin, as the Signer value writes it.
WString PinText(PinKind kind, const WString& digest);

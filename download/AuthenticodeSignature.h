#pragma once
#include <windows.h>

#include <cstdint>
#include "platform/core/WString.h"

enum class SignatureVerdict {
    Verified,       // a valid signature whose chain holds a pinned certificate
    NoSignature,
    ImageMismatch,  // the bytes are not the ones that were signed
    NoPinMatches,   // validly signed, but by nobody the pins name
    NotVerified,    // any other refusal of the system's verification; status says which
};

struct SignatureCheck {
    SignatureVerdict verdict = SignatureVerdict::NotVerified;
    std::uint32_t status = 0;  // what the system's verification answered
    WString signerSubject;     // the signing certificate's subject, once the signature is valid
};

// Verifies the Authenticode signature of an open file (read through the handle, so that what
// is verified is what the handle holds; path only names it) without any UI and without going
// to the network for revocation, then looks for a pinned certificate in the signer's chain:
// the signing certificate itself or one of its issuers.
// signer is the Signer value that holds the pins.
SignatureCheck CheckAuthenticodeSignature(HANDLE file, const WString& path, const WString& signer);

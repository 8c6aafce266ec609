/*
 * Runs the signature check before the version check and stops at the first failure. Each failure
 * goes through one helper, which logs the reason, hands it to the optional outcome and yields
 * false. The signer is recorded as soon as its signature verifies, so an outcome can carry both a
 * signer and a reason when the version check then fails.
 */
#include "download/SignerChecks.h"

#include "download/AuthenticodeSignature.h"
#include "download/MinimumFileVersion.h"
#include "download/SignerPins.h"
#include "platform/core/HexText.h"
#include "platform/diagnostics/Logger.h"

namespace {

bool Fails(const WString& reason, SignerCheckOutcome* outcome) {
    if (LoggingEnabled) Logger::WriteLine(L"Signature check failed:" + reason);
    if (outcome) outcome->reason = reason;
    return false;
}

// Expects a verdict other than Verified, which would fall to the default and read as an error.
WString ReasonFor(const SignatureCheck& check) {
    switch (check.verdict) {
    case SignatureVerdict::NoSignature:
        return L"the file has no signature";
    case SignatureVerdict::ImageMismatch:
        return L"the image does not match its signature";
    case SignatureVerdict::NoPinMatches:
        return L"no certificate of the signer " + check.signerSubject + L" matches the pins";
    default: {
        WString reason = L"the signature could not be verified, error ";
        AppendHex(reason, check.status);
        return reason;
    }
    }
}

}  // namespace

bool PassesSignerChecks(const Prerequisite& prereq, const FileHold& hold, const WString& path,
                        SignerCheckOutcome* outcome) {
    if (!prereq.Signer.empty()) {
        // An item that is no pin is an author's mistake that nothing should run past.
        if (!IsValidSigner(prereq.Signer)) return Fails(L"the Signer value holds no valid pin", outcome);
        // Only a Signer whose items are all pins gets here, so NoPinMatches cannot come from a
        // malformed one.
        const SignatureCheck check = CheckAuthenticodeSignature(hold.get(), path, prereq.Signer);
        if (check.verdict != SignatureVerdict::Verified) return Fails(ReasonFor(check), outcome);
        if (LoggingEnabled) Logger::WriteLine(L"Signature verified:" + check.signerSubject);
        if (outcome) outcome->signer = check.signerSubject;
    }
    if (!prereq.MinFileVersion.empty()) {
        VersionNumber minimum;
        // An unreadable minimum fails the file instead of dropping the check.
        if (!ParseVersion(prereq.MinFileVersion, minimum)) return Fails(L"the MinFileVersion value is not a version", outcome);
        VersionNumber actual;
        if (!HasMinimumFileVersion(path, minimum, actual))
            return Fails(L"the file version " + FormatVersion(actual) + L" is below the minimum " +
                         FormatVersion(minimum), outcome);
    }
    return true;
}

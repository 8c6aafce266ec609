/*
 * Decides whether a file carries an Authenticode signature that leads to a pinned publisher.
 * CheckAuthenticodeSignature has WinVerifyTrust judge the file through a TrustState, then compares
 * the certificates of the resulting chain with the signer pins by their SHA-256 digests. The chain
 * belongs to the verification's state, so it may be read only while the TrustState lives. Where no
 * verdict is set explicitly, the result keeps the default one of SignatureCheck, with the status
 * beside it.
 */
#include "download/AuthenticodeSignature.h"

#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include "download/CertificateDer.h"
#include "download/ContentDigest.h"
#include "download/SignerPins.h"
#include "platform/core/SystemLibrary.h"

namespace {

using WinVerifyTrustFn = LONG(WINAPI*)(HWND, GUID*, LPVOID);
using ProvDataFromStateDataFn = CRYPT_PROVIDER_DATA*(WINAPI*)(HANDLE);
using ProvSignerFromChainFn = CRYPT_PROVIDER_SGNR*(WINAPI*)(CRYPT_PROVIDER_DATA*, DWORD, BOOL, DWORD);
using CertGetNameStringWFn = DWORD(WINAPI*)(PCCERT_CONTEXT, DWORD, DWORD, void*, LPWSTR, DWORD);

// Members are initialised in the order of declaration, so the two libraries must stay above the
// pointers taken from them. complete() has to be asked before any pointer is called.
struct TrustFunctions {
    SystemLibrary wintrust{L"wintrust.dll"};
    SystemLibrary crypt32{L"crypt32.dll"};
    WinVerifyTrustFn verify = wintrust.Get<WinVerifyTrustFn>("WinVerifyTrust");
    ProvDataFromStateDataFn providerData = wintrust.Get<ProvDataFromStateDataFn>("WTHelperProvDataFromStateData");
    ProvSignerFromChainFn signer = wintrust.Get<ProvSignerFromChainFn>("WTHelperGetProvSignerFromChain");
    CertGetNameStringWFn nameOf = crypt32.Get<CertGetNameStringWFn>("CertGetNameStringW");

    bool complete() const { return verify && providerData && signer && nameOf; }
};

// The verification's state stays open while the chain is read and is closed with this object.
class TrustState {
public:
    // Windows receives pointers to the members and to the characters of path, and the destructor
    // passes them again. Therefore path must outlive the object, and copying is disabled.
    TrustState(const TrustFunctions& functions, HANDLE file, const WString& path) : functions_(functions) {
        fileInfo_.cbStruct = sizeof fileInfo_;
        fileInfo_.pcwszFilePath = path.c_str();
        fileInfo_.hFile = file;
        data_.cbStruct = sizeof data_;
        data_.dwUIChoice = WTD_UI_NONE;
        data_.fdwRevocationChecks = WTD_REVOKE_NONE;
        data_.dwUnionChoice = WTD_CHOICE_FILE;
        data_.pFile = &fileInfo_;
        data_.dwStateAction = WTD_STATEACTION_VERIFY;
        // An offline machine must never wait for a revocation list.
        data_.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
        status_ = static_cast<std::uint32_t>(functions_.verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_));
    }
    // Closing needs the same action and data as the verification, since data_ holds the state
    // handle. Pointers obtained from Signer() are invalid afterwards.
    ~TrustState() {
        data_.dwStateAction = WTD_STATEACTION_CLOSE;
        functions_.verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    TrustState(const TrustState&) = delete;
    TrustState& operator=(const TrustState&) = delete;

    std::uint32_t status() const { return status_; }
    // Asks for the first signer, not a countersigner such as a time stamp. The result is owned by
    // the verification state and must not be freed by the caller.
    const CRYPT_PROVIDER_SGNR* Signer() const {
        CRYPT_PROVIDER_DATA* provider = functions_.providerData(data_.hWVTStateData);
        return provider ? functions_.signer(provider, 0, FALSE, 0) : nullptr;
    }

private:
    // Only a reference, so the functions must be declared before the state, as
    // CheckAuthenticodeSignature does; they are then destroyed after the closing call.
    const TrustFunctions& functions_;
    GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO fileInfo_{};
    WINTRUST_DATA data_{};
    std::uint32_t status_ = 0;
};

WString Sha256Of(const BYTE* data, std::size_t size) {
    ContentDigest digest(DigestKind::Sha256);
    if (!digest.Start()) return WString();
    digest.Add(data, static_cast<std::uint32_t>(size));
    return digest.Finish();
}

// Offers two digests for the comparison: one of the public key information, which stays the same
// when a certificate is renewed with the same key, and one of the whole certificate, which changes
// with each issue.
bool MatchesPin(const WString& signer, PCCERT_CONTEXT certificate) {
    DerBytes publicKeyInfo;
    const DerBytes whole{certificate->pbCertEncoded, certificate->cbCertEncoded};
    const WString keyDigest =
        FindSubjectPublicKeyInfo(whole, publicKeyInfo) ? Sha256Of(publicKeyInfo.data, publicKeyInfo.size) : WString();
    return SignerNamesCertificate(signer, keyDigest, Sha256Of(whole.data, whole.size));
}

// The chain is the one the system built from the signing certificate up, each issuer found by
// its signature: a certificate that merely travels in the signature is not in it.
bool ChainHoldsPin(const CRYPT_PROVIDER_SGNR& chain, const WString& signer) {
    // A match at any level is enough, so a pin on an issuer accepts every signing certificate
    // whose chain passes through it.
    for (DWORD i = 0; i < chain.csCertChain; ++i)
        if (chain.pasCertChain[i].pCert != nullptr && MatchesPin(signer, chain.pasCertChain[i].pCert)) return true;
    return false;
}

WString SubjectOf(const TrustFunctions& functions, PCCERT_CONTEXT certificate) {
    // Room for 255 characters and the terminator; zeroed, so it is a valid empty text before the
    // call.
    wchar_t name[256] = {};
    functions.nameOf(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256);
    return name;
}

}  // namespace

SignatureCheck CheckAuthenticodeSignature(HANDLE file, const WString& path, const WString& signer) {
    SignatureCheck check;
    const TrustFunctions functions;
    if (!functions.complete()) {
        check.status = ERROR_PROC_NOT_FOUND;
        return check;
    }
    const TrustState state(functions, file, path);
    check.status = state.status();
    // Only success and an untrusted root go on to the pins. Other failures, an expired certificate
    // for instance, return here with their status kept for the caller.
    switch (check.status) {
    case ERROR_SUCCESS:
    // The pin is the anchor of trust, so a publisher's own root need not be in the machine's store.
    case static_cast<std::uint32_t>(CERT_E_UNTRUSTEDROOT):
        break;
    case static_cast<std::uint32_t>(TRUST_E_NOSIGNATURE):
    case static_cast<std::uint32_t>(TRUST_E_SUBJECT_FORM_UNKNOWN):
        check.verdict = SignatureVerdict::NoSignature;
        return check;
    case static_cast<std::uint32_t>(TRUST_E_BAD_DIGEST):
        check.verdict = SignatureVerdict::ImageMismatch;
        return check;
    default:
        return check;
    }
    const CRYPT_PROVIDER_SGNR* chain = state.Signer();
    // The count is tested before element 0 is read, and SubjectOf needs that certificate to exist.
    if (chain == nullptr || chain->csCertChain == 0 || chain->pasCertChain[0].pCert == nullptr) return check;
    // Element 0 is the signing certificate itself. Its subject is filled in before the pins are
    // compared, so a NoPinMatches result can still name who signed.
    check.signerSubject = SubjectOf(functions, chain->pasCertChain[0].pCert);
    check.verdict = ChainHoldsPin(*chain, signer) ? SignatureVerdict::Verified : SignatureVerdict::NoPinMatches;
    return check;
}

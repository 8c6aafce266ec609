#include "download/AuthenticodeSignature.h"

#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include "download/CertificateDer.h"
#include "download/ContentDigest.h"
#include "platform/core/SystemLibrary.h"

namespace {

using WinVerifyTrustFn = LONG(WINAPI*)(HWND, GUID*, LPVOID);
using ProvDataFromStateDataFn = CRYPT_PROVIDER_DATA*(WINAPI*)(HANDLE);
using ProvSignerFromChainFn = CRYPT_PROVIDER_SGNR*(WINAPI*)(CRYPT_PROVIDER_DATA*, DWORD, BOOL, DWORD);
using VerifyCertificateSignatureFn = BOOL(WINAPI*)(HCRYPTPROV_LEGACY, DWORD, const BYTE*, DWORD, PCERT_PUBLIC_KEY_INFO);
using CertGetNameStringWFn = DWORD(WINAPI*)(PCCERT_CONTEXT, DWORD, DWORD, void*, LPWSTR, DWORD);

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

struct TrustFunctions {
    SystemLibrary wintrust{L"wintrust.dll"};
    SystemLibrary crypt32{L"crypt32.dll"};
    WinVerifyTrustFn verify = wintrust.Get<WinVerifyTrustFn>("WinVerifyTrust");
    ProvDataFromStateDataFn providerData = wintrust.Get<ProvDataFromStateDataFn>("WTHelperProvDataFromStateData");
    ProvSignerFromChainFn signer = wintrust.Get<ProvSignerFromChainFn>("WTHelperGetProvSignerFromChain");
    VerifyCertificateSignatureFn verifyLink = crypt32.Get<VerifyCertificateSignatureFn>("CryptVerifyCertificateSignature");
    CertGetNameStringWFn nameOf = crypt32.Get<CertGetNameStringWFn>("CertGetNameStringW");

    bool complete() const { return verify && providerData && signer && verifyLink && nameOf; }
};

// The verification's state stays open while the chain is read and is closed with this object.
class TrustState {
public:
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
    ~TrustState() {
        data_.dwStateAction = WTD_STATEACTION_CLOSE;
        functions_.verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    TrustState(const TrustState&) = delete;
    TrustState& operator=(const TrustState&) = delete;

    std::uint32_t status() const { return status_; }
    const CRYPT_PROVIDER_SGNR* Signer() const {
        CRYPT_PROVIDER_DATA* provider = functions_.providerData(data_.hWVTStateData);
        return provider ? functions_.signer(provider, 0, FALSE, 0) : nullptr;
    }

private:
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

bool MatchesPin(const std::vector<SignerPin>& pins, PCCERT_CONTEXT certificate) {
    DerBytes publicKeyInfo;
    const DerBytes whole{certificate->pbCertEncoded, certificate->cbCertEncoded};
    const WString keyDigest =
        FindSubjectPublicKeyInfo(whole, publicKeyInfo) ? Sha256Of(publicKeyInfo.data, publicKeyInfo.size) : WString();
    return MatchesAnyPin(pins, keyDigest, Sha256Of(whole.data, whole.size));
}

// Whether the chain the verification built reaches a pinned certificate. Each step up is
// checked here by its signature: the verification may let a chain stand that does not hold
// together once its root is not trusted, and only the pin is trusted here.
bool ChainHoldsPin(const TrustFunctions& functions, const CRYPT_PROVIDER_SGNR& signer, const std::vector<SignerPin>& pins) {
    for (DWORD i = 0; i < signer.csCertChain; ++i) {
        PCCERT_CONTEXT certificate = signer.pasCertChain[i].pCert;
        if (certificate == nullptr) return false;
        if (i > 0) {
            PCCERT_CONTEXT issued = signer.pasCertChain[i - 1].pCert;
            if (!functions.verifyLink(0, kEncoding, issued->pbCertEncoded, issued->cbCertEncoded,
                                      &certificate->pCertInfo->SubjectPublicKeyInfo))
                return false;
        }
        if (MatchesPin(pins, certificate)) return true;
    }
    return false;
}

WString SubjectOf(const TrustFunctions& functions, PCCERT_CONTEXT certificate) {
    wchar_t name[256] = {};
    functions.nameOf(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256);
    return name;
}

}  // namespace

SignatureCheck CheckAuthenticodeSignature(HANDLE file, const WString& path, const std::vector<SignerPin>& pins) {
    SignatureCheck check;
    const TrustFunctions functions;
    if (!functions.complete()) {
        check.status = ERROR_PROC_NOT_FOUND;
        return check;
    }
    const TrustState state(functions, file, path);
    check.status = state.status();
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
    const CRYPT_PROVIDER_SGNR* signer = state.Signer();
    if (signer == nullptr || signer->csCertChain == 0 || signer->pasCertChain[0].pCert == nullptr) return check;
    check.signerSubject = SubjectOf(functions, signer->pasCertChain[0].pCert);
    check.verdict = ChainHoldsPin(functions, *signer, pins) ? SignatureVerdict::Verified : SignatureVerdict::NoPinMatches;
    return check;
}

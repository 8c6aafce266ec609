#include "download/SignerPins.h"

namespace {

constexpr wchar_t kPublicKeyPrefix[] = L"sha256:";
constexpr wchar_t kCertificatePrefix[] = L"cert:";
constexpr WString::size_type kDigestLength = 64;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

WString Trimmed(const WString& text, WString::size_type begin, WString::size_type end) {
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Lower-case hexadecimal, or empty when the text is not exactly 64 hexadecimal characters.
WString DigestText(const WString& text) {
    if (text.size() != kDigestLength) return WString();
    WString digest;
    for (wchar_t c : text) {
        if (c >= L'A' && c <= L'F') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return WString();
        digest += c;
    }
    return digest;
}

bool ParsePin(const WString& item, SignerPin& pin) {
    for (PinKind kind : {PinKind::PublicKey, PinKind::Certificate}) {
        const WString prefix = kind == PinKind::PublicKey ? kPublicKeyPrefix : kCertificatePrefix;
        if (!item.starts_with(prefix)) continue;
        pin.kind = kind;
        pin.digest = DigestText(item.substr(prefix.size()));
        return !pin.digest.empty();
    }
    return false;
}

}  // namespace

bool ParseSignerPins(const WString& text, std::vector<SignerPin>& pins, WString* badItem) {
    pins.clear();
    WString::size_type begin = 0;
    while (begin <= text.size()) {
        WString::size_type end = text.find(L';', begin);
        if (end == WString::npos) end = text.size();
        const WString item = Trimmed(text, begin, end);
        begin = end + 1;
        if (item.empty()) continue;
        SignerPin pin;
        if (!ParsePin(item, pin)) {
            pins.clear();
            if (badItem) *badItem = item;
            return false;
        }
        pins.push_back(pin);
    }
    return true;
}

bool MatchesAnyPin(const std::vector<SignerPin>& pins, const WString& publicKeyDigest,
                   const WString& certificateDigest) {
    for (const SignerPin& pin : pins) {
        const WString& digest = pin.kind == PinKind::PublicKey ? publicKeyDigest : certificateDigest;
        if (!digest.empty() && digest == pin.digest) return true;
    }
    return false;
}

WString PinText(PinKind kind, const WString& digest) {
    return (kind == PinKind::PublicKey ? kPublicKeyPrefix : kCertificatePrefix) + digest;
}

/*
 * Splits a Signer value into index ranges and tests each range as a pin, copying no text except a
 * rejected item. Validation and matching use the same two helpers, so they agree on what a pin is.
 * Validation stops at a bad item, while matching passes over it, so a caller that wants malformed
 * values refused validates first.
 */
#include "download/SignerPins.h"

#include "platform/core/AsciiCase.h"
#include "platform/core/AsciiText.h"

namespace {

constexpr std::size_t kDigestLength = 64;

// One item of the value, blanks trimmed: [begin, end).
struct Item {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The next non-empty item from `from` on; false when none is left.
bool NextItem(const WString& text, std::size_t& from, Item& item) {
    while (from <= text.size()) {
        std::size_t end = text.find(L';', from);
        if (end == WString::npos) end = text.size();
        item.begin = from;
        item.end = end;
        // After the last item this is size() + 1, which makes the next call return false.
        from = end + 1;
        while (item.begin < item.end && IsSpaceOrTab(text[item.begin])) ++item.begin;
        while (item.end > item.begin && IsSpaceOrTab(text[item.end - 1])) --item.end;
        if (item.begin < item.end) return true;
    }
    return false;
}

bool HasPrefix(const WString& text, const Item& item, const wchar_t* prefix, std::size_t length) {
    // The exact length keeps the 64 digest characters inside the item: a public key pin is 7 + 64
    // = 71 long.
    return item.end - item.begin == length + kDigestLength && text.compare(item.begin, length, prefix) == 0;
}

// Whether the item is a well-formed pin; isKey tells its kind. The digest is its last 64 characters.
bool ReadPin(const WString& text, const Item& item, bool& isKey) {
    isKey = HasPrefix(text, item, kPublicKeyPinPrefix, sizeof kPublicKeyPinPrefix / sizeof(wchar_t) - 1);
    if (!isKey && !HasPrefix(text, item, kCertificatePinPrefix, sizeof kCertificatePinPrefix / sizeof(wchar_t) - 1))
        return false;
    for (std::size_t i = item.end - kDigestLength; i < item.end; ++i)
        if (!IsHexDigit(text[i])) return false;
    return true;
}

bool DigestIs(const WString& text, const Item& item, const WString& digest) {
    // A digest of another length, such as an empty one, matches nothing; only the pin's side is
    // lowered below, so digest must come in lower case.
    if (digest.size() != kDigestLength) return false;
    for (std::size_t i = 0; i < kDigestLength; ++i)
        if (AsciiLower(text[item.end - kDigestLength + i]) != digest[i]) return false;
    return true;
}

}  // namespace

bool IsValidSigner(const WString& signer, WString* badItem) {
    std::size_t from = 0;
    Item item;
    bool isKey = false;
    bool any = false;
    while (NextItem(signer, from, item)) {
        if (!ReadPin(signer, item, isKey)) {
            if (badItem) *badItem = signer.substr(item.begin, item.end - item.begin);
            return false;
        }
        any = true;
    }
    // Still false for a value of only blanks and semicolons, such as " ; ".
    return any;
}

bool SignerNamesCertificate(const WString& signer, const WString& publicKeyDigest, const WString& certificateDigest) {
    std::size_t from = 0;
    Item item;
    bool isKey = false;
    while (NextItem(signer, from, item))
        if (ReadPin(signer, item, isKey) && DigestIs(signer, item, isKey ? publicKeyDigest : certificateDigest))
            return true;
    return false;
}

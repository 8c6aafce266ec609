#include "download/DigestMatches.h"

namespace {

constexpr size_t kDigestLength = 32;

wchar_t LowerHexLetter(wchar_t c) { return c >= L'A' && c <= L'F' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

bool DigestMatches(const WString& computed, const WString& configured) {
    if (computed.size() != kDigestLength || configured.size() < kDigestLength) return false;
    for (size_t i = 0; i < kDigestLength; ++i)
        if (LowerHexLetter(configured[i]) != computed[i]) return false;
    return true;
}

/*
 * Compares two digest texts, folding case only in the configured one; the length check up front
 * keeps configured[i] in range.
 */
#include "download/DigestMatches.h"

namespace {

wchar_t LowerHexLetter(wchar_t c) { return c >= L'A' && c <= L'F' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

bool DigestMatches(const WString& computed, const WString& configured) {
    if (computed.empty() || configured.size() < computed.size()) return false;
    for (size_t i = 0; i < computed.size(); ++i)
        if (LowerHexLetter(configured[i]) != computed[i]) return false;
    return true;
}

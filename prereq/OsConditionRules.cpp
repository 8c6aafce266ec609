#include "prereq/OsConditionRules.h"

namespace {

const wchar_t kAll64BitSystems[] =
    L"Windows XP/Vista/Windows 7/Windows 8 x64/Windows 8.1 x64/Windows 10 x64/Windows 11 x64";
const wchar_t kAll32BitSystems[] =
    L"Windows 9x/ME/NT/2000/XP/Vista/Windows 7/Windows 8 x86/Windows 8.1 x86/Windows 10 x86";

bool Contains(const WString& text, wchar_t letter) { return text.find(letter) != WString::npos; }

bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Leading blanks, an optional sign, then digits up to the first other character; wraps
// in 32 bits instead of overflowing; only the low 16 bits matter to the caller.
std::uint32_t ParseLeadingInteger(const WString& text) {
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) negative = text[pos++] == L'-';
    std::uint32_t value = 0;
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos)
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - L'0');
    return negative ? 0u - value : value;
}

}  // namespace

std::vector<WString> SplitText(const WString& text, const WString& separator) {
    std::vector<WString> pieces;
    if (text.empty()) return pieces;
    // An empty separator would never advance; the whole text is then the only piece.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (size_t found = text.find(separator); found != WString::npos; found = text.find(separator, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

bool IsOsAllowed(const WString& winNTVersions, const WString& winNT64Versions, bool is64BitOs, const OsNames& names) {
    const WString& list = is64BitOs ? winNT64Versions : winNTVersions;
    if (list == (is64BitOs ? kAll64BitSystems : kAll32BitSystems)) return false;
    for (const WString& item : SplitText(list, L", "))
        if (item == names.versionName || item == names.familyName) return false;
    return true;
}

bool IsLanguageAllowed(const WString& languageList, std::uint16_t systemLangId) {
    if (languageList.empty()) return true;
    size_t start = 0;
    // Only entries closed by ";" count; text after the last one is ignored.
    for (size_t end = languageList.find(L';'); end != WString::npos; end = languageList.find(L';', start)) {
        const std::uint32_t entry = ParseLeadingInteger(languageList.substr(start, end - start));
        if (static_cast<std::uint16_t>(entry & 0xFFFFu) == systemLangId) return true;
        start = end + 1;
    }
    return false;
}

bool IsArchitectureAllowed(const WString& options, const NativeMachine& native) {
    switch (native.answer) {
    case NativeMachine::Answer::CallFailed: return true;
    case NativeMachine::Answer::Reported:
        if (native.machine == kMachineArm64) return !Contains(options, L'c');
        return !Contains(options, L'd');
    case NativeMachine::Answer::FunctionAbsent: break;
    }
    // Without the function the system predates ARM64 support.
    return !Contains(options, L'd');
}

/*
 * Decides whether section and key names are known and, for others, proposes the closest known
 * spelling. The two halves compare differently: the recognising functions want an exact match
 * including case, while the suggesting ones lower the case and allow a few slips. Numbered names
 * such as App2 or SearchString3 are recognised through PrerequisiteNumber as a fixed part and a
 * number. The tables are constant and handed out by reference; they are filled during start-up, so
 * initialisers of globals in other sources must not call in here.
 */
#include "checker/KnownKeys.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/AsciiCase.h"

namespace {

WString LowerText(const WString& text) {
    WString lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
    return lower;
}

// Edit distance with adjacent transpositions ("Serach" is one slip from "Search").
std::size_t Distance(const WString& a, const WString& b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j of b. For "serach"
    // and "search", d[4][4] takes d[2][2] + 1 = 1 through the swap, where two replacements would
    // cost 2. Letters are compared exactly, so the caller lowers the case first.
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

// Long keys are compared letter by letter only when short; a slip allowance that grows with
// the length keeps "Url" from matching every three-letter word.
WString Nearest(const WString& word, const std::vector<WString>& candidates) {
    // The table in Distance grows with the product of both lengths, so this limit bounds the work
    // for a very long key.
    if (word.size() > 64) return WString();
    const WString lower = LowerText(word);
    WString best;
    std::size_t bestDistance = 0;
    for (const WString& candidate : candidates) {
        const std::size_t distance = Distance(lower, LowerText(candidate));
        // An empty best marks the first candidate. After that only a smaller distance replaces it,
        // so on a tie the earlier table entry wins.
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // Under 4 letters only case may differ, as in "url" for Url; from 4 to 7 one slip is allowed,
    // as in "Optons"; from 8 on, two.
    const std::size_t allowed = word.size() >= 8 ? 2 : (word.size() >= 4 ? 1 : 0);
    return !best.empty() && bestDistance <= allowed ? best : WString();
}

const std::vector<WString> kGeneralKeys = {
    L"MainAppCmdLine", L"Options",       L"UpdatesUrl",         L"ProductVersion", L"MinWIVer",
    L"DownloadFolder", L"MainAppURL",    L"LanguageList",       L"ExtractionFolder", L"KeepFiles",
    L"PackJars",       L"AllPlatforms",  L"Is64PlatformTransf", L"Langs",          L"PackageCode",
    L"ProductCode",    L"DefaultProdCode", L"UpgradeCode",      L"ExtUIStub",      L"SaveExtUIStub",
    L"MsiCertData",    L"FileExtractFirst", L"AppxVersion",     L"AppxPkId",       L"UwpAppxURL"};
const std::vector<WString> kChainerKeys = {L"CleanupFiles", L"CleanupFolders", L"LogFile", L"CleanupScript", L"ResultFile"};
// VerMin and VerMax stand here as plain keys and again among the search stems, so both VerMin and
// VerMin1 are known.
const std::vector<WString> kPrerequisiteKeys = {
    L"VerMin",   L"VerMax",      L"WinNTVersions",      L"WinNT64Versions", L"SetupFile",       L"OpenSite",
    L"Url",      L"ExactSize",   L"MD5",                L"Operator",        L"CommandLine",     L"BasicUiCommandLine",
    L"NoUiCommandLine", L"Options", L"RetValPropName",  L"ParentPrereq",    L"Folder",          L"LanguageList",
    L"SHA256",   L"ReturnCodes", L"Timeout",   L"Signer",          L"MinFileVersion"};
const std::vector<WString> kSearchStems = {L"SearchType", L"SearchString", L"VerMin",
                                           L"VerMax",     L"RefContent",   L"SearchCmdLine"};
const std::vector<WString> kSectionNames = {L"GeneralOptions", L"PREREQUISITES", L"PREREQ_CHAINER", L"App1"};
const std::vector<WString> kNone;

}  // namespace

// 0 can mean "no match" because a leading zero is refused: "App12" gives 12, while "App0", "App01"
// and "App1x" give 0.
int PrerequisiteNumber(const WString& name, const WString& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const WString digits = name.substr(prefix.size());
    // At most nine digits, 999999999, keeps the number within a 32-bit int.
    if (digits.size() > 9 || digits[0] == L'0') return 0;
    int number = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return 0;
        number = number * 10 + (c - L'0');
    }
    return number;
}

SectionKind KindOfSection(const WString& name) {
    if (name == L"GeneralOptions") return SectionKind::General;
    if (name == L"PREREQ_CHAINER") return SectionKind::Chainer;
    if (name == L"PREREQUISITES") return SectionKind::Index;
    if (PrerequisiteNumber(name) != 0) return SectionKind::Prerequisite;
    return SectionKind::Unknown;
}

const std::vector<WString>& KnownSectionNames() { return kSectionNames; }

const std::vector<WString>& KnownKeys(SectionKind kind) {
    switch (kind) {
    case SectionKind::General: return kGeneralKeys;
    case SectionKind::Chainer: return kChainerKeys;
    case SectionKind::Prerequisite: return kPrerequisiteKeys;
    default: return kNone;
    }
}

const std::vector<WString>& SearchKeyStems() { return kSearchStems; }

bool SplitSearchKey(const WString& key, WString& stem, int& number) {
    for (const WString& candidate : kSearchStems) {
        const int n = PrerequisiteNumber(key, candidate);
        if (n != 0) {
            stem = candidate;
            number = n;
            return true;
        }
    }
    return false;
}

bool IsKnownKey(SectionKind kind, const WString& key) {
    if (kind == SectionKind::Index) return PrerequisiteNumber(key) != 0;
    const std::vector<WString>& keys = KnownKeys(kind);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return true;
    WString stem;
    int number = 0;
    return kind == SectionKind::Prerequisite && SplitSearchKey(key, stem, number);
}

WString NearestKnownKey(SectionKind kind, const WString& key) {
    if (kind == SectionKind::Index) {
        const WString lower = LowerText(key);
        // lower serves only for the prefix test; the digits come from key. "APP3" gives App3,
        // while "App03" gives nothing.
        if (lower.rfind(L"app", 0) == 0 && PrerequisiteNumber(L"App" + key.substr(3)) != 0) return L"App" + key.substr(3);
        return WString();
    }
    // A trailing number is kept and the rest compared with the search keys' stems.
    std::size_t digits = key.size();
    while (digits > 0 && key[digits - 1] >= L'0' && key[digits - 1] <= L'9') --digits;
    WString best;
    // Needs both a number and something before it. "SerachString2" splits into "SerachString" and
    // "2", and the corrected stem gives SearchString2.
    if (kind == SectionKind::Prerequisite && digits < key.size() && digits > 0) {
        const WString stem = Nearest(key.substr(0, digits), kSearchStems);
        if (!stem.empty()) best = stem + key.substr(digits);
    }
    // Also serves known keys that end in digits: "sha256" leaves the stem "sha", which fits no
    // search key, and the whole key then matches SHA256.
    if (best.empty()) best = Nearest(key, KnownKeys(kind));
    // A comment-looking line is an ordinary key to the chainer: ";SetupFile" is SetupFile commented out.
    if (best.empty() && !key.empty() && (key[0] == L';' || key[0] == L'#')) best = NearestKnownKey(kind, key.substr(1));
    return best == key ? WString() : best;
}

// Expects a name that KindOfSection calls Unknown: an exact "GeneralOptions" has distance 0 and
// would come back as its own suggestion.
WString NearestKnownSection(const WString& name) {
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= L'0' && name[digits - 1] <= L'9') --digits;
    if (digits < name.size() && digits > 0 && LowerText(name.substr(0, digits)) == L"app") {
        const WString fixed = L"App" + name.substr(digits);
        if (PrerequisiteNumber(fixed) != 0 && fixed != name) return fixed;
    }
    return Nearest(name, {L"GeneralOptions", L"PREREQUISITES", L"PREREQ_CHAINER"});
}

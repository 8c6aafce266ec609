#include "checker/ConfigWarnings.h"

#include <algorithm>

#include "checker/KnownKeys.h"
#include "checker/OptionLetters.h"
#include "checker/PeekKey.h"
#include "checker/SearchTypeNames.h"
#include "platform/core/DecimalText.h"
#include "prereq/VersionNumber.h"

namespace {

WString Number(std::size_t n) { return UnsignedDecimalText(n); }

WString JoinNames(const std::vector<WString>& names) {
    WString text;
    for (const WString& name : names) text += (text.empty() ? L"" : L", ") + name;
    return text;
}

bool StartsWithIgnoringCase(const WString& text, const wchar_t* lowerPrefix) {
    for (std::size_t i = 0; lowerPrefix[i] != L'\0'; ++i) {
        if (i >= text.size()) return false;
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != lowerPrefix[i]) return false;
    }
    return true;
}

class Collector {
public:
    void Add(const char* code, const WString& section, const WString& key, std::size_t line, const WString& message) {
        warnings_.push_back(Warning{code, section, key, line, message});
    }
    std::vector<Warning> Take() {
        std::stable_sort(warnings_.begin(), warnings_.end(),
                         [](const Warning& a, const Warning& b) { return a.line < b.line; });
        return std::move(warnings_);
    }

private:
    std::vector<Warning> warnings_;
};

void CheckEncoding(const ConfigFile& file, Collector& out) {
    if (file.byteCount == 0) {
        out.Add("empty-file", L"", L"", 0, L"the file is empty: the chainer sees no options and no prerequisites");
        return;
    }
    if (!file.hasByteOrderMark) {
        WString message =
            L"the file does not start with the UTF-16 byte-order mark FF FE; the chainer skips the first two bytes "
            L"whatever they are, so the first character is lost";
        if (file.looksLikeEightBitText)
            message += L"; the file looks like 8-bit text, which the chainer reads as UTF-16 and understands nothing of";
        out.Add("no-byte-order-mark", L"", L"", 0, message);
    }
    if (file.loneLineEndCount != 0) {
        WString message = L"a line ends in LF or CR alone; the chainer ends lines only at CR LF, so it joins such "
                          L"lines with the next one";
        if (file.crLfCount == 0) message += L": the whole file is one line and nothing in it is read";
        out.Add("lf-line-ends", L"", L"", file.firstLoneLineEndLine, message);
    }
    if (file.byteCount % 2 != 0)
        out.Add("odd-byte-count", L"", L"", 0,
                L"the file has an odd number of bytes (" + Number(file.byteCount) +
                    L"); the chainer drops the last byte");
}

// A value like scheme://user:password@host carries a secret into the setup package.
bool HasPassword(const WString& value) {
    const std::size_t scheme = value.find(L"://");
    if (scheme == WString::npos) return false;
    const std::size_t start = scheme + 3;
    const std::size_t authorityEnd = value.find_first_of(L"/?#", start);
    const WString authority = value.substr(start, authorityEnd == WString::npos ? WString::npos : authorityEnd - start);
    const std::size_t at = authority.rfind(L'@');
    return at != WString::npos && authority.substr(0, at).find(L':') != WString::npos;
}

std::size_t LineOf(const IniDocument& document, const WString& sectionName, const WString& key) {
    const IniSection* section = PeekSection(document, sectionName);
    const IniPair* pair = section != nullptr ? PeekKey(*section, key) : nullptr;
    return pair != nullptr ? pair->line : 0;
}

const IniPair* EarlierPair(const IniSection& section, const IniPair& pair) {
    const IniPair* first = PeekKey(section, pair.key);
    return first != &pair ? first : nullptr;
}

// A key that the loaders skip although its name is one they know: why it is skipped.
WString WhyKnownKeyIsUnread(const IniSection& section, const IniPair& pair, const ReportedPrerequisite* prereq) {
    if (prereq == nullptr) return WString();
    WString stem;
    int number = 0;
    if (SplitSearchKey(pair.key, stem, number)) {
        const std::size_t next = prereq->record.Searches.size() + 1;
        if (static_cast<std::size_t>(number) >= next)
            return L"never read: the searches end at SearchType" + Number(next) + L", which is missing";
    }
    if (pair.key == L"Url" || pair.key == L"OpenSite")
        if (const IniPair* location = PeekKey(section, prereq->locationKey))
            return L"never read: " + prereq->locationKey + L" (line " + Number(location->line) + L") is the location";
    return WString();
}

void CheckKeys(const IniDocument& document, const CheckReport& report, Collector& out) {
    for (const IniSection& section : document.sections()) {
        const SectionKind kind = KindOfSection(section.name);
        const int number = PrerequisiteNumber(section.name);
        const bool beyondEnd = kind == SectionKind::Prerequisite && number >= report.listEnd.end.number;
        if (!section.read) {
            const IniSection* first = PeekSection(document, section.name);
            if (first != &section) {
                // Nothing in a repeat is read, so its keys need no warnings of their own.
                out.Add("duplicate-section", section.name, L"", section.line,
                        L"repeated section: only the one at line " + Number(first->line) + L" is read");
                continue;
            }
            if (kind == SectionKind::Unknown) {
                const WString nearest = NearestKnownSection(section.name);
                out.Add("unknown-section", section.name, L"", section.line,
                        L"no part of the chainer reads this section" +
                            (nearest.empty() ? WString() : L"; did you mean [" + nearest + L"]?"));
            }
        }
        const ReportedPrerequisite* prereq =
            kind == SectionKind::Prerequisite && !beyondEnd && number >= 1 &&
                    static_cast<std::size_t>(number) <= report.prerequisites.size()
                ? &report.prerequisites[static_cast<std::size_t>(number - 1)]
                : nullptr;
        for (const IniPair& pair : section.pairs) {
            if (pair.read) continue;
            if (const IniPair* first = EarlierPair(section, pair)) {
                if (section.read)
                    out.Add("duplicate-key", section.name, pair.key, pair.line,
                            L"repeated key: only the one at line " + Number(first->line) + L" is read");
                continue;
            }
            if (IsKnownKey(kind, pair.key)) {
                const WString why = WhyKnownKeyIsUnread(section, pair, prereq);
                if (!why.empty()) out.Add("unread-key", section.name, pair.key, pair.line, why);
                continue;
            }
            if (kind == SectionKind::Unknown) continue;  // the section itself is reported
            const WString nearest = NearestKnownKey(kind, pair.key);
            WString message = pair.key.empty() ? WString(L"a line with no key before its \"=\"")
                                               : WString(L"no part of the chainer reads this key");
            if (!nearest.empty()) message += L"; did you mean " + nearest + L"?";
            if (!pair.key.empty() && (pair.key[0] == L';' || pair.key[0] == L'#'))
                message += L" (the chainer knows no comments: this line is a key like any other)";
            out.Add("unknown-key", section.name, pair.key, pair.line, message);
        }
    }
}

void CheckListEnd(const CheckReport& report, Collector& out) {
    const ReportedListEnd& end = report.listEnd;
    if (!end.early) return;
    WString message = L"the list of prerequisites ends here: " + end.why;
    if (end.end.reason == PrerequisiteListEnd::Reason::NoLocation ||
        end.end.reason == PrerequisiteListEnd::Reason::SearchWithoutString)
        message += L" (missing key " + end.key + L")";
    if (!end.unreadSections.empty()) message += L"; left unread: " + JoinNames(end.unreadSections);
    out.Add("list-ends-early", end.section, end.key, end.line, message);
}

const ReportedPrerequisite* ParentOf(const CheckReport& report, const ReportedPrerequisite& child) {
    for (const ReportedPrerequisite& candidate : report.prerequisites)
        if (candidate.record.Name == child.record.ParentPrereq) return &candidate;
    return nullptr;
}

void CheckParents(const CheckReport& report, Collector& out) {
    for (const ReportedPrerequisite& prereq : report.prerequisites) {
        const WString section = L"App" + DecimalText(prereq.number);
        if (prereq.record.ParentPrereq.empty()) continue;
        if (ParentOf(report, prereq) == nullptr) {
            out.Add("parent-missing", section, L"ParentPrereq", prereq.parentLine,
                    L"names \"" + prereq.record.ParentPrereq +
                        L"\", which is no prerequisite of the list: the chainer ends the run with an error when it "
                        L"selects this prerequisite");
            continue;
        }
        // Walk up; a cycle is reported once, at its member that comes first in the list.
        std::vector<int> seen{prereq.number};
        const ReportedPrerequisite* step = ParentOf(report, prereq);
        while (step != nullptr && std::find(seen.begin(), seen.end(), step->number) == seen.end()) {
            seen.push_back(step->number);
            if (step->record.ParentPrereq.empty()) break;
            step = ParentOf(report, *step);
        }
        if (step == nullptr || step->number != prereq.number) continue;
        if (*std::min_element(seen.begin(), seen.end()) != prereq.number) continue;
        WString names;
        for (int n : seen) names += L"App" + DecimalText(n) + L" -> ";
        names += section;
        out.Add("parent-cycle", section, L"ParentPrereq", prereq.parentLine,
                L"the parents form a cycle (" + names + L"): selecting any of them selects all the others");
    }
}

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

void CheckDownloads(const IniDocument& document, const CheckReport& report, Collector& out) {
    for (const ReportedPrerequisite& prereq : report.prerequisites) {
        const WString name = L"App" + DecimalText(prereq.number);
        const IniSection* section = PeekSection(document, name);
        const Prerequisite& record = prereq.record;
        const IniPair* md5 = section != nullptr ? PeekKey(*section, L"MD5") : nullptr;
        if (md5 != nullptr && !md5->value.empty() &&
            (md5->value.size() != 32 || !std::all_of(md5->value.begin(), md5->value.end(), IsHexDigit)))
            out.Add("md5-format", name, L"MD5", md5->line,
                    L"not 32 hexadecimal digits: no downloaded file can match it");
        if (record.LocationKind == location_kind::Url && record.MD5.empty() &&
            (StartsWithIgnoringCase(record.Location, L"http://") || StartsWithIgnoringCase(record.Location, L"ftp://")))
            out.Add("url-without-md5", name, L"Url", prereq.locationLine,
                    L"a plain HTTP or FTP download without MD5: the chainer refuses to run a file fetched this way");
    }
}

void CheckPasswords(const IniDocument& document, Collector& out) {
    for (const IniSection& section : document.sections())
        for (const IniPair& pair : section.pairs)
            if (HasPassword(pair.value))
                out.Add("url-password", section.name, pair.key, pair.line,
                        L"the address holds a user name and password; the setup package carries them in the clear");
}

void CheckOptionLetters(const IniDocument& document, const CheckReport& report, Collector& out) {
    for (const ReportedValue& value : report.generalOptions) {
        if (value.key != L"Options") continue;
        const WString odd = MeaninglessLetters(value.value, GeneralOptionLetters());
        if (!odd.empty())
            out.Add("option-letters", L"GeneralOptions", L"Options", value.line,
                    L"letters that mean nothing here: \"" + odd + L"\" (only q and b count, case-sensitive)");
    }
    for (const ReportedPrerequisite& prereq : report.prerequisites) {
        const WString& options = prereq.record.Options;
        if (options.empty()) continue;
        const WString section = L"App" + DecimalText(prereq.number);
        WString message;
        const WString odd = MeaninglessLetters(options, PrerequisiteOptionLetters());
        if (!odd.empty()) message = L"letters that mean nothing here: \"" + odd + L"\" (i m x c d r R count, case-sensitive)";
        if (options.find(L'R') != WString::npos && options.find(L'r') == WString::npos)
            message += (message.empty() ? L"" : L"; ") + WString(L"R has no effect without r");
        if (!message.empty()) out.Add("option-letters", section, L"Options", LineOf(document, section, L"Options"), message);
    }
}

void CheckVersionRanges(const IniDocument& document, const CheckReport& report, Collector& out) {
    for (const ReportedPrerequisite& prereq : report.prerequisites) {
        for (std::size_t k = 0; k < prereq.record.Searches.size(); ++k) {
            const PrereqSearch& search = prereq.record.Searches[k];
            if (!UsesVersionRange(search.SearchType)) continue;
            VersionNumber lower;
            VersionNumber upper;
            ParseVersion(search.VerMin, lower);
            ParseVersion(search.VerMax, upper);
            // An all-zero bound is no bound, so only two real bounds can contradict each other.
            if (IsAllZero(lower) || IsAllZero(upper) || CompareVersions(lower, upper) <= 0) continue;
            const WString number = Number(k + 1);
            const WString section = L"App" + DecimalText(prereq.number);
            out.Add("version-range-empty", section, L"VerMin" + number, LineOf(document, section, L"VerMin" + number),
                    L"VerMin" + number + L" " + FormatVersion(lower) + L" is above VerMax" + number + L" " +
                        FormatVersion(upper) + L": no version can match");
        }
    }
}

}  // namespace

std::vector<Warning> FindWarnings(const IniDocument& document, const CheckReport& report) {
    Collector out;
    CheckEncoding(report.file, out);
    CheckListEnd(report, out);
    CheckKeys(document, report, out);
    CheckParents(report, out);
    CheckVersionRanges(document, report, out);
    CheckDownloads(document, report, out);
    CheckPasswords(document, out);
    CheckOptionLetters(document, report, out);
    return out.Take();
}

/*
 * Finds the places where the chainer will not do what a configuration file seems to ask for.
 * FindWarnings runs one check after another over the parsed document and the finished report; the
 * checks write to a shared Collector, which sorts the result by line at the end. The loaders must
 * have run before, because unread keys are recognised by the read marks in the document and the
 * loaded values are taken from the report. PeekSection and PeekKey give the checks the text as
 * written and its line.
 */
#include "checker/ConfigWarnings.h"

#include <algorithm>
#include <unordered_map>

#include "app/CleanupPaths.h"
#include "checker/KnownKeys.h"
#include "checker/OptionLetters.h"
#include "checker/OutcomeKeyWarnings.h"
#include "checker/PeekKey.h"
#include "checker/SearchTypeNames.h"
#include "config/GeneralOptions.h"
#include "config/ParseInteger.h"
#include "download/SignerPins.h"
#include "download/UrlParts.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/AsciiText.h"
#include "platform/core/DecimalText.h"
#include "config/FolderPropertyNames.h"
#include "prereq/SearchTypes.h"
#include "config/VersionNumber.h"
#include "sys/Path.h"

namespace {

WString Number(std::size_t n) { return UnsignedDecimalText(n); }

WString JoinNames(const std::vector<WString>& names) {
    WString text;
    for (const WString& name : names) text += (text.empty() ? L"" : L", ") + name;
    return text;
}

// Gathers warnings in the order the checks find them. Add files a real warning, which makes
// ExitCodeFor return 1; Note files a remark with info set, which leaves the exit code alone. Take
// moves the list out, so it is called once, after the last check.
class Collector {
public:
    void Add(const char* code, const WString& section, const WString& key, std::size_t line, const WString& message) {
        warnings_.push_back(Warning{code, section, key, line, message, false});
    }
    void Note(const char* code, const WString& section, const WString& key, std::size_t line, const WString& message) {
        warnings_.push_back(Warning{code, section, key, line, message, true});
    }
    void Append(std::vector<Warning> more) { warnings_.insert(warnings_.end(), more.begin(), more.end()); }
    std::vector<Warning> Take() {
        std::stable_sort(warnings_.begin(), warnings_.end(),
                         [](const Warning& a, const Warning& b) { return a.line < b.line; });
        return std::move(warnings_);
    }

private:
    std::vector<Warning> warnings_;
};

// Looks at facts about the bytes, not at the parsed document. An empty file gets one warning and
// ends the check, since the test for the byte-order mark would fail on it as well. Otherwise
// several findings can be reported together, such as a missing mark and an odd byte count.
void CheckEncoding(const ConfigFile& file, Collector& out) {
    if (file.byteCount == 0) {
        out.Add("empty-file", L"", L"", 0, L"the file is empty: the chainer sees no options and no prerequisites");
        return;
    }
    if (file.hasBigEndianMark) {
        out.Add("big-endian", L"", L"", 0,
                L"the file starts with FE FF, the byte-order mark of big-endian UTF-16; the chainer reads "
                L"little-endian UTF-16 only, so it understands nothing in the file");
    } else if (!file.hasByteOrderMark) {
        WString message =
            L"the file does not start with the UTF-16 byte-order mark FF FE; the chainer skips the first two bytes "
            L"whatever they are, so the first character is lost";
        if (file.looksLikeEightBitText)
            message += L"; the file looks like 8-bit text, which the chainer reads as UTF-16 and understands nothing of";
        out.Add("no-byte-order-mark", L"", L"", 0, message);
    }
    // Lone line ends that merely sit in white space at the edge of a line are left out, so a file
    // ending its lines in CR CR LF is not reported here.
    if (file.joiningLineEndCount != 0) {
        WString message = L"a line ends in LF or CR alone; the chainer ends lines only at CR LF, so it joins such "
                          L"lines with the next one";
        if (file.crLfCount == 0) message += L": the whole file is one line and nothing in it is read";
        out.Add("lf-line-ends", L"", L"", file.firstJoiningLineEndLine, message);
    }
    if (file.byteCount % 2 != 0)
        out.Add("odd-byte-count", L"", L"", 0,
                L"the file has an odd number of bytes (" + Number(file.byteCount) +
                    L"); the chainer drops the last byte");
}

std::size_t LineOf(const IniSection& section, const WString& key) {
    const IniPair* pair = PeekKey(section, key);
    return pair != nullptr ? pair->line : 0;
}

std::size_t LineOf(const IniDocument& document, const WString& sectionName, const WString& key) {
    const IniSection* section = PeekSection(document, sectionName);
    const IniPair* pair = section != nullptr ? PeekKey(*section, key) : nullptr;
    return pair != nullptr ? pair->line : 0;
}

// Tells a repeated key from the one that counts by comparing addresses: if PeekKey finds another
// object than the given pair, the given one is a repeat. The argument must therefore be the
// element of section.pairs itself; a copy would look like a repeat every time.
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
        // With two searches loaded, next is 3: an unread key numbered 5 is explained by the
        // missing SearchType3, while an unread key numbered 2 belongs to a search that was loaded
        // and gets no reason here.
        const std::size_t next = prereq->record.Searches.size() + 1;
        if (static_cast<std::size_t>(number) >= next)
            return L"never read: the searches end at SearchType" + Number(next) + L", which is missing";
    }
    // Only one key gives the location, and locationKey holds its name. When SetupFile was taken, a
    // Url in the same section stays unread, and the message names SetupFile and its line as the
    // cause.
    if (pair.key == L"Url" || pair.key == L"OpenSite")
        if (const IniPair* location = PeekKey(section, prereq->locationKey))
            return L"never read: " + prereq->locationKey + L" (line " + Number(location->line) + L") is the location";
    return WString();
}

// Walks sections and pairs and reports what the loaders left unread. An unread section that is a
// repeat or unknown yields one warning, and its keys add none; elsewhere an unread pair is classed
// as repeated, known but skipped, or unknown, in that order. The order matters: a repeated known
// key must be recognised as a repeat before IsKnownKey is asked, or its warning would be lost.
void CheckKeys(const IniDocument& document, const CheckReport& report, Collector& out) {
    for (const IniSection& section : document.sections()) {
        const SectionKind kind = KindOfSection(section.name);
        const int number = PrerequisiteNumber(section.name);
        // Sections at or after the number where the list ended have no loaded record, so their
        // known keys get no warning each; when the list ended early, CheckListEnd names the
        // sections together.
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
        // App<n> is at index n - 1, so App3 needs at least three loaded prerequisites. The range
        // tests come before the index, and a null pointer means that no loaded record stands
        // behind the section.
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
                // A known key that is unread for a reason not worked out above is passed over
                // rather than reported without an explanation.
                if (!why.empty()) out.Add("unread-key", section.name, pair.key, pair.line, why);
                continue;
            }
            if (kind == SectionKind::Unknown) continue;  // the section itself is reported
            const WString nearest = NearestKnownKey(kind, pair.key);
            WString message = pair.key.empty() ? WString(L"a line with no key before its \"=\"")
                                               : WString(L"no part of the chainer reads this key");
            // The parts are appended in turn, so a line such as ";Url=x" is reported as an unknown
            // key named ";Url", with the remark on comments added.
            if (!nearest.empty()) message += L"; did you mean " + nearest + L"?";
            if (!pair.key.empty() && (pair.key[0] == L';' || pair.key[0] == L'#'))
                message += L" (the chainer knows no comments: this line is a key like any other)";
            out.Add("unknown-key", section.name, pair.key, pair.line, message);
        }
    }
}

// Reports the end of the list only when something after it was meant to be read. An ordinary end
// after the last prerequisite has early unset and passes.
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

// Each prerequisite's parent as an index of the list (the first of that name, as the chainer
// takes it); kNoParent without ParentPrereq, kMissingParent when no prerequisite has the name.
constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);
// Both markers lie above any real index, so the single test "at < parents.size()" in CycleLeaders
// ends a walk at either of them.
constexpr std::size_t kMissingParent = static_cast<std::size_t>(-2);

std::vector<std::size_t> ParentIndexes(const std::vector<ReportedPrerequisite>& prerequisites) {
    std::unordered_map<WString, std::size_t> byName;
    // emplace leaves an existing entry alone, so of two prerequisites with one name the lower
    // index stays. All names are entered before the first lookup, which lets a parent stand later
    // in the list than its child.
    for (std::size_t i = 0; i < prerequisites.size(); ++i) byName.emplace(prerequisites[i].record.Name, i);
    std::vector<std::size_t> parents(prerequisites.size(), kNoParent);
    for (std::size_t i = 0; i < prerequisites.size(); ++i) {
        const WString& parent = prerequisites[i].record.ParentPrereq;
        if (parent.empty()) continue;
        const auto found = byName.find(parent);
        parents[i] = found != byName.end() ? found->second : kMissingParent;
    }
    return parents;
}

// For every prerequisite on a cycle of parents, the cycle's first member in the list; kNoParent
// for the others. Each prerequisite is walked once: a walk stops at one seen before.
std::vector<std::size_t> CycleLeaders(const std::vector<std::size_t>& parents) {
    // OnWalk belongs to the walk in progress and Done to one that has ended. Meeting OnWalk
    // therefore proves a cycle, while meeting Done only means that the rest of the path was
    // settled before. With parents {1, 2, 1} the first walk is 0, 1, 2 and comes back to 1, so
    // indexes 1 and 2 get leader 1, and index 0, which only leads into the cycle, keeps kNoParent.
    enum class Mark { Unseen, OnWalk, Done };
    std::vector<Mark> marks(parents.size(), Mark::Unseen);
    std::vector<std::size_t> leaders(parents.size(), kNoParent);
    std::vector<std::size_t> walk;
    for (std::size_t start = 0; start < parents.size(); ++start) {
        walk.clear();
        std::size_t at = start;
        while (at < parents.size() && marks[at] == Mark::Unseen) {
            marks[at] = Mark::OnWalk;
            walk.push_back(at);
            at = parents[at];
        }
        if (at < parents.size() && marks[at] == Mark::OnWalk) {
            const auto first = std::find(walk.begin(), walk.end(), at);
            const std::size_t leader = *std::min_element(first, walk.end());
            for (auto member = first; member != walk.end(); ++member) leaders[*member] = leader;
        }
        // Without this step a later walk that runs into these entries would take them for its own
        // and search for an index that its walk does not hold.
        for (std::size_t member : walk) marks[member] = Mark::Done;
    }
    return leaders;
}

void CheckParents(const CheckReport& report, Collector& out) {
    const std::vector<ReportedPrerequisite>& prerequisites = report.prerequisites;
    const std::vector<std::size_t> parents = ParentIndexes(prerequisites);
    const std::vector<std::size_t> leaders = CycleLeaders(parents);
    for (std::size_t i = 0; i < prerequisites.size(); ++i) {
        const ReportedPrerequisite& prereq = prerequisites[i];
        const WString section = L"App" + DecimalText(prereq.number);
        if (parents[i] == kMissingParent) {
            out.Add("parent-missing", section, L"ParentPrereq", prereq.parentLine,
                    L"names \"" + prereq.record.ParentPrereq +
                        L"\", which is no prerequisite of the list: the chainer ends the run with an error when it "
                        L"selects this prerequisite");
            continue;
        }
        // A cycle is reported once, at its member that comes first in the list.
        if (leaders[i] != i) continue;
        // Follows the parents from i until they return to i, which they do because i is on the
        // cycle. With App2 and App3 naming each other the text is "App2 -> App3 -> App2"; a
        // prerequisite naming itself skips the loop and gives "App2 -> App2".
        WString names = section;
        for (std::size_t step = parents[i]; step != i; step = parents[step])
            names += L" -> App" + DecimalText(prerequisites[step].number);
        names += L" -> " + section;
        out.Add("parent-cycle", section, L"ParentPrereq", prereq.parentLine,
                L"the parents form a cycle (" + names + L"): selecting any of them selects all the others");
    }
}


// The chainer compares the first `digits` characters without regard to case and ignores the
// rest; a shorter text never matches.
void CheckDigest(const IniSection* section, const WString& prereq, const wchar_t* key, std::size_t digits,
                 const char* code, Collector& out) {
    const IniPair* pair = section != nullptr ? PeekKey(*section, key) : nullptr;
    if (pair == nullptr || pair->value.empty()) return;
    const WString& value = pair->value;
    const WString count = Number(digits);
    // The length is tested first because begin() + digits must not pass the end. For MD5, 31
    // digits give a warning, 32 pass silently, and 32 digits followed by " setup.exe" give only a
    // note, since the comparison still works.
    if (value.size() < digits || !std::all_of(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(digits), IsHexDigit))
        out.Add(code, prereq, key, pair->line,
                L"does not start with " + count + L" hexadecimal digits: no downloaded file can match it");
    else if (value.size() > digits)
        out.Note(code, prereq, key, pair->line,
                 L"the chainer compares the first " + count + L" digits and ignores the rest (\"" +
                     value.substr(digits) + L"\")");
}

// Signer and MinFileVersion act on downloaded files only; a value the chainer cannot read
// rejects every file.
void CheckSigner(const IniSection* section, const WString& name, const Prerequisite& record, Collector& out) {
    const IniPair* signer = section ? PeekKey(*section, L"Signer") : nullptr;
    const IniPair* minimum = section ? PeekKey(*section, L"MinFileVersion") : nullptr;
    if (signer == nullptr && minimum == nullptr) return;
    if (record.LocationKind != LocationSource::Url) {
        // One warning is enough when both keys are present; it stands at Signer, or at
        // MinFileVersion if that is the only one.
        const IniPair* given = signer ? signer : minimum;
        out.Add("signer-not-applied", name, given->key, given->line,
                L"only a downloaded file is checked: the chainer ignores this key on a " +
                    WString(record.LocationKind == LocationSource::SetupFile ? L"SetupFile" : L"OpenSite") +
                    L" prerequisite");
        return;
    }
    WString badPin;
    // An empty badPin after a failed check means that there was no pin to blame, so the message
    // speaks of the whole value. An empty Signer value is not checked at all.
    if (signer != nullptr && !signer->value.empty() && !IsValidSigner(signer->value, &badPin))
        out.Add("signer-format", name, L"Signer", signer->line,
                badPin.empty() ? WString(L"holds no pin: the chainer rejects every file")
                               : L"\"" + badPin + L"\" is not sha256: or cert: followed by 64 hexadecimal digits: "
                                 L"the chainer rejects every file");
    VersionNumber version;
    if (minimum != nullptr && !minimum->value.empty() && !ParseVersion(minimum->value, version))
        out.Add("min-file-version-format", name, L"MinFileVersion", minimum->line,
                L"is not a version: the chainer rejects every file");
}

// The digest and signer checks run for each loaded prerequisite, whatever its location. What
// follows them concerns only downloads that have none of MD5, SHA256 and Signer, because any of
// the three gives the chainer something to check the file by. Plain HTTP and FTP then give a
// warning and HTTPS only a note.
void CheckDownloads(const IniDocument& document, const CheckReport& report, Collector& out) {
    for (const ReportedPrerequisite& prereq : report.prerequisites) {
        const WString name = L"App" + DecimalText(prereq.number);
        const IniSection* section = PeekSection(document, name);
        const Prerequisite& record = prereq.record;
        CheckDigest(section, name, L"MD5", 32, "md5-format", out);
        CheckDigest(section, name, L"SHA256", 64, "sha256-format", out);
        CheckSigner(section, name, record, out);
        if (record.LocationKind != LocationSource::Url || !record.MD5.empty() || !record.SHA256.empty() ||
            !record.Signer.empty())
            continue;
        if (IsUnauthenticatedUrl(record.Location))
            out.Add("url-without-md5", name, L"Url", prereq.locationLine,
                    L"a plain HTTP or FTP download without MD5 or SHA256: the chainer refuses to run a file fetched "
                    L"this way");
        else if (StartsWithNoCase(record.Location, L"https://"))
            out.Note("https-without-digest", name, L"Url", prereq.locationLine,
                     L"an HTTPS download without MD5 or SHA256: the chainer accepts the file unverified");
    }
}

// The integer keys take the digits at the start of the value and ignore the rest.
bool IsPlainInteger(const WString& value) {
    // Accepts one optional sign and then digits only: "-3" passes, while an empty text, a lone "-"
    // and "30s" do not. The size of the number is not looked at.
    std::size_t i = 0;
    if (i < value.size() && (value[i] == L'-' || value[i] == L'+')) ++i;
    if (i == value.size()) return false;
    for (; i < value.size(); ++i)
        if (value[i] < L'0' || value[i] > L'9') return false;
    return true;
}

// wide: the key is read as a 64-bit number (ExactSize), as the chainer reads it.
void CheckNumber(const IniSection& section, const WString& key, const WString& meaning, Collector& out,
                 bool wide = false) {
    const IniPair* pair = PeekKey(section, key);
    if (pair == nullptr || IsPlainInteger(pair->value)) return;
    // The number shown comes from the parsing functions and not from a second reading here, so
    // "Timeout=30s" is reported as read as 30, followed by the meaning the caller passed in.
    const std::int64_t value = wide ? ParseInteger64(pair->value) : ParseInteger(pair->value);
    out.Add("not-a-number", section.name, key, pair->line,
            L"not a whole number: the chainer reads it as " + DecimalText(value) + meaning);
}

// A bound whose text holds no version (no digit, or a part above 2147483647) is no bound.
void CheckVersionBounds(const ReportedPrerequisite& prereq, const IniSection& section, std::size_t k,
                        Collector& out) {
    const PrereqSearch& search = prereq.record.Searches[k];
    if (!UsesVersionRange(search.SearchType)) return;
    // Each pair holds a key stem and a pointer to the loaded text. k counts from 0 and the keys
    // from 1, so k = 0 looks at VerMin1 and VerMax1. An empty bound sets no limit and needs no
    // warning.
    for (const auto& [stem, text] : {std::pair{L"VerMin", &search.VerMin}, std::pair{L"VerMax", &search.VerMax}}) {
        VersionNumber version;
        if (text->empty() || ParseVersion(*text, version)) continue;
        const WString key = stem + Number(k + 1);
        out.Add("version-bound-unread", section.name, key, LineOf(section, key),
                L"\"" + *text + L"\" holds no version the chainer can read (digits, each part at most 2147483647): "
                L"it drops this bound, so any version passes it");
    }
}

// What a search the chainer can never find means for its prerequisite.
WString NeverFoundConsequence(const Prerequisite& record) {
    // Operator 0 asks for all searches, so one that is never found decides the outcome alone; so
    // does the only search of a prerequisite.
    if (record.Operator == 0 || record.Searches.size() == 1) return L": the prerequisite is always installed";
    return L"; with Operator 1 the other searches decide";
}

// Goes through the searches of each loaded prerequisite and then through its single number keys.
// searchLines runs parallel to record.Searches, so index k must be valid in both. CheckNumber
// judges the text as written and the tests around it judge the loaded value, so one search can get
// several warnings.
void CheckSearches(const IniDocument& document, const CheckReport& report, Collector& out) {
    for (const ReportedPrerequisite& prereq : report.prerequisites) {
        const WString name = L"App" + DecimalText(prereq.number);
        const IniSection* section = PeekSection(document, name);
        if (section == nullptr) continue;
        const Prerequisite& record = prereq.record;
        for (std::size_t k = 0; k < record.Searches.size(); ++k) {
            const std::int32_t type = record.Searches[k].SearchType;
            const WString key = L"SearchType" + Number(k + 1);
            const wchar_t* typeName = SearchTypeName(type);
            // The type name is passed as the meaning, so the warning shows which search the
            // misread number selects; an unknown type has no name to show and gets a warning of
            // its own next.
            CheckNumber(*section, key, typeName != nullptr ? L" (" + WString(typeName) + L")" : WString(), out);
            if (typeName == nullptr)
                out.Add("search-type-unknown", name, key, prereq.searchLines[k],
                        L"no search type " + DecimalText(type) +
                            L": the search looks at nothing and counts as found (with Operator 0 and no other "
                            L"search, the prerequisite is never installed)");
            // With SkipSearches set it no longer matters whether a search could be found, so only
            // the form and the number of the type are checked.
            if (record.SkipSearches) continue;
            if (type == search_type::CommandSucceeds)
                out.Add("search-never-found", name, key, prereq.searchLines[k],
                        L"CommandSucceeds (10) finds no program to run (the chainer looks up no package file by "
                        L"name), so this search is never found" + NeverFoundConsequence(record));
            const WString refKey = L"RefContent" + Number(k + 1);
            // The loaded text is also empty when the key is absent. There is then no line to point
            // at, so the warning falls back to the line of the SearchType key.
            if (type == search_type::RegistryValueCompare && record.Searches[k].RefContent.empty())
                out.Add("search-never-found", name, refKey,
                        LineOf(*section, refKey) != 0 ? LineOf(*section, refKey) : prereq.searchLines[k],
                        L"RegistryValueCompare with an empty " + refKey + L": the comparison is never true, so this "
                        L"search is never found" + NeverFoundConsequence(record));
            CheckVersionBounds(prereq, *section, k, out);
        }
        CheckNumber(*section, L"Operator", WString(), out);
        CheckNumber(*section, L"ExactSize", WString(), out, true);
        CheckNumber(*section, L"Timeout", L" seconds (0: no limit)", out);
        if (record.Operator != 0 && record.Operator != 1 && !record.SkipSearches)
            out.Add("operator-value", name, L"Operator", LineOf(document, name, L"Operator"),
                    L"Operator " + DecimalText(record.Operator) +
                        L" is neither 0 (all) nor 1 (any): the searches never count as found, so the prerequisite "
                        L"is always installed");
        for (const wchar_t* key : {L"VerMin", L"VerMax"})
            if (const IniPair* pair = PeekKey(*section, key))
                out.Add("version-without-search", name, key, pair->line,
                        WString(key) + L" without a number is read but used by no search; the range of search k is "
                                       L"VerMin<k> and VerMax<k>");
    }
}

void CheckSetupFiles(const CheckReport& report, Collector& out) {
    bool extractionFolderSet = false;
    for (const ReportedValue& value : report.generalOptions)
        if (value.key == L"ExtractionFolder" && !value.value.empty()) extractionFolderSet = true;
    if (extractionFolderSet) return;
    for (const ReportedPrerequisite& prereq : report.prerequisites) {
        const Prerequisite& record = prereq.record;
        // A location with a drive or a share does not depend on the extraction folder.
        if (record.LocationKind != LocationSource::SetupFile || NamesDriveOrNetwork(record.Location)) continue;
        out.Add("setup-file-folder", L"App" + DecimalText(prereq.number), L"SetupFile", prereq.locationLine,
                L"no ExtractionFolder in [GeneralOptions]: the chainer looks for this file in the temporary folder "
                L"(below DefaultProdCode when that is set), not beside itself");
    }
}

// A "[Name]" folder property or a "%NAME%" variable: nothing in [PREREQ_CHAINER] is expanded.
bool HasUnexpandedReference(const WString& value) {
    // The search for the closing character starts two places on, so at least one character must
    // lie between: "[A]" and "%A%" count, while "[]", "%%" and a single percent sign as in "100%"
    // do not. What stands between is not compared with known names.
    const std::size_t open = value.find(L'[');
    if (open != WString::npos && value.find(L']', open + 2) != WString::npos) return true;
    const std::size_t percent = value.find(L'%');
    return percent != WString::npos && value.find(L'%', percent + 2) != WString::npos;
}

// The answer of WhyCleanupItemStays: a warning code and the rest of the sentence that begins with
// the quoted path. A default-constructed one means that there is nothing to report.
struct KeptItem {
    const char* code = nullptr;  // nullptr: the clean-up deletes the item
    const wchar_t* why = L"";
};

// Why the clean-up leaves a listed full path alone.
KeptItem WhyCleanupItemStays(const WString& item, const WString& root) {
    // This reason holds with or without a root, so it is tested before the root is looked at.
    if (HasExtendedPrefix(item) && !IsExtendedDriveOrUncPath(item))
        return {"cleanup-file-extended", L"is an extended path that names no drive or share: the chainer never deletes it"};
    if (root.empty()) {
        // Without a root the clean-up deletes the item wherever it lies, so the code returned for
        // a dotted path points out a surprise, not a file that stays.
        if (!HasRelativeComponent(item)) return {};
        return {"cleanup-file-dots", L"has a \".\" or \"..\" component: with no CleanupFolders the chainer deletes "
                                     L"the file Windows resolves it to, wherever that lies"};
    }
    if (IsInsideFolderMatchingCase(item, root)) return {};
    // Past this point the item is known to stay, and the remaining tests only choose the reason.
    // Dots are tested before the texts are compared, since a dotted path would otherwise be
    // reported as a matter of letter case or place.
    if (HasRelativeComponent(item))
        return {"cleanup-file-dots", L"has a \".\" or \"..\" component: the chainer takes nothing written so as "
                                     L"lying below CleanupFolders, so it never deletes this file"};
    const WString inner = CanonicalPathText(item);
    const WString outer = CanonicalPathText(root);
    // The item must continue with a backslash right where the root ends. With root C:\App, 6
    // characters long, c:\app\log.txt has one at index 6 and is a matter of letter case, while
    // C:\Apple\log.txt has an l there and lies outside. The size test keeps the index in range and
    // asks for at least one character after the backslash.
    if (inner.size() > outer.size() + 1 && inner[outer.size()] == L'\\' &&
        SamePathText(inner.substr(0, outer.size()), outer))
        return {"cleanup-file-case", L"differs from CleanupFolders in letter case: the chainer compares the two "
                                     L"case-sensitively, so it never deletes this file"};
    return {"cleanup-file-outside", L"does not lie below CleanupFolders: the chainer never deletes it"};
}

// Works in three steps: unexpanded references in four keys, then each listed file against the
// root, then the root itself. CleanupFolders may be missing, so the pointer is tested again before
// the last step.
void CheckChainerSection(const IniDocument& document, Collector& out) {
    const IniSection* section = PeekSection(document, L"PREREQ_CHAINER");
    if (section == nullptr) return;
    for (const wchar_t* key : {L"CleanupFiles", L"CleanupFolders", L"CleanupScript", L"LogFile"}) {
        const IniPair* pair = PeekKey(*section, key);
        if (pair == nullptr || !HasUnexpandedReference(pair->value)) continue;
        WString message = L"folder properties ([Name]) and variables (%NAME%) are not expanded in [PREREQ_CHAINER]: "
                          L"the chainer takes the text literally";
        if (WString(key) == L"LogFile") message += L", so the log goes to a file of that literal name or to a fallback";
        out.Add("not-expanded", section->name, key, pair->line, message);
    }
    const IniPair* root = PeekKey(*section, L"CleanupFolders");
    if (const IniPair* files = PeekKey(*section, L"CleanupFiles")) {
        for (const WString& item : SplitCleanupFiles(files->value)) {
            // The tests further down expect a full path, so a relative item is reported and
            // dropped here; an item with a comma is reported and still judged as the single path
            // it is.
            if (!IsFullPath(item)) {
                out.Add("cleanup-file-relative", section->name, L"CleanupFiles", files->line,
                        L"\"" + item + L"\" is not a full path (a drive letter, a colon and a backslash, or two "
                        L"backslashes): it is never deleted");
                continue;
            }
            if (item.find(L',') != WString::npos)
                out.Add("cleanup-file-comma", section->name, L"CleanupFiles", files->line,
                        L"\"" + item + L"\" holds a comma: items are separated by the character U+0001 only, so this "
                        L"is one path");
            // A missing CleanupFolders and an empty one are treated alike: both reach the function
            // as an empty root.
            const KeptItem kept = WhyCleanupItemStays(item, root != nullptr ? root->value : WString());
            if (kept.code != nullptr)
                out.Add(kept.code, section->name, L"CleanupFiles", files->line, L"\"" + item + L"\" " + kept.why);
        }
    }
    if (root != nullptr) {
        const WString& value = root->value;
        if (value.empty()) return;
        const WString canonical = CanonicalPathText(value);
        if (HasRelativeComponent(value))
            out.Add("cleanup-root", section->name, L"CleanupFolders", root->line,
                    L"a \".\" or \"..\" component: nothing counts as lying below this root, so no listed file is "
                    L"deleted and no folder is handed to the script");
        else if (IsVolumeRoot(value))
            out.Add("cleanup-root", section->name, L"CleanupFolders", root->line,
                    L"names the top of a drive or share: every listed file on it is deleted and no emptied folder "
                    L"is removed");
        // The search skips the two backslashes that begin a network path: \\server\share is left
        // alone, while C:\App\\Logs is reported.
        if (value.find(L"\\\\", value.starts_with(L"\\\\") ? 2 : 0) != WString::npos)
            out.Add("cleanup-root-backslashes", section->name, L"CleanupFolders", root->line,
                    L"doubled backslashes: the chainer reads the root as \"" + canonical + L"\"");
    }
}

// The lists are split at ", " only: "A x64,B x64" is one item, which names no system.
void CheckOsLists(const IniDocument& document, const CheckReport& report, Collector& out) {
    for (const ReportedPrerequisite& prereq : report.prerequisites) {
        const WString section = L"App" + DecimalText(prereq.number);
        for (const auto& [key, list] : {std::pair{L"WinNTVersions", &prereq.record.WinNTVersions},
                                        std::pair{L"WinNT64Versions", &prereq.record.WinNT64Versions}}) {
            bool bare = false;
            // In "A x64,B x64" the comma at index 5 is followed by B and counts as bare; in "A
            // x64, B x64" it does not. A comma at the very end counts as well, and that test comes
            // first so that no character past the end is read. One bare comma is enough for the
            // one warning per list.
            for (std::size_t comma = list->find(L','); comma != WString::npos; comma = list->find(L',', comma + 1))
                bare = bare || comma + 1 >= list->size() || (*list)[comma + 1] != L' ';
            if (!bare) continue;
            out.Add("os-list-comma", section, key, LineOf(document, section, key),
                    L"a comma without a blank after it: the chainer splits this list at \", \" only, so the names "
                    L"around that comma form one item that matches no system and excludes nothing");
        }
    }
}

// "[name]" whose name is a folder property in another letter case.
void CheckFolderPropertyCase(const IniDocument& document, Collector& out) {
    for (const IniSection& section : document.sections()) {
        if (section.name == L"PREREQ_CHAINER") continue;  // nothing there is expanded at all
        for (const IniPair& pair : section.pairs) {
            // The search goes on one character after the last opening bracket, not after its
            // closing one, so in "[[name]" both "[name" and "name" are looked up.
            for (std::size_t open = pair.value.find(L'['); open != WString::npos; open = pair.value.find(L'[', open + 1)) {
                const std::size_t close = pair.value.find(L']', open + 1);
                if (close == WString::npos) break;
                const WString name = pair.value.substr(open + 1, close - open - 1);
                const wchar_t* known = FolderPropertyNameIgnoringCase(name);
                // known holds the property's correct spelling. An exact match is a working
                // reference, and a null pointer means that the bracketed text resembles no
                // property.
                if (known == nullptr || name == known) continue;
                out.Add("property-case", section.name, pair.key, pair.line,
                        L"\"[" + name + L"]\" is no folder property: the names are case-sensitive (\"[" + known +
                            L"]\"), so the chainer keeps this text as it is written");
            }
        }
    }
}

void CheckKeepFiles(const IniDocument& document, Collector& out) {
    const IniSection* section = PeekSection(document, L"GeneralOptions");
    const IniPair* pair = section != nullptr ? PeekKey(*section, L"KeepFiles") : nullptr;
    // Asks the loader itself how it read the value, so the accepted words are not repeated in this
    // test. A non-empty text that loads as 0 was not understood.
    if (pair == nullptr || pair->value.empty() || LoadGeneralOptions(document).KeepFiles != 0) return;
    out.Add("keep-files-value", L"GeneralOptions", L"KeepFiles", pair->line,
            L"the chainer knows only complete, minimum and prereqs, in lower case: it reads \"" + pair->value +
                L"\" as 0, so downloaded files are deleted at the end of the session");
}

void CheckSections(const IniDocument& document, const ConfigFile& file, Collector& out) {
    // An empty file, a big-endian one or one of joined lines has its own warning.
    const bool oneLine = file.crLfCount == 0 && file.joiningLineEndCount != 0;
    if (file.byteCount == 0 || file.text.empty() || file.hasBigEndianMark || oneLine || !document.sections().empty())
        return;
    out.Add("no-section", L"", L"", 0,
            L"the file holds no [section] line: the chainer sees no options and no prerequisites");
}

// Looks at every value in every section, read or not, because an address is in the file whether or
// not the chainer uses it.
void CheckPasswords(const IniDocument& document, Collector& out) {
    for (const IniSection& section : document.sections())
        for (const IniPair& pair : section.pairs)
            if (HasPassword(pair.value))
                out.Add("url-password", section.name, pair.key, pair.line,
                        L"the address holds a user name and password; the setup package carries them in the clear");
}

// Checks the two kinds of Options, each against its own set of letters. A prerequisite can have
// two findings, odd letters and an R without r, which are joined into one warning because they
// concern the same line.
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
        // The two cases are different letters here: "iR" gets this remark, "irR" does not.
        if (options.find(L'R') != WString::npos && options.find(L'r') == WString::npos)
            message += (message.empty() ? L"" : L"; ") + WString(L"R has no effect without r");
        if (!message.empty()) out.Add("option-letters", section, L"Options", LineOf(document, section, L"Options"), message);
    }
}

// Compares the two bounds of each search that uses a range. Bounds 5.0 and 4.9 are reported; equal
// bounds are not, since that one version still fits. Bounds that cannot be read are the concern of
// CheckVersionBounds, so the results of ParseVersion are not looked at here.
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
                    L"VerMin" + number + L" " + search.VerMin + L" is above VerMax" + number + L" " + search.VerMax +
                        L": no version can match");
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
    CheckSearches(document, report, out);
    CheckSetupFiles(report, out);
    CheckChainerSection(document, out);
    CheckOsLists(document, report, out);
    CheckFolderPropertyCase(document, out);
    CheckKeepFiles(document, out);
    CheckSections(document, report.file, out);
    out.Append(FindOutcomeKeyWarnings(document, report));
    return out.Take();
}

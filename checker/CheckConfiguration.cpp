/*
 * Builds the report on one configuration file from its raw bytes. The bytes are decoded and parsed
 * into one document, the loaders go through it, and only then are their results matched again with
 * the sections and keys they came from, to add line numbers. The general and chainer options, the
 * prerequisites and the reason why the list ended are filled in first, because the search for
 * warnings takes the report as its input.
 */
#include "checker/CheckConfiguration.h"

#include <algorithm>
#include <set>

#include "checker/ConfigWarnings.h"
#include "checker/KnownKeys.h"
#include "checker/PeekKey.h"
#include "config/ChainerOptions.h"
#include "config/GeneralOptions.h"
#include "config/IniDocument.h"
#include "platform/core/DecimalText.h"

namespace {

// Locations are shown as written: their folder properties, variables and registry values
// belong to the machine the chainer runs on.
WString AsWritten(const WString& text) { return text; }

// Keeps only the pairs whose read flag is set, in file order, so it has to run after the loaders.
// A missing section gives an empty list.
std::vector<ReportedValue> ReadPairs(const IniSection* section) {
    std::vector<ReportedValue> values;
    if (section == nullptr) return values;
    for (const IniPair& pair : section->pairs)
        if (pair.read) values.push_back(ReportedValue{pair.key, pair.value, pair.line});
    return values;
}

// Adds to a loaded record the lines it was written on. number counts from 1 and forms the section
// name, so 2 looks up App2 both as a section and as a key of the index.
ReportedPrerequisite Describe(const IniDocument& document, int number, const Prerequisite& record) {
    ReportedPrerequisite reported;
    reported.number = number;
    reported.record = record;
    const WString name = L"App" + DecimalText(number);
    const IniSection* section = PeekSection(document, name);
    const IniSection* index = PeekSection(document, L"PREREQUISITES");
    if (index != nullptr)
        if (const IniPair* pair = PeekKey(*index, name)) reported.nameLine = pair->line;
    if (section == nullptr) return reported;
    reported.line = section->line;
    // The first key present wins, in this order: a section with both OpenSite and Url is reported
    // under OpenSite.
    for (const wchar_t* key : {L"SetupFile", L"OpenSite", L"Url"}) {
        if (const IniPair* pair = PeekKey(*section, key)) {
            reported.locationKey = key;
            reported.locationLine = pair->line;
            break;
        }
    }
    if (const IniPair* pair = PeekKey(*section, L"ParentPrereq")) reported.parentLine = pair->line;
    // One entry for each search, with 0 where the type key is not found, so that searchLines[k -
    // 1] stays paired with Searches[k - 1].
    for (std::size_t k = 1; k <= record.Searches.size(); ++k) {
        const IniPair* type = PeekKey(*section, L"SearchType" + DecimalText(static_cast<std::int64_t>(k)));
        reported.searchLines.push_back(type != nullptr ? type->line : 0);
    }
    return reported;
}

// The App<m> names at or after the end that a section or an index key announces.
std::vector<WString> UnreadAfter(const IniDocument& document, int first) {
    // The set drops duplicates and sorts by number, so App9 comes before App10. With first = 3,
    // sections App5 and App2 and an index key App5 give just App5.
    std::set<int> numbers;
    for (const IniSection& section : document.sections()) {
        const int m = PrerequisiteNumber(section.name);
        if (m >= first) numbers.insert(m);
    }
    if (const IniSection* index = PeekSection(document, L"PREREQUISITES")) {
        for (const IniPair& pair : index->pairs) {
            const int m = PrerequisiteNumber(pair.key);
            if (m >= first) numbers.insert(m);
        }
    }
    std::vector<WString> names;
    for (int m : numbers) names.push_back(L"App" + DecimalText(m));
    return names;
}

// Turns the loader's reason for stopping into a place in the file and a sentence for the reader.
ReportedListEnd DescribeEnd(const IniDocument& document, const PrerequisiteListEnd& end) {
    using Reason = PrerequisiteListEnd::Reason;
    ReportedListEnd reported;
    reported.end = end;
    const WString name = L"App" + DecimalText(end.number);
    const IniSection* index = PeekSection(document, L"PREREQUISITES");
    const IniSection* section = PeekSection(document, name);
    reported.unreadSections = UnreadAfter(document, end.number);
    switch (end.reason) {
    case Reason::NoIndexSection:
        reported.section = L"PREREQUISITES";
        reported.why = L"there is no [PREREQUISITES] section";
        break;
    case Reason::NotListed:
        reported.section = L"PREREQUISITES";
        reported.key = name;
        reported.line = index->line;
        reported.why = name + L" is not listed in [PREREQUISITES]";
        break;
    case Reason::NoSection:
        reported.section = L"PREREQUISITES";
        reported.key = name;
        if (const IniPair* pair = PeekKey(*index, name)) reported.line = pair->line;
        reported.why = name + L" is listed but there is no [" + name + L"] section";
        break;
    case Reason::NoLocation:
        reported.section = name;
        reported.key = L"SetupFile";
        reported.line = section->line;
        reported.why = L"[" + name + L"] has none of SetupFile, OpenSite and Url";
        break;
    case Reason::SearchWithoutString: {
        const WString number = DecimalText(end.search);
        reported.section = name;
        reported.key = L"SearchString" + number;
        if (const IniPair* type = PeekKey(*section, L"SearchType" + number)) reported.line = type->line;
        reported.why = L"[" + name + L"] has SearchType" + number + L" but no SearchString" + number;
        break;
    }
    }
    // A missing index or an unlisted number is the normal end unless later names remain. If the
    // list stops at App3 as not listed, the end is early only when some App3 or higher is still
    // announced, such as a section [App4].
    reported.early = end.reason == Reason::NoSection || end.reason == Reason::NoLocation ||
                     end.reason == Reason::SearchWithoutString || !reported.unreadSections.empty();
    return reported;
}

}  // namespace

CheckReport CheckConfiguration(const std::string& bytes) {
    CheckReport report;
    report.file = DecodeConfigFile(bytes);

    // The chainer's own order: the general options, the prerequisites, then its own section.
    IniDocument document;
    // Empty text leaves the document without sections; the loaders still run, so the report is
    // filled in the same way.
    if (!report.file.text.empty()) document.Parse(report.file.text);
    const GeneralOptions general = LoadGeneralOptions(document);
    PrerequisiteListEnd end;
    // The loader also fills end, which DescribeEnd needs below.
    const std::vector<Prerequisite> prerequisites = LoadPrerequisites(document, AsWritten, &end);
    const LoadedChainerOptions chainer = LoadChainerOptions(document);

    report.generalOptions = ReadPairs(PeekSection(document, L"GeneralOptions"));
    report.generalOptionsValue = general.Options;
    // The window follows "q"; the installers' command lines follow "b" first.
    const bool silent = general.Options.find(L'q') != WString::npos;
    const bool basicUi = general.Options.find(L'b') != WString::npos;
    // Both letters are looked for anywhere in the value, in lower case only: "qb" gives
    // SilentBasicUi, "b" gives BasicUi, and with neither the report keeps its initial mode.
    if (silent)
        report.runMode = basicUi ? RunMode::SilentBasicUi : RunMode::Silent;
    else if (basicUi)
        report.runMode = RunMode::BasicUi;
    report.hasChainerSection = chainer.found;
    report.chainerOptions = ReadPairs(PeekSection(document, L"PREREQ_CHAINER"));
    for (std::size_t i = 0; i < prerequisites.size(); ++i)
        report.prerequisites.push_back(Describe(document, static_cast<int>(i + 1), prerequisites[i]));
    report.listEnd = DescribeEnd(document, end);
    report.warnings = FindWarnings(document, report);
    return report;
}

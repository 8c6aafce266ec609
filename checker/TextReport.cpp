/*
 * Renders a finished CheckReport as indented plain text. FormatTextReport passes one Writer
 * through the helpers in a fixed order: the file, the general and chainer options, each
 * prerequisite with its searches, the reason loading stopped, then warnings and notes. The helpers
 * decide nothing about the configuration; they put into words what the report already holds, and
 * leave out many fields that are empty.
 */
#include "checker/TextReport.h"

#include "app/CleanupPaths.h"
#include "checker/OptionLetters.h"
#include "checker/SearchTypeNames.h"
#include "checker/Utf8.h"
#include "platform/core/DecimalText.h"
#include "config/VersionNumber.h"

namespace {

// Collects the report in one string. Wide text is converted to UTF-8 on the way in, while narrow
// text is appended byte for byte and so has to be UTF-8 already.
class Writer {
public:
    Writer& operator<<(const WString& text) {
        out_ += ToUtf8(text);
        return *this;
    }
    Writer& operator<<(const wchar_t* text) { return *this << WString(text); }
    Writer& operator<<(const std::string& text) {
        out_ += text;
        return *this;
    }
    Writer& operator<<(const char* text) {
        out_ += text;
        return *this;
    }
    // Moves the text out, so this must be the last use of the writer.
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

WString Number(std::int64_t n) { return DecimalText(n); }

WString AtLine(std::size_t line) { return line == 0 ? WString() : L" (line " + UnsignedDecimalText(line) + L")"; }

WString Quoted(const WString& text) { return L"\"" + text + L"\""; }

// A bound as the chainer reads it: a text that holds no version is no bound.
WString BoundText(const WString& text) {
    VersionNumber version;
    if (text.empty()) return L"any";
    // The rejected text is shown next to "any", so that a reader sees why the bound they wrote has
    // no effect.
    if (!ParseVersion(text, version)) return L"any (\"" + text + L"\" is no version)";
    return text;
}

void WriteFile(Writer& out, const ConfigFile& file) {
    out << "File: " << UnsignedDecimalText(file.byteCount) << " bytes, "
        << (file.hasByteOrderMark ? "UTF-16 byte-order mark" : "no byte-order mark") << ", "
        << UnsignedDecimalText(file.crLfCount) << " CR LF line ends";
    // Printed only when there are some, so a file with uniform line ends gets a shorter line.
    if (file.loneLineEndCount != 0) out << ", " << UnsignedDecimalText(file.loneLineEndCount) << " lone CR or LF";
    out << "\n";
}

void WriteGeneral(Writer& out, const CheckReport& report) {
    out << "General options:" << (report.generalOptions.empty() ? " none set\n" : "\n");
    for (const ReportedValue& value : report.generalOptions)
        out << "  " << value.key << "=" << value.value << AtLine(value.line) << "\n";
    out << "Run mode: " << RunModeName(report.runMode);
    // Each known letter found in the options follows the run mode on the same line, with its
    // meaning.
    for (const OptionLetter& letter : LettersIn(report.generalOptionsValue, GeneralOptionLetters()))
        out << "; " << WString(1, letter.letter) << ": " << letter.meaning;
    out << "\n";
    if (!report.hasChainerSection) {
        out << "Chainer options: no [PREREQ_CHAINER] section (no log, no clean-up)\n";
        // Without the section there are no chainer options to list, so the rest is skipped.
        return;
    }
    out << "Chainer options:" << (report.chainerOptions.empty() ? " none set\n" : "\n");
    for (const ReportedValue& value : report.chainerOptions) {
        // Every other option is printed as it stands; this one is split and gets a line for each
        // item.
        if (value.key != L"CleanupFiles") {
            out << "  " << value.key << "=" << value.value << AtLine(value.line) << "\n";
            continue;
        }
        // The items are separated by U+0001, which no terminal shows.
        const std::vector<WString> items = SplitCleanupFiles(value.value);
        out << "  CleanupFiles" << AtLine(value.line) << ": " << UnsignedDecimalText(items.size()) << " item"
            << (items.size() == 1 ? "" : "s") << "\n";
        for (const WString& item : items) out << "    " << Quoted(item) << "\n";
    }
}

void WriteSearch(Writer& out, std::size_t k, const PrereqSearch& search, std::size_t line) {
    const wchar_t* name = SearchTypeName(search.SearchType);
    // SearchTypeName gives null for an unknown type. The number is printed in either case, so the
    // entry can still be matched to the configuration.
    out << "    " << UnsignedDecimalText(k) << ". " << (name != nullptr ? name : L"(no such type: counts as found)")
        << " (" << Number(search.SearchType) << ") " << Quoted(search.SearchString) << AtLine(line) << "\n";
    if (UsesVersionRange(search.SearchType)) {
        // The range appears only for types that test one. With both bounds empty the line reads
        // "range: any to any".
        out << "       range: " << BoundText(search.VerMin) << " to " << BoundText(search.VerMax) << "\n";
    }
    if (!search.RefContent.empty()) out << "       RefContent: " << Quoted(search.RefContent) << "\n";
    if (!search.SearchCmdLine.empty()) out << "       SearchCmdLine: " << Quoted(search.SearchCmdLine) << "\n";
}

void WritePrerequisite(Writer& out, const ReportedPrerequisite& prereq) {
    const Prerequisite& record = prereq.record;
    out << "App" << Number(prereq.number) << ": " << record.Name << AtLine(prereq.line) << "\n";
    out << "  Location: " << LocationKindName(record.LocationKind) << " " << Quoted(record.Location) << " ("
        << prereq.locationKey << ")\n";
    if (!record.Options.empty()) {
        out << "  Options: " << Quoted(record.Options) << "\n";
        for (const OptionLetter& letter : LettersIn(record.Options, PrerequisiteOptionLetters()))
            out << "    " << WString(1, letter.letter) << ": " << letter.meaning << "\n";
    }
    // The download checks are shown for a Url location only. Missing hashes and a zero ExactSize
    // are spelled out, so that an absent check is visible, while Signer and MinFileVersion appear
    // only when set.
    if (record.LocationKind == LocationSource::Url) {
        out << "  MD5: " << (record.MD5.empty() ? WString(L"(none)") : record.MD5)
            << ", SHA256: " << (record.SHA256.empty() ? WString(L"(none)") : record.SHA256) << ", ExactSize: " << (record.ExactSize == 0 ? WString(L"(not checked)") : Number(record.ExactSize))
            << "\n";
        if (!record.Signer.empty()) out << "  Signer: " << record.Signer << "\n";
        if (!record.MinFileVersion.empty()) out << "  MinFileVersion: " << record.MinFileVersion << "\n";
    }
    // Each pair holds a label and a pointer to a field of record, so no text is copied. The
    // literals decay to pointers, which gives all the pairs one type, as the braced list needs.
    for (const auto& [label, value] : {std::pair{L"CommandLine", &record.CommandLine},
                                       std::pair{L"BasicUiCommandLine", &record.BasicUiCommandLine},
                                       std::pair{L"NoUiCommandLine", &record.NoUiCommandLine},
                                       std::pair{L"Folder", &record.Folder},
                                       std::pair{L"RetValPropName", &record.RetValPropName},
                                       std::pair{L"WinNTVersions", &record.WinNTVersions},
                                       std::pair{L"WinNT64Versions", &record.WinNT64Versions},
                                       std::pair{L"LanguageList", &record.LanguageList}})
        if (!value->empty()) out << "  " << label << ": " << Quoted(*value) << "\n";
    // Tested first, because the option overrides the searches: they are not listed even when some
    // are configured.
    if (record.SkipSearches) {
        out << "  Searches: not run (Options holds i)\n";
    } else if (record.Searches.empty()) {
        // With no searches, "all must succeed" (Operator 0) holds trivially, so the prerequisite
        // counts as found; under any other Operator nothing can succeed and it counts as missing.
        out << "  Searches: none, so it counts as " << (record.Operator == 0 ? "found" : "missing") << "\n";
    } else {
        out << "  Searches (Operator " << Number(record.Operator) << ": "
            << (record.Operator == 0 ? "all must succeed" : record.Operator == 1 ? "any one is enough" : "never found")
            << "):\n";
        // searchLines runs parallel to Searches and must have an entry for each of them. The
        // printed number counts from 1, so index 0 appears as "1.".
        for (std::size_t k = 0; k < record.Searches.size(); ++k)
            WriteSearch(out, k + 1, record.Searches[k], prereq.searchLines[k]);
    }
    if (!record.ParentPrereq.empty()) out << "  Parent: " << record.ParentPrereq << AtLine(prereq.parentLine) << "\n";
}

void WriteListEnd(Writer& out, const ReportedListEnd& end) {
    out << "Loading stopped at App" << Number(end.end.number) << AtLine(end.line) << ": " << end.why;
    // An early end points the reader to the warnings, which are printed after this line.
    out << (end.early ? " (early: see the warnings)\n" : "\n");
}

// Prints one half of the list: the warnings when info is false, the notes when it is true. An
// empty half gives "No warnings." for the former and nothing for the latter.
void WriteWarnings(Writer& out, const std::vector<Warning>& all, bool info) {
    // Filtered first, because the heading needs the count. The pointers refer to elements of all,
    // which does not change meanwhile.
    std::vector<const Warning*> warnings;
    for (const Warning& warning : all)
        if (warning.info == info) warnings.push_back(&warning);
    if (warnings.empty()) {
        if (!info) out << "No warnings.\n";
        return;
    }
    out << (info ? "Notes: " : "Warnings: ") << UnsignedDecimalText(warnings.size()) << "\n";
    for (const Warning* entry : warnings) {
        const Warning& warning = *entry;
        out << "  ";
        if (warning.line != 0) out << "line " << UnsignedDecimalText(warning.line) << " ";
        if (!warning.section.empty()) out << "[" << warning.section << "] ";
        if (!warning.key.empty()) out << warning.key << ": ";
        out << warning.message << " (" << warning.code << ")\n";
    }
}

}  // namespace

std::string FormatTextReport(const std::string& path, const CheckReport& report) {
    Writer out;
    out << "Configuration: " << path << "\n";
    WriteFile(out, report.file);
    WriteGeneral(out, report);
    out << "Prerequisites: " << UnsignedDecimalText(report.prerequisites.size()) << "\n";
    for (const ReportedPrerequisite& prereq : report.prerequisites) WritePrerequisite(out, prereq);
    WriteListEnd(out, report.listEnd);
    WriteWarnings(out, report.warnings, false);
    WriteWarnings(out, report.warnings, true);
    return out.Take();
}

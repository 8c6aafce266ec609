/*
 * Turns a finished check report into the text of one JSON object followed by a line end. Small
 * helpers each return a complete piece of JSON text, and larger pieces are made by handing those
 * strings to Object and Array, which add names, commas and brackets but do not quote values. Text
 * must therefore be escaped exactly once, before it is added. The public function builds the
 * nested objects first and joins them last, and no state outlives a call.
 */
#include "checker/JsonReport.h"

#include "checker/OptionLetters.h"
#include "checker/SearchTypeNames.h"
#include "checker/Utf8.h"
#include "platform/core/DecimalText.h"

namespace {

// Quotes text for JSON. ValidUtf8 runs first, so the loop can work byte by byte and pass bytes
// from 0x80 up through unchanged.
std::string Escaped(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : ValidUtf8(text)) {
        // Without the cast, a byte above 0x7F would be negative where char is signed, count as
        // less than 0x20 and be written as an escape.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Str(const WString& text) { return Escaped(ToUtf8(text)); }
std::string Num(std::int64_t n) { return ToUtf8(DecimalText(n)); }
std::string Bool(bool b) { return b ? "true" : "false"; }

// Builds one object at a time: members are separated by commas as they are added.
class Object {
public:
    // The value goes in as it stands, so it must already be JSON text; only the name is escaped.
    // Members keep the order of the calls.
    Object& Add(const char* name, const std::string& json) {
        text_ += (text_.empty() ? "{" : ",") + Escaped(name) + ":" + json;
        return *this;
    }
    std::string Done() const { return text_.empty() ? "{}" : text_ + "}"; }

private:
    // Holds the opening brace and the members so far, but not the closing brace. Empty means
    // nothing was added: Add then writes the brace instead of a comma, and Done gives {}.
    std::string text_;
};

// format must return JSON text for one item. An empty text marks the first item, so the numbers 1
// and 2 give [1, then [1,2 and the bracket is closed at the end.
template <typename Items, typename Format>
std::string Array(const Items& items, Format format) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "[" : ",") + format(item);
    return text.empty() ? "[]" : text + "]";
}

std::string Values(const std::vector<ReportedValue>& values) {
    return Array(values, [](const ReportedValue& v) {
        return Object().Add("key", Str(v.key)).Add("value", Str(v.value)).Add("line", Num(static_cast<std::int64_t>(v.line))).Done();
    });
}

std::string Letters(const WString& options, const std::vector<OptionLetter>& table) {
    return Array(LettersIn(options, table), [](const OptionLetter& letter) {
        return Object().Add("letter", Str(WString(1, letter.letter))).Add("meaning", Str(letter.meaning)).Done();
    });
}

std::string Search(const PrereqSearch& search, std::size_t number, std::size_t line) {
    // The name can be null; typeName then becomes a bare JSON null, while the number in type is
    // still reported.
    const wchar_t* name = SearchTypeName(search.SearchType);
    return Object()
        .Add("number", Num(static_cast<std::int64_t>(number)))
        .Add("line", Num(static_cast<std::int64_t>(line)))
        .Add("type", Num(search.SearchType))
        .Add("typeName", name != nullptr ? Str(name) : "null")
        .Add("searchString", Str(search.SearchString))
        .Add("verMin", Str(search.VerMin))
        .Add("verMax", Str(search.VerMax))
        .Add("refContent", Str(search.RefContent))
        .Add("searchCmdLine", Str(search.SearchCmdLine))
        .Done();
}

std::string Prereq(const ReportedPrerequisite& prereq) {
    const Prerequisite& r = prereq.record;
    std::string searches;
    // Array passes only the item, but a search also needs its position: k gives the number,
    // counted from 1, and picks the line from searchLines, which must have an entry for each
    // search.
    for (std::size_t k = 0; k < r.Searches.size(); ++k)
        searches += (searches.empty() ? "[" : ",") + Search(r.Searches[k], k + 1, prereq.searchLines[k]);
    searches = searches.empty() ? "[]" : searches + "]";
    return Object()
        .Add("section", Str(L"App" + DecimalText(prereq.number)))
        .Add("name", Str(r.Name))
        .Add("line", Num(static_cast<std::int64_t>(prereq.line)))
        .Add("locationKind", Str(LocationKindName(r.LocationKind)))
        .Add("locationKey", Str(prereq.locationKey))
        .Add("location", Str(r.Location))
        .Add("options", Str(r.Options))
        .Add("optionLetters", Letters(r.Options, PrerequisiteOptionLetters()))
        .Add("md5", Str(r.MD5))
        .Add("sha256", Str(r.SHA256))
        .Add("signer", Str(r.Signer))
        .Add("minFileVersion", Str(r.MinFileVersion))
        .Add("exactSize", Num(r.ExactSize))
        .Add("commandLine", Str(r.CommandLine))
        .Add("basicUiCommandLine", Str(r.BasicUiCommandLine))
        .Add("noUiCommandLine", Str(r.NoUiCommandLine))
        .Add("folder", Str(r.Folder))
        .Add("retValPropName", Str(r.RetValPropName))
        .Add("winNTVersions", Str(r.WinNTVersions))
        .Add("winNT64Versions", Str(r.WinNT64Versions))
        .Add("languageList", Str(r.LanguageList))
        .Add("parent", Str(r.ParentPrereq))
        .Add("operator", Num(r.Operator))
        .Add("skipSearches", Bool(r.SkipSearches))
        .Add("searches", searches)
        .Done();
}

const char* ReasonName(PrerequisiteListEnd::Reason reason) {
    switch (reason) {
    case PrerequisiteListEnd::Reason::NoIndexSection: return "no-index-section";
    case PrerequisiteListEnd::Reason::NotListed: return "not-listed";
    case PrerequisiteListEnd::Reason::NoSection: return "no-section";
    case PrerequisiteListEnd::Reason::NoLocation: return "no-location";
    // Catches every reason without a case above, so a new enumerator needs its own case or it is
    // reported under this name.
    default: return "search-without-string";
    }
}

}  // namespace

// path is narrow text and goes to Escaped directly, while the report's wide strings go through
// Str.
std::string FormatJsonReport(const std::string& path, const CheckReport& report) {
    const ConfigFile& file = report.file;
    const ReportedListEnd& end = report.listEnd;
    const std::string fileObject = Object()
                                       .Add("bytes", Num(static_cast<std::int64_t>(file.byteCount)))
                                       .Add("byteOrderMark", Bool(file.hasByteOrderMark))
                                       .Add("bigEndianMark", Bool(file.hasBigEndianMark))
                                       .Add("crLfLineEnds", Num(static_cast<std::int64_t>(file.crLfCount)))
                                       .Add("loneLineEnds", Num(static_cast<std::int64_t>(file.loneLineEndCount)))
                                       .Done();
    // Like fileObject, this is finished JSON text when the outer object is built; passing it
    // through Str there would turn it into a quoted string.
    const std::string endObject =
        Object()
            .Add("reason", Escaped(ReasonName(end.end.reason)))
            .Add("number", Num(end.end.number))
            .Add("early", Bool(end.early))
            .Add("section", Str(end.section))
            .Add("key", Str(end.key))
            .Add("line", Num(static_cast<std::int64_t>(end.line)))
            .Add("why", Str(end.why))
            .Add("unreadSections", Array(end.unreadSections, [](const WString& name) { return Str(name); }))
            .Done();
    const std::string warnings = Array(report.warnings, [](const Warning& w) {
        return Object()
            .Add("code", Escaped(w.code))
            .Add("level", Escaped(w.info ? "info" : "warning"))
            .Add("section", Str(w.section))
            .Add("key", Str(w.key))
            .Add("line", Num(static_cast<std::int64_t>(w.line)))
            .Add("message", Str(w.message))
            .Done();
    });
    return Object()
               .Add("configuration", Escaped(path))
               .Add("file", fileObject)
               .Add("generalOptions", Values(report.generalOptions))
               .Add("runMode", Str(RunModeName(report.runMode)))
               .Add("runModeLetters", Letters(report.generalOptionsValue, GeneralOptionLetters()))
               .Add("chainerSection", Bool(report.hasChainerSection))
               .Add("chainerOptions", Values(report.chainerOptions))
               .Add("prerequisites", Array(report.prerequisites, Prereq))
               .Add("listEnd", endObject)
               .Add("warnings", warnings)
               .Add("exitCode", Num(ExitCodeFor(report)))
               .Done() +
           "\n";
}

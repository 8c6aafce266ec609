// The checker on small configuration files: one per warning and a clean one, the exit codes of
// the command, bad input, and its key tables against the chainer's loaders. Built natively and
// for Windows from the same source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "checker/CheckConfiguration.h"
#include "checker/CheckerCommand.h"
#include "checker/JsonReport.h"
#include "checker/KnownKeys.h"
#include "checker/TextReport.h"

namespace {

// How a case's text becomes the file's bytes.
struct Encoding {
    bool byteOrderMark = true;
    bool crLf = true;
    bool oddByte = false;
    bool bigEndian = false;
    std::wstring lineEnd{};  // in place of CR LF (or LF) when given
};

std::string FileBytes(const std::vector<std::wstring>& lines, Encoding encoding = {}) {
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + (!encoding.lineEnd.empty() ? encoding.lineEnd : encoding.crLf ? L"\r\n" : L"\n");
    std::string bytes = !encoding.byteOrderMark ? std::string() : encoding.bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        const char low = static_cast<char>(c & 0xFF);
        const char high = static_cast<char>((c >> 8) & 0xFF);
        bytes += encoding.bigEndian ? high : low;
        bytes += encoding.bigEndian ? low : high;
    }
    if (encoding.oddByte) bytes += 'x';
    return bytes;
}

// A package that gives the chainer nothing to object to: a package file found by a registry
// value and a checked download tied to it.
std::vector<std::wstring> CleanLines() {
    return {
        L"[GeneralOptions]",
        L"Options=q",
        L"ExtractionFolder=C:\\Setup",
        L"[PREREQUISITES]",
        L"App1=Runtime",
        L"App2=Tools",
        L"[App1]",
        L"SetupFile=runtime.exe",
        L"NoUiCommandLine=/quiet",
        L"Options=m",
        L"SearchType1=2",
        L"SearchString1=HKLM\\Software\\Vendor\\Runtime\\Version",
        L"VerMin1=1.0",
        L"VerMax1=1.9",
        L"[App2]",
        L"Url=https://downloads.example.invalid/tools.exe",
        L"MD5=0123456789abcdef0123456789ABCDEF",
        L"ExactSize=1024",
        L"ParentPrereq=Runtime",
        L"SearchType1=5",
        L"SearchString1=HKLM\\Software\\Vendor\\Tools",
        L"[PREREQ_CHAINER]",
        L"LogFile=setup.log",
    };
}

// The clean file with one line replaced (by its text), removed (replacement null) or added
// after it (insert).
std::vector<std::wstring> Edited(const std::wstring& line, const wchar_t* replacement,
                                 std::vector<std::wstring> insert = {}) {
    std::vector<std::wstring> lines = CleanLines();
    auto at = std::find(lines.begin(), lines.end(), line);
    if (at == lines.end()) ADD_FAILURE() << "no such line in the clean file";
    if (at == lines.end()) return lines;
    if (!insert.empty()) {
        lines.insert(at + 1, insert.begin(), insert.end());
    } else if (replacement == nullptr) {
        lines.erase(at);
    } else {
        *at = replacement;
    }
    return lines;
}

std::set<std::string> Codes(const CheckReport& report) {
    std::set<std::string> codes;
    for (const Warning& warning : report.warnings) codes.insert(warning.code);
    return codes;
}

struct WarningCase {
    const char* name;
    std::vector<std::wstring> lines;
    Encoding encoding;
    std::set<std::string> codes;  // exactly these warnings
    const char* text;             // a line of the text report that names section, key and line
    int exitCode = -1;            // -1: 1 with warnings, 0 without
};

std::vector<WarningCase> WarningCases() {
    return {
        {"clean", CleanLines(), {}, {}, "No warnings."},
        {"search without its string ends the list",
         Edited(L"SearchString1=HKLM\\Software\\Vendor\\Tools", nullptr),
         {}, {"list-ends-early"},
         "line 20 [App2] SearchString1: the list of prerequisites ends here: [App2] has SearchType1 but no "
         "SearchString1 (missing key SearchString1); left unread: App2"},
        {"gap in the numbering", Edited(L"App2=Tools", L"App3=Tools"), {}, {"list-ends-early"},
         "line 4 [PREREQUISITES] App2: the list of prerequisites ends here: App2 is not listed in [PREREQUISITES]; "
         "left unread: App2, App3"},
        {"listed without a section", Edited(L"App2=Tools", nullptr, {L"App3=Extra"}), {}, {"list-ends-early"},
         "line 7 [PREREQUISITES] App3: the list of prerequisites ends here: App3 is listed but there is no [App3] "
         "section; left unread: App3"},
        {"no location", Edited(L"Url=https://downloads.example.invalid/tools.exe", nullptr), {},
         {"list-ends-early"},
         "line 15 [App2] SetupFile: the list of prerequisites ends here: [App2] has none of SetupFile, OpenSite and "
         "Url (missing key SetupFile); left unread: App2"},
        {"misspelt search key", Edited(L"SearchType1=2", L"SerachType1=2"), {}, {"unknown-key", "unread-key"},
         "line 11 [App1] SerachType1: no part of the chainer reads this key; did you mean SearchType1?"},
        {"key in other letter case", Edited(L"SetupFile=runtime.exe", nullptr, {L"setupfile=old.exe"}), {},
         {"unknown-key"}, "line 9 [App1] setupfile: no part of the chainer reads this key; did you mean SetupFile?"},
        {"commented-out key", Edited(L"NoUiCommandLine=/quiet", nullptr, {L";CommandLine=/norestart"}), {},
         {"unknown-key"}, "did you mean CommandLine? (the chainer knows no comments"},
        {"search keys after a gap", Edited(L"VerMax1=1.9", nullptr, {L"SearchType3=5", L"SearchString3=HKCU\\X"}),
         {}, {"unread-key"},
         "line 15 [App1] SearchType3: never read: the searches end at SearchType2, which is missing"},
        {"Url beside SetupFile", Edited(L"SetupFile=runtime.exe", nullptr, {L"Url=https://a.example.invalid/r.exe"}),
         {}, {"unread-key"}, "line 9 [App1] Url: never read: SetupFile (line 8) is the location"},
        {"repeated key", Edited(L"NoUiCommandLine=/quiet", nullptr, {L"NoUiCommandLine=/silent"}), {},
         {"duplicate-key"}, "line 10 [App1] NoUiCommandLine: repeated key: only the one at line 9 is read"},
        {"repeated section", Edited(L"LogFile=setup.log", nullptr, {L"[GeneralOptions]", L"Options=b"}), {},
         {"duplicate-section"}, "line 24 [GeneralOptions] repeated section: only the one at line 1 is read"},
        {"repeated prerequisite section",
         Edited(L"LogFile=setup.log", nullptr, {L"[App1]", L"SetupFile=other.exe", L"SearchType3=5", L"Colour=red"}),
         {}, {"duplicate-section"}, "line 24 [App1] repeated section: only the one at line 7 is read"},
        {"misspelt section", Edited(L"[PREREQ_CHAINER]", L"[PREREQ_CHAINR]"), {}, {"unknown-section"},
         "line 22 [PREREQ_CHAINR] no part of the chainer reads this section; did you mean [PREREQ_CHAINER]?"},
        {"parent that names nothing", Edited(L"ParentPrereq=Runtime", L"ParentPrereq=Runtim"), {}, {"parent-missing"},
         "line 19 [App2] ParentPrereq: names \"Runtim\", which is no prerequisite of the list"},
        {"parents in a cycle", Edited(L"Options=m", nullptr, {L"ParentPrereq=Tools"}), {}, {"parent-cycle"},
         "line 11 [App1] ParentPrereq: the parents form a cycle (App1 -> App2 -> App1)"},
        {"version range that cannot match", Edited(L"VerMax1=1.9", L"VerMax1=0.9"), {}, {"version-range-empty"},
         "line 13 [App1] VerMin1: VerMin1 1.0 is above VerMax1 0.9: no version can match"},
        {"MD5 of the wrong length", Edited(L"MD5=0123456789abcdef0123456789ABCDEF", L"MD5=0123456789abcdef"), {},
         {"md5-format"}, "line 17 [App2] MD5: does not start with 32 hexadecimal digits: no downloaded file can match it"},
        {"MD5 with a letter that is no digit", Edited(L"MD5=0123456789abcdef0123456789ABCDEF",
                                                       L"MD5=0123456789abcdef0123456789ABCDEG"),
         {}, {"md5-format"}, "[App2] MD5: does not start with 32 hexadecimal digits"},
        {"MD5 with more after its 32 digits", Edited(L"MD5=0123456789abcdef0123456789ABCDEF",
                                                      L"MD5=0123456789abcdef0123456789ABCDEF-sha"),
         {}, {"md5-format"}, "line 17 [App2] MD5: the chainer compares the first 32 digits and ignores the rest (\"-sha\")", 0},
        {"SHA256 too short", Edited(L"MD5=0123456789abcdef0123456789ABCDEF", nullptr, {L"SHA256=" + std::wstring(63, L'a')}),
         {}, {"sha256-format"}, "line 18 [App2] SHA256: does not start with 64 hexadecimal digits"},
        {"SHA256 with a letter that is no digit",
         Edited(L"MD5=0123456789abcdef0123456789ABCDEF", nullptr, {L"SHA256=" + std::wstring(63, L'A') + L"g"}),
         {}, {"sha256-format"}, "[App2] SHA256: does not start with 64 hexadecimal digits"},
        {"HTTPS download without a digest", Edited(L"MD5=0123456789abcdef0123456789ABCDEF", nullptr), {},
         {"https-without-digest"}, "line 16 [App2] Url: an HTTPS download without MD5 or SHA256: the chainer accepts the file unverified", 0},
        {"SHA256 alone is a digest for plain HTTP",
         [] {
             auto lines = Edited(L"MD5=0123456789abcdef0123456789ABCDEF",
                                 L"SHA256=0123456789ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdefx");
             *std::find(lines.begin(), lines.end(), L"Url=https://downloads.example.invalid/tools.exe") =
                 L"Url=http://downloads.example.invalid/tools.exe";
             return lines;
         }(),
         {}, {"sha256-format"}, "the chainer compares the first 64 digits and ignores the rest (\"x\")", 0},
        {"plain HTTP download without MD5",
         [] {
             auto lines = Edited(L"MD5=0123456789abcdef0123456789ABCDEF", nullptr);
             *std::find(lines.begin(), lines.end(), L"Url=https://downloads.example.invalid/tools.exe") =
                 L"Url=HTTP://downloads.example.invalid/tools.exe";
             return lines;
         }(),
         {}, {"url-without-md5"}, "line 16 [App2] Url: a plain HTTP or FTP download without MD5 or SHA256"},
        {"FTP download without MD5",
         [] {
             auto lines = Edited(L"MD5=0123456789abcdef0123456789ABCDEF", nullptr);
             *std::find(lines.begin(), lines.end(), L"Url=https://downloads.example.invalid/tools.exe") =
                 L"Url=ftp://files.example.invalid/tools.exe";
             return lines;
         }(),
         {}, {"url-without-md5"}, "[App2] Url: a plain HTTP or FTP download without MD5"},
        {"a Signer vouches for a plain HTTP download",
         [] {
             const std::wstring signer = L"Signer=cert:" + std::wstring(64, L'b') + L" ; sha256:" + std::wstring(64, L'A') + L";";
             auto lines = Edited(L"MD5=0123456789abcdef0123456789ABCDEF", signer.c_str());
             *std::find(lines.begin(), lines.end(), L"Url=https://downloads.example.invalid/tools.exe") =
                 L"Url=http://downloads.example.invalid/tools.exe";
             return lines;
         }(),
         {}, {}, "No warnings.", 0},
        {"malformed pin", Edited(L"MD5=0123456789abcdef0123456789ABCDEF", nullptr,
                                 {L"Signer=sha256:" + std::wstring(64, L'a') + L";sha1:" + std::wstring(40, L'a')}),
         {}, {"signer-format"}, "line 18 [App2] Signer: \"sha1:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\" is not sha256: or "
         "cert: followed by 64 hexadecimal digits: the chainer rejects every file"},
        {"pin one digit short", Edited(L"MD5=0123456789abcdef0123456789ABCDEF", nullptr, {L"Signer=cert:" + std::wstring(63, L'a')}),
         {}, {"signer-format"}, "[App2] Signer: \"cert:"},
        {"MinFileVersion without digits", Edited(L"MD5=0123456789abcdef0123456789ABCDEF", nullptr, {L"MinFileVersion=latest"}),
         {}, {"min-file-version-format"}, "line 18 [App2] MinFileVersion: is not a version: the chainer rejects every file"},
        {"Signer on a package file", Edited(L"SetupFile=runtime.exe", nullptr, {L"Signer=cert:" + std::wstring(64, L'a')}),
         {}, {"signer-not-applied"},
         "line 9 [App1] Signer: only a downloaded file is checked: the chainer ignores this key on a SetupFile prerequisite"},
        {"password in a URL",
         Edited(L"Url=https://downloads.example.invalid/tools.exe", L"Url=https://build:s3cret@downloads.example.invalid/t.exe"),
         {}, {"url-password"}, "line 16 [App2] Url: the address holds a user name and password"},
        {"prerequisite option letters", Edited(L"Options=m", L"Options=mMR"), {}, {"option-letters"},
         "line 10 [App1] Options: letters that mean nothing here: \"M\" (i m x c d r R count, case-sensitive); R has "
         "no effect without r"},
        {"general option letters", Edited(L"Options=q", L"Options=Qs"), {}, {"option-letters"},
         "line 2 [GeneralOptions] Options: letters that mean nothing here: \"Qs\""},
        // The first "[" is lost, and [GeneralOptions] with it.
        {"no byte-order mark", CleanLines(), {false, true, false}, {"no-byte-order-mark", "setup-file-folder"},
         "the file does not start with the UTF-16 byte-order mark FF FE"},
        {"LF line ends", CleanLines(), {true, false, false}, {"lf-line-ends"},
         "line 1 a line ends in LF or CR alone; the chainer ends lines only at CR LF, so it joins such lines with the "
         "next one: the whole file is one line and nothing in it is read"},
        {"big-endian byte-order mark", CleanLines(), {true, true, false, true}, {"big-endian"},
         "the file starts with FE FF, the byte-order mark of big-endian UTF-16; the chainer reads little-endian "
         "UTF-16 only, so it understands nothing in the file"},
        {"CR CR LF line ends", CleanLines(), {true, true, false, false, L"\r\r\n"}, {}, "No warnings."},
        {"a lone CR between two keys", Edited(L"NoUiCommandLine=/quiet", L"NoUiCommandLine=/quiet\rOptions=m"), {},
         {"lf-line-ends"}, "line 9 a line ends in LF or CR alone"},
        {"search type that is no number", Edited(L"SearchType1=2", L"SearchType1=two"), {}, {"not-a-number"},
         "line 11 [App1] SearchType1: not a whole number: the chainer reads it as 0 (FileVersion)"},
        {"search type with no meaning", Edited(L"SearchType1=5", L"SearchType1=15"), {}, {"search-type-unknown"},
         "line 20 [App2] SearchType1: no search type 15: the search looks at nothing and counts as found"},
        {"Operator neither 0 nor 1", Edited(L"Options=m", nullptr, {L"Operator=2"}), {}, {"operator-value"},
         "line 11 [App1] Operator: Operator 2 is neither 0 (all) nor 1 (any): the searches never count as found, so "
         "the prerequisite is always installed"},
        {"version bounds without a number", Edited(L"VerMax1=1.9", nullptr, {L"VerMin=2.0", L"VerMax=3.0"}), {},
         {"version-without-search"}, "line 15 [App1] VerMin: VerMin without a number is read but used by no search"},
        {"package file without ExtractionFolder", Edited(L"ExtractionFolder=C:\\Setup", nullptr), {},
         {"setup-file-folder"},
         "line 7 [App1] SetupFile: no ExtractionFolder in [GeneralOptions]: the chainer looks for this file in the "
         "temporary folder"},
        {"a property in the clean-up section", Edited(L"LogFile=setup.log", L"LogFile=[TempFolder]setup.log"), {},
         {"not-expanded"},
         "line 23 [PREREQ_CHAINER] LogFile: folder properties ([Name]) and variables (%NAME%) are not expanded in "
         "[PREREQ_CHAINER]: the chainer takes the text literally, so the log goes to a file of that literal name"},
        {"a variable in the clean-up root", Edited(L"LogFile=setup.log", nullptr, {L"CleanupFolders=%TEMP%\\pkg"}),
         {}, {"not-expanded"}, "line 24 [PREREQ_CHAINER] CleanupFolders: folder properties"},
        {"clean-up files that are never deleted",
         Edited(L"LogFile=setup.log", nullptr, {L"CleanupFiles=pkg\\a.txt\x0001" L"C:\\pkg\\b.txt,C:\\pkg\\c.txt"}), {},
         {"cleanup-file-relative", "cleanup-file-comma"},
         "line 24 [PREREQ_CHAINER] CleanupFiles: \"pkg\\a.txt\" is not a full path"},
        {"clean-up root at the top of a drive", Edited(L"LogFile=setup.log", nullptr, {L"CleanupFolders=C:\\\\"}), {},
         {"cleanup-root", "cleanup-root-backslashes"},
         "line 24 [PREREQ_CHAINER] CleanupFolders: names the top of a drive or share: every listed file on it is "
         "deleted and no emptied folder is removed"},
        {"clean-up root with doubled backslashes",
         Edited(L"LogFile=setup.log", nullptr, {L"CleanupFolders=\\\\srv\\share\\\\pkg"}), {},
         {"cleanup-root-backslashes"},
         "line 24 [PREREQ_CHAINER] CleanupFolders: doubled backslashes: the chainer reads the root as "
         "\"\\\\srv\\share\\pkg\""},
        {"clean-up root with a relative component",
         Edited(L"LogFile=setup.log", nullptr, {L"CleanupFolders=C:\\pkg\\..\\other"}), {}, {"cleanup-root"},
         "nothing counts as lying below this root"},
        {"return codes the chainer skips",
         Edited(L"Options=m", nullptr, {L"ReturnCodes=3010=reboot; 3010=success ;1641=restart;0x=failure;1638"}), {},
         {"return-code-format", "return-code-meaning", "return-code-twice"},
         "line 11 [App1] ReturnCodes: \"3010=success\" gives a code listed earlier: the chainer keeps the first "
         "meaning"},
        {"a time limit that is no number", Edited(L"Options=m", nullptr, {L"Timeout=20s"}), {}, {"not-a-number"},
         "line 11 [App1] Timeout: not a whole number: the chainer reads it as 20 seconds (0: no limit)"},
        {"a time limit on a site",
         [] {
             auto lines = Edited(L"Url=https://downloads.example.invalid/tools.exe", nullptr, {L"Timeout=20"});
             *std::find(lines.begin(), lines.end(), L"Url=https://downloads.example.invalid/tools.exe") =
                 L"OpenSite=https://www.example.invalid/";
             return lines;
         }(),
         {}, {"timeout-on-site"}, "line 17 [App2] Timeout: a site is opened, not waited for"},
        {"odd byte count", CleanLines(), {.byteOrderMark = true, .crLf = true, .oddByte = true}, {"odd-byte-count"},
         "the file has an odd number of bytes (973); the chainer drops the last byte"},
        {"clean-up items the chainer leaves alone",
         Edited(L"LogFile=setup.log", nullptr,
                {L"CleanupFolders=C:\\pkg", L"CleanupFiles=C:\\pkg\\sub\\..\\a.txt\x0001" L"C:\\PKG\\b.txt\x0001" L"C:\\other\\c.txt\x0001"
                                             L"\\\\?\\unix\\tmp\\pkg\\d.txt\x0001" L"C:e.txt"}),
         {}, {"cleanup-file-dots", "cleanup-file-case", "cleanup-file-outside", "cleanup-file-extended",
              "cleanup-file-relative"},
         "line 25 [PREREQ_CHAINER] CleanupFiles: \"C:\\PKG\\b.txt\" differs from CleanupFolders in letter case: the "
         "chainer compares the two case-sensitively, so it never deletes this file"},
        {"clean-up item with dots and no root",
         Edited(L"LogFile=setup.log", nullptr, {L"CleanupFiles=C:\\pkg\\..\\a.txt"}), {}, {"cleanup-file-dots"},
         "line 24 [PREREQ_CHAINER] CleanupFiles: \"C:\\pkg\\..\\a.txt\" has a \".\" or \"..\" component: with no "
         "CleanupFolders the chainer deletes the file Windows resolves it to, wherever that lies"},
        {"OS list with a comma and no blank",
         Edited(L"Options=m", nullptr, {L"WinNT64Versions=Windows 10 x64,Windows 11 x64"}), {}, {"os-list-comma"},
         "line 11 [App1] WinNT64Versions: a comma without a blank after it: the chainer splits this list at \", \" "
         "only, so the names around that comma form one item that matches no system and excludes nothing"},
        {"a command search", Edited(L"SearchType1=5", L"SearchType1=10"), {}, {"search-never-found"},
         "line 20 [App2] SearchType1: CommandSucceeds (10) finds no program to run (the chainer looks up no package "
         "file by name), so this search is never found: the prerequisite is always installed"},
        {"a value comparison without RefContent", Edited(L"SearchType1=5", L"SearchType1=9"), {},
         {"search-never-found"},
         "line 20 [App2] RefContent1: RegistryValueCompare with an empty RefContent1: the comparison is never true, "
         "so this search is never found: the prerequisite is always installed"},
        {"a version bound beyond 32 bits", Edited(L"VerMin1=1.0", L"VerMin1=99999999999"), {},
         {"version-bound-unread"},
         "line 13 [App1] VerMin1: \"99999999999\" holds no version the chainer can read (digits, each part at most "
         "2147483647): it drops this bound, so any version passes it"},
        {"a folder property in another letter case",
         Edited(L"SetupFile=runtime.exe", L"SetupFile=[setupexedir]runtime.exe"), {}, {"property-case"},
         "line 8 [App1] SetupFile: \"[setupexedir]\" is no folder property: the names are case-sensitive "
         "(\"[SETUPEXEDIR]\"), so the chainer keeps this text as it is written"},
        {"KeepFiles with a capital", Edited(L"Options=q", nullptr, {L"KeepFiles=Complete"}), {}, {"keep-files-value"},
         "line 3 [GeneralOptions] KeepFiles: the chainer knows only complete, minimum and prereqs, in lower case: it "
         "reads \"Complete\" as 0, so downloaded files are deleted at the end of the session"},
        {"no section at all", {L"Options=q", L"LogFile=setup.log"}, {}, {"no-section"},
         "the file holds no [section] line: the chainer sees no options and no prerequisites"},
        {"a size beyond 32 bits with text after it", Edited(L"ExactSize=1024", L"ExactSize=5000000000 bytes"), {},
         {"not-a-number"}, "line 18 [App2] ExactSize: not a whole number: the chainer reads it as 5000000000"},
    };
}

TEST(CheckerWarnings, EachFileGivesItsWarningAndExitCode) {
    for (const WarningCase& c : WarningCases()) {
        SCOPED_TRACE(c.name);
        const CheckReport report = CheckConfiguration(FileBytes(c.lines, c.encoding));
        const std::string text = FormatTextReport("setup.ini", report);
        EXPECT_EQ(Codes(report), c.codes) << text;
        EXPECT_EQ(ExitCodeFor(report), c.exitCode >= 0 ? c.exitCode : c.codes.empty() ? 0 : 1);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

TEST(CheckerReport, ShowsWhatTheChainerLoads) {
    const CheckReport report = CheckConfiguration(FileBytes(CleanLines()));
    EXPECT_EQ(report.runMode, RunMode::Silent);
    ASSERT_EQ(report.prerequisites.size(), 2u);
    EXPECT_EQ(report.prerequisites[1].record.LocationKind, LocationSource::Url);
    const std::string text = FormatTextReport("setup.ini", report);
    for (const char* expected : {
             "Run mode: silent",
             "  LogFile=setup.log (line 23)",
             "App1: Runtime (line 7)",
             "  Location: package file \"runtime.exe\" (SetupFile)",
             "    m: mandatory",
             "    1. RegistryValueVersion (2) \"HKLM\\Software\\Vendor\\Runtime\\Version\" (line 11)",
             "       range: 1.0 to 1.9",
             "App2: Tools (line 15)",
             "  Location: download \"https://downloads.example.invalid/tools.exe\" (Url)",
             "  MD5: 0123456789abcdef0123456789ABCDEF, SHA256: (none), ExactSize: 1024",
             "  Parent: Runtime (line 19)",
             "Loading stopped at App3 (line 4): App3 is not listed in [PREREQUISITES]",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// What the listing shows is what the chainer reads: a bound that holds no version is none,
// a size takes 64 bits, and the clean-up items are shown apart.
TEST(CheckerReport, ListsValuesAsTheChainerReadsThem) {
    std::vector<std::wstring> lines = Edited(L"VerMin1=1.0", L"VerMin1=99999999999");
    *std::find(lines.begin(), lines.end(), L"ExactSize=1024") = L"ExactSize=5000000000";
    *std::find(lines.begin(), lines.end(), L"LogFile=setup.log") = L"CleanupFiles=C:\\p\\a.txt\x0001" L"C:\\p\\b.txt";
    const CheckReport report = CheckConfiguration(FileBytes(lines));
    const std::string text = FormatTextReport("setup.ini", report);
    for (const char* expected : {
             "       range: any (\"99999999999\" is no version) to 1.9\n",
             "ExactSize: 5000000000\n",
             "  CleanupFiles (line 23): 2 items\n    \"C:\\p\\a.txt\"\n    \"C:\\p\\b.txt\"\n",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find('\x01'), std::string::npos) << text;
}

// A chain of parents that runs into a cycle: only the cycle is reported, once, at its first
// member; a prerequisite that is its own parent is a cycle of one.
TEST(CheckerWarnings, ParentCyclesAreFoundOnceAtTheirFirstMember) {
    std::vector<std::wstring> lines = {L"[PREREQUISITES]"};
    const wchar_t* parents[] = {L"P2", L"P3", L"P4", L"P2", L"P6", L"P6"};
    for (int n = 1; n <= 6; ++n) lines.push_back(L"App" + std::to_wstring(n) + L"=P" + std::to_wstring(n));
    for (int n = 1; n <= 6; ++n)
        lines.insert(lines.end(), {L"[App" + std::to_wstring(n) + L"]", L"SetupFile=a.exe",
                                   std::wstring(L"ParentPrereq=") + parents[n - 1]});
    const CheckReport report = CheckConfiguration(FileBytes(lines));
    std::vector<std::wstring> cycles;
    for (const Warning& warning : report.warnings)
        if (std::string(warning.code) == "parent-cycle") cycles.push_back(warning.section + L": " + warning.message);
    EXPECT_EQ(cycles, (std::vector<std::wstring>{
                          L"App2: the parents form a cycle (App2 -> App3 -> App4 -> App2): selecting any of them "
                          L"selects all the others",
                          L"App6: the parents form a cycle (App6 -> App6): selecting any of them selects all the others"}));
}

// Every key the tables name is one the loaders read, so a suggestion never points at a key
// the chainer ignores. Url and OpenSite give way to SetupFile, so each gets a file of its own.
TEST(CheckerKnownKeys, EveryKnownKeyIsReadByTheLoaders) {
    for (const wchar_t* location : {L"SetupFile", L"OpenSite", L"Url"}) {
        SCOPED_TRACE(testing::Message() << static_cast<char>(location[0]));
        std::vector<std::wstring> lines = {L"[GeneralOptions]"};
        for (const WString& key : KnownKeys(SectionKind::General)) lines.push_back(key + L"=x");
        lines.push_back(L"[PREREQ_CHAINER]");
        for (const WString& key : KnownKeys(SectionKind::Chainer)) lines.push_back(key + L"=x");
        lines.insert(lines.end(), {L"[PREREQUISITES]", L"App1=A", L"[App1]"});
        for (const WString& key : KnownKeys(SectionKind::Prerequisite)) {
            const bool isLocation = key == L"SetupFile" || key == L"OpenSite" || key == L"Url";
            if (!isLocation || key == location) lines.push_back(key + L"=x");
        }
        for (const WString& stem : SearchKeyStems()) lines.push_back(stem + L"1=x");
        const CheckReport report = CheckConfiguration(FileBytes(lines));
        EXPECT_EQ(report.prerequisites.size(), 1u);
        const std::set<std::string> codes = Codes(report);
        EXPECT_EQ(codes.count("unknown-key") + codes.count("unread-key"), 0u) << FormatTextReport("t", report);
    }
}

// A small validator: the JSON printer's output must parse, whatever the file held.
class JsonValidator {
public:
    explicit JsonValidator(const std::string& text) : text_(text) {}
    bool Valid() {
        Blank();
        if (!Value()) return false;
        Blank();
        return at_ == text_.size();
    }

private:
    void Blank() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
    }
    bool Eat(char c) {
        Blank();
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    bool String() {
        if (!Eat('"')) return false;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (static_cast<unsigned char>(text_[at_]) < 0x20) return false;
            if (text_[at_] == '\\') ++at_;
            ++at_;
        }
        return Eat('"');
    }
    bool Value() {
        Blank();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '"') return String();
        if (c == '{') {
            ++at_;
            if (Eat('}')) return true;
            do {
                if (!String() || !Eat(':') || !Value()) return false;
            } while (Eat(','));
            return Eat('}');
        }
        if (c == '[') {
            ++at_;
            if (Eat(']')) return true;
            do {
                if (!Value()) return false;
            } while (Eat(','));
            return Eat(']');
        }
        for (const char* word : {"true", "false", "null"}) {
            if (text_.compare(at_, std::string(word).size(), word) == 0) return at_ += std::string(word).size(), true;
        }
        const std::size_t start = at_;
        if (text_[at_] == '-') ++at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        return at_ > start;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

// A file name reaches the checker as bytes: what is no UTF-8 becomes U+FFFD, one for each byte
// of a broken sequence, so that a strict reader takes the document.
TEST(CheckerJson, TheFileNameIsValidUtf8) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string path;
        std::string shown;
    } cases[] = {
        {"valid", "C:\\\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80.ini", "C:\\\\\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80.ini"},
        {"Latin-1 byte", "a\xFC.ini", "a" + replacement + ".ini"},
        {"lead byte without its continuation", "a\xC3(.ini", "a" + replacement + "(.ini"},
        {"overlong slash", "a\xC0\xAF.ini", "a" + replacement + replacement + ".ini"},
        {"surrogate", "a\xED\xA0\x80.ini", "a" + replacement + replacement + replacement + ".ini"},
        {"beyond U+10FFFF", "a\xF4\x90\x80\x80", "a" + replacement + replacement + replacement + replacement},
        {"cut at the end", "a\xE2\x82", "a" + replacement + replacement},
    };
    const CheckReport report = CheckConfiguration(FileBytes(CleanLines()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = FormatJsonReport(c.path, report);
        EXPECT_NE(json.find("{\"configuration\":\"" + c.shown + "\","), std::string::npos) << json.substr(0, 80);
    }
}

TEST(CheckerJson, CarriesTheReportAndParses) {
    for (const WarningCase& c : WarningCases()) {
        SCOPED_TRACE(c.name);
        const CheckReport report = CheckConfiguration(FileBytes(c.lines, c.encoding));
        const std::string json = FormatJsonReport("C:\\p\\setup \"1\".ini", report);
        EXPECT_TRUE(JsonValidator(json).Valid()) << json;
        EXPECT_NE(json.find("\"exitCode\":" + std::to_string(ExitCodeFor(report))), std::string::npos);
        for (const std::string& code : c.codes)
            EXPECT_NE(json.find("\"code\":\"" + code + "\""), std::string::npos) << json;
    }
}

// splitmix64: the same inputs on every compiler, so a failure can be reproduced.
class Generator {
public:
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_ = 16;
};

// Garbage, empty and oversized input gives a report, never a fault.
TEST(CheckerBadInput, AnyBytesGiveAReport) {
    std::vector<std::string> inputs = {"", "\xFF", "\xFF\xFE", "\xFE\xFF\x00[\x00", std::string(7, '\0')};
    inputs.push_back(FileBytes({L"[PREREQUISITES]", L"App1=" + std::wstring(100000, L'n'), L"[App1]",
                                L"SetupFile=a", L"ExactSize=99999999999999999999", L"SearchType1=4294967296",
                                L"SearchString1=x", L"VerMin1=99999999999.1", L"VerMax1=1.-2", L"ParentPrereq=" +
                                std::wstring(5000, L'p'), std::wstring(300, L'K') + L"=v", L"[App999999999]",
                                L"[App99999999999999]", L"[" + std::wstring(70000, L'S') + L"]", L"=", L"[]"}));
    const std::wstring pieces[] = {L"[", L"]", L"=", L"\r\n", L"\n", L"App1", L"App2", L"SearchType1", L"Url",
                                   L"http://u:p@h/", L"PREREQUISITES", L"ParentPrereq", L"\xFEFF", L"\xD800", L"x"};
    Generator random;
    for (int run = 0; run < 300; ++run) {
        std::vector<std::wstring> lines;
        const auto count = random.Next() % 40;
        for (std::uint64_t i = 0; i < count; ++i) lines.push_back(pieces[random.Next() % std::size(pieces)] +
                                                                  pieces[random.Next() % std::size(pieces)]);
        inputs.push_back(FileBytes(lines, {.byteOrderMark = random.Next() % 4 != 0,
                                           .crLf = random.Next() % 3 != 0,
                                           .oddByte = random.Next() % 5 == 0}));
        std::string bytes(random.Next() % 200, '\0');
        for (char& b : bytes) b = static_cast<char>(random.Next());
        inputs.push_back(bytes);
    }
    for (const std::string& bytes : inputs) {
        const CheckReport report = CheckConfiguration(bytes);
        EXPECT_LE(ExitCodeFor(report), 1);
        EXPECT_TRUE(JsonValidator(FormatJsonReport("f", report)).Valid());
        EXPECT_FALSE(FormatTextReport("f", report).empty());
    }
}

TEST(CheckerCommand, ExitCodesAndOutputs) {
    std::string out;
    std::string err;
    EXPECT_EQ(RunCheckerCommand({}, out, err), 2);
    EXPECT_NE(err.find("usage: chainer-check"), std::string::npos);
    out.clear();
    err.clear();
    EXPECT_EQ(RunCheckerCommand({"no-such-folder-for-the-checker/setup.ini"}, out, err), 2);
    EXPECT_EQ(err, "chainer-check: cannot read no-such-folder-for-the-checker/setup.ini\n");
    EXPECT_TRUE(out.empty());
    // Device names are refused before anything opens them (a serial port would wait).
    for (const char* device : {"aux.ini", "COM1", "nul.txt", "sub/Lpt3.ini"}) {
        SCOPED_TRACE(device);
        err.clear();
        EXPECT_EQ(RunCheckerCommand({device}, out, err), 2);
        EXPECT_EQ(err, std::string("chainer-check: cannot read ") + device + "\n");
    }
    err.clear();
    EXPECT_EQ(RunCheckerCommand({"--json", "a.ini", "b.ini"}, out, err), 2);
    EXPECT_EQ(RunCheckerCommand({"--verbose", "a.ini"}, out, err), 2);

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "chainer-check-command.ini";
    const std::string bytes = FileBytes(CleanLines());
    std::FILE* written = std::fopen(file.string().c_str(), "wb");
    ASSERT_NE(written, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), written);
    std::fclose(written);
    out.clear();
    EXPECT_EQ(RunCheckerCommand({file.string()}, out, err), 0);
    EXPECT_NE(out.find("App2: Tools (line 15)"), std::string::npos) << out;
    out.clear();
    EXPECT_EQ(RunCheckerCommand({"--json", file.string()}, out, err), 0);
    EXPECT_NE(out.find("\"name\":\"Tools\""), std::string::npos) << out;
    std::filesystem::remove(file);
}

}  // namespace

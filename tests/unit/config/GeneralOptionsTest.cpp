/*
 * Tests how LoadGeneralOptions turns the [GeneralOptions] section of a parsed document into typed
 * fields: plain texts, a number for KeepFiles, flags and a normalised extraction folder. A table
 * of keys and member pointers drives the text checks, and LoadWith builds a document with a single
 * entry for tests that look at one value. Names of sections and keys are case-sensitive, while the
 * rules for values differ from field to field.
 */
#include <gtest/gtest.h>

#include "IniText.h"
#include "config/GeneralOptions.h"

namespace {

// Pairs an INI key with the member it must fill. The pointer to member lets one loop check each
// listed field on any GeneralOptions object, so a new text option needs only a new row.
struct TextField {
    const wchar_t* key;
    WString GeneralOptions::*field;
};

// Every key that is kept as plain text. ExtractionFolder is here too: a plain name is left
// unchanged by normalisation apart from the final "\".
const TextField kTextFields[] = {
    {L"MainAppCmdLine", &GeneralOptions::MainAppCmdLine},
    {L"Options", &GeneralOptions::Options},
    {L"UpdatesUrl", &GeneralOptions::UpdatesUrl},
    {L"ProductVersion", &GeneralOptions::ProductVersion},
    {L"MinWIVer", &GeneralOptions::MinWIVer},
    {L"DownloadFolder", &GeneralOptions::DownloadFolder},
    {L"MainAppURL", &GeneralOptions::MainAppURL},
    {L"UwpAppxURL", &GeneralOptions::UwpAppxURL},
    {L"LanguageList", &GeneralOptions::LanguageList},
    {L"Langs", &GeneralOptions::Langs},
    {L"PackageCode", &GeneralOptions::PackageCode},
    {L"DefaultProdCode", &GeneralOptions::DefaultProdCode},
    {L"ProductCode", &GeneralOptions::ProductCode},
    {L"UpgradeCode", &GeneralOptions::UpgradeCode},
    {L"SaveExtUIStub", &GeneralOptions::SaveExtUIStub},
    {L"FileExtractFirst", &GeneralOptions::FileExtractFirst},
    {L"MsiCertData", &GeneralOptions::MsiCertData},
    {L"AppxVersion", &GeneralOptions::AppxVersion},
    {L"AppxPkId", &GeneralOptions::AppxPkId},
};

// Loads a section holding just this one entry, so that all other fields keep their defaults. The
// lines need CR LF ends, because the parser does not split on LF alone.
GeneralOptions LoadWith(const WString& key, const WString& value) {
    IniDocument document;
    document.Parse(L"[GeneralOptions]\r\n" + key + L"=" + value + L"\r\n");
    return LoadGeneralOptions(document);
}

}  // namespace

TEST(GeneralOptions, EachTextKeyFillsItsOwnField) {
    // Every key gets a value of its own, so a key read into the wrong field shows.
    WString text = L"[GeneralOptions]\r\n";
    for (const TextField& f : kTextFields) text += WString(f.key) + L"=value of " + f.key + L"\r\n";
    // This key is checked apart from the table because loading adds a final backslash, so the
    // value would not come back as written.
    text += L"ExtractionFolder=Extract\r\n";
    IniDocument document;
    document.Parse(text);

    GeneralOptions options = LoadGeneralOptions(document);
    for (const TextField& f : kTextFields) {
        SCOPED_TRACE(f.key);
        EXPECT_EQ(options.*f.field, WString(L"value of ") + f.key);
    }
    EXPECT_EQ(options.ExtractionFolder, L"Extract\\");
}

TEST(GeneralOptions, MissingSectionOrKeysKeepTheDefaults) {
    // Each text breaks one thing only: the case of the section name, the case of the keys, or the
    // line ends. The values themselves would change the defaults if they were read, so a wrong
    // match cannot go unnoticed.
    const wchar_t* const texts[] = {
        L"",
        L"[generaloptions]\r\nOptions=q\r\nKeepFiles=complete\r\nPackJars=true\r\nExtUIStub=x\r\n",
        L"[GeneralOptions]\r\noptions=q\r\nkeepFiles=complete\r\npackJars=true\r\nextUIStub=x\r\n",
        // LF line ends make the whole file one line, so there is no section at all.
        L"[GeneralOptions]\nOptions=q\nKeepFiles=complete\nPackJars=true\nExtUIStub=x\n",
    };
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(text);
        IniDocument document;
        document.Parse(text);
        GeneralOptions options = LoadGeneralOptions(document);
        for (const TextField& f : kTextFields) {
            SCOPED_TRACE(f.key);
            EXPECT_EQ(options.*f.field, L"");
        }
        EXPECT_EQ(options.ExtractionFolder, L"");
        // 0 stands for no recognised text, the same result as for an unknown word.
        EXPECT_EQ(options.KeepFiles, 0);
        EXPECT_FALSE(options.PackJars);
        EXPECT_FALSE(options.AllPlatforms);
        EXPECT_FALSE(options.Is64PlatformTransf);
        EXPECT_FALSE(options.ExtUIStub);
    }
}

TEST(GeneralOptions, KeepFilesTextsAreExact) {
    struct Case {
        const wchar_t* text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {L"complete", keep_files::Complete},
        {L"minimum", keep_files::Minimum},
        {L"prereqs", keep_files::Prereqs},
        {L"  prereqs  ", keep_files::Prereqs},  // the reader trims
        {L"Complete", 0},
        {L"MINIMUM", 0},
        {L"completely", 0},
        {L"prereq", 0},
        {L"2", 0},  // a number is not one of the texts
        {L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoadWith(L"KeepFiles", c.text).KeepFiles, c.expected);
    }
}

TEST(GeneralOptions, BooleansAreTrueOnlyForTheWordTrueInAnyCase) {
    struct Flag {
        const wchar_t* key;
        bool GeneralOptions::*field;
    };
    const Flag flags[] = {
        {L"PackJars", &GeneralOptions::PackJars},
        {L"AllPlatforms", &GeneralOptions::AllPlatforms},
        {L"Is64PlatformTransf", &GeneralOptions::Is64PlatformTransf},
    };
    struct Case {
        const wchar_t* text;
        bool expected;
    };
    // Surrounding blanks are trimmed before the comparison, so " True " counts. The rest must
    // match in full: "true;" is false, which also shows that a semicolon does not start a comment
    // inside a value.
    const Case cases[] = {
        {L"true", true}, {L"TRUE", true},  {L"tRuE", true},   {L" True ", true}, {L"yes", false},
        {L"1", false},   {L"", false},     {L"truee", false}, {L"tru", false},   {L"true;", false},
        {L"false", false},
    };
    for (const Flag& flag : flags) {
        for (const Case& c : cases) {
            SCOPED_TRACE(WString(flag.key) + L"=" + c.text);
            GeneralOptions options = LoadWith(flag.key, c.text);
            EXPECT_EQ(options.*flag.field, c.expected);
            // Only the named flag changes.
            EXPECT_EQ(options.PackJars + options.AllPlatforms + options.Is64PlatformTransf, c.expected ? 1 : 0);
        }
    }
}

TEST(GeneralOptions, ExtUIStubIsTrueForAnyNonEmptyValue) {
    struct Case {
        const wchar_t* text;
        bool expected;
    };
    // This flag records whether the key has a value, not what the value says, so "false" and "0"
    // both turn it on. Three blanks are trimmed to nothing and leave it off.
    const Case cases[] = {{L"stub.exe", true}, {L"false", true}, {L"0", true}, {L"", false}, {L"   ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoadWith(L"ExtUIStub", c.text).ExtUIStub, c.expected);
    }
}

TEST(GeneralOptions, ExtractionFolderIsNormalisedAtLoadDownloadFolderIsNot) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    // Each path part loses its trailing dots and blanks, and parts left empty are dropped:
    // "C:\Program Files \.\App." becomes "C:\Program Files\App\". A ".." part vanishes in the same
    // way and does not step up, so "Relative\..\Sub" keeps Relative. The leading "\\" of a share
    // and a folder property in brackets survive, and a final backslash is added only where it is
    // missing.
    const Case cases[] = {
        {L"C:\\Program Files \\.\\App.", L"C:\\Program Files\\App\\"},
        {L"C:\\Setup\\", L"C:\\Setup\\"},
        {L"C:\\", L"C:\\"},
        {L"C:", L"C:\\"},
        {L"\\\\server\\share\\x", L"\\\\server\\share\\x\\"},
        {L"[ProgramFilesFolder]Vendor\\App", L"[ProgramFilesFolder]Vendor\\App\\"},
        {L"Relative\\..\\Sub", L"Relative\\Sub\\"},
        {L"", L""},
        {L".", L""},  // normalises to nothing: resolved like an empty folder later
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoadWith(L"ExtractionFolder", c.text).ExtractionFolder, c.expected);
        // The same text comes back unchanged from DownloadFolder, so code that reads this field
        // straight after loading cannot count on a final backslash.
        EXPECT_EQ(LoadWith(L"DownloadFolder", c.text).DownloadFolder, c.text);
    }
}

TEST(GeneralOptions, OnlyTheFirstGeneralOptionsSectionCounts) {
    // The first match wins at both levels: Options=b beats the later Options=q in its own section,
    // and the second section is not merged in, so DefaultProdCode stays empty although it appears
    // only there.
    IniDocument document = ParseIni({L"[GeneralOptions]", L"Options=b", L"Options=q", L"[GeneralOptions]",
                                     L"Options=q", L"DefaultProdCode={P}"});
    GeneralOptions options = LoadGeneralOptions(document);
    EXPECT_EQ(options.Options, L"b");
    EXPECT_EQ(options.DefaultProdCode, L"");
}

#include "config/GeneralOptions.h"

#include "config/IniValues.h"
#include "platform/core/AsciiCase.h"
#include "sys/Path.h"

namespace {

void ReadBoolean(const IniSection& section, const wchar_t* key, bool& field) {
    if (const IniPair* pair = section.FindKey(key)) field = EqualsNoCase(pair->value, L"true");
}

// Unlike the booleans, these words are case-sensitive, so "Complete" gives None.
std::int32_t KeepFilesFromText(const WString& text) {
    if (text == L"complete") return keep_files::Complete;
    if (text == L"minimum") return keep_files::Minimum;
    if (text == L"prereqs") return keep_files::Prereqs;
    return keep_files::None;
}

}  // namespace

GeneralOptions LoadGeneralOptions(const IniDocument& document) {
    GeneralOptions options;
    const IniSection* section = document.FindSection(L"GeneralOptions");
    if (section == nullptr) return options;

    ReadText(*section, L"MainAppCmdLine", options.MainAppCmdLine);
    ReadText(*section, L"Options", options.Options);
    ReadText(*section, L"UpdatesUrl", options.UpdatesUrl);
    ReadText(*section, L"ProductVersion", options.ProductVersion);
    ReadText(*section, L"MinWIVer", options.MinWIVer);
    ReadText(*section, L"DownloadFolder", options.DownloadFolder);
    ReadText(*section, L"MainAppURL", options.MainAppURL);
    ReadText(*section, L"LanguageList", options.LanguageList);
    ReadText(*section, L"ExtractionFolder", options.ExtractionFolder);
    // These two steps also run on the empty text of a missing key, which has to stay empty: a lone
    // "\" would later count as a configured folder and keep ResolveWorkingFolder from using its
    // default.
    options.ExtractionFolder = NormalizePath(options.ExtractionFolder);
    EnsureTrailingBackslash(options.ExtractionFolder);
    if (const IniPair* keepFiles = section->FindKey(L"KeepFiles")) options.KeepFiles = KeepFilesFromText(keepFiles->value);
    ReadBoolean(*section, L"PackJars", options.PackJars);
    ReadBoolean(*section, L"AllPlatforms", options.AllPlatforms);
    ReadBoolean(*section, L"Is64PlatformTransf", options.Is64PlatformTransf);
    ReadText(*section, L"Langs", options.Langs);
    ReadText(*section, L"PackageCode", options.PackageCode);
    ReadText(*section, L"ProductCode", options.ProductCode);
    ReadText(*section, L"DefaultProdCode", options.DefaultProdCode);
    ReadText(*section, L"UpgradeCode", options.UpgradeCode);
    // Any non-empty value counts, even "false".
    if (const IniPair* stub = section->FindKey(L"ExtUIStub")) options.ExtUIStub = !stub->value.empty();
    ReadText(*section, L"SaveExtUIStub", options.SaveExtUIStub);
    ReadText(*section, L"MsiCertData", options.MsiCertData);
    ReadText(*section, L"FileExtractFirst", options.FileExtractFirst);
    ReadText(*section, L"AppxVersion", options.AppxVersion);
    ReadText(*section, L"AppxPkId", options.AppxPkId);
    ReadText(*section, L"UwpAppxURL", options.UwpAppxURL);
    return options;
}

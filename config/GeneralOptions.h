#pragma once
#include <cstdint>

#include "config/IniDocument.h"

// Values of "KeepFiles".
namespace keep_files {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t Minimum = 1;   // "minimum"
inline constexpr std::int32_t Complete = 2;  // "complete"
inline constexpr std::int32_t Prereqs = 5;   // "prereqs"
}  // namespace keep_files

// The section "GeneralOptions", shared with the rest of the setup package. Each field carries
// its key's name; a missing key or section leaves the default.
struct GeneralOptions {
    WString MainAppCmdLine;
    WString Options;  // option letters: "q" silent, "b" basic UI
    WString UpdatesUrl;
    WString ProductVersion;
    WString MinWIVer;
    WString DownloadFolder;  // as written; resolved on first use
    WString MainAppURL;
    WString UwpAppxURL;
    WString LanguageList;
    WString ExtractionFolder;  // normalised, with a final "\" unless empty; resolved on first use
    std::int32_t KeepFiles = keep_files::None;
    bool PackJars = false;
    bool AllPlatforms = false;
    bool Is64PlatformTransf = false;
    WString Langs;
    WString PackageCode;
    WString DefaultProdCode;  // names the default working folder under the temporary folder
    WString ProductCode;
    WString UpgradeCode;
    bool ExtUIStub = false;  // only whether a non-empty value was given
    WString SaveExtUIStub;
    WString FileExtractFirst;
    WString MsiCertData;
    WString AppxVersion;
    WString AppxPkId;
};

// Never fails: unknown texts give the defaults of their fields.
GeneralOptions LoadGeneralOptions(const IniDocument& document);

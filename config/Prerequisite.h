#pragma once
#include <cstdint>
#include <vector>

#include "config/ExpandConfigText.h"
#include "config/IniDocument.h"
#include "config/PrereqSearch.h"
#include "config/PrerequisiteState.h"
#include "config/ReturnCodes.h"
#include "config/SearchOutcome.h"

// Where a prerequisite's Location came from.
enum class LocationSource : std::int32_t {
    SetupFile = 0,  // a file that comes with the package
    Url = 1,        // a download address
    OpenSite = 2,   // a web page to open
};

// One configured prerequisite (section "App<n>") and the state the run keeps for it.
struct Prerequisite {
    WString Name;  // value of App<n> in "PREREQUISITES"
    WString VerMin;
    WString VerMax;
    WString Location;  // "SetupFile", else "OpenSite", else "Url"
    LocationSource LocationKind = LocationSource::SetupFile;
    WString CommandLine;
    WString BasicUiCommandLine;
    WString NoUiCommandLine;
    WString Options;  // option letters, case-sensitive
    WString MD5;
    WString SHA256;  // optional second digest, checked beside MD5 when given
    WString Signer;          // pins of the publisher whose signature the file must carry
    WString MinFileVersion;  // lowest file version the file may have
    std::int64_t ExactSize = 0;
    WString Folder;
    WString RetValPropName;
    ReturnCodeRules ReturnCodes;  // meanings other than "0 succeeds, the rest fails"
    std::int32_t Timeout = 0;     // seconds an installer may run; 0 or less: no limit
    WString ParentPrereq;
    std::int32_t Operator = 0;  // 0: all searches must succeed, 1: any may
    std::vector<PrereqSearch> Searches;
    WString WinNTVersions;    // exclusions on 32-bit systems
    WString WinNT64Versions;  // exclusions on 64-bit systems
    WString LanguageList;     // ends with ";" when not empty

    // Filled during the run.
    std::vector<SearchOutcome> SearchResults;  // one per search of the last evaluation
    PrerequisiteState State = PrerequisiteState::NotEvaluated;
    bool IsDownloaded = false;
    bool IsSelected = false;
    bool SkipSearches = false;  // Options holds "i"
};

// Where and why the list of prerequisites ended, for tools that explain a configuration.
struct PrerequisiteListEnd {
    enum class Reason { NoIndexSection, NotListed, NoSection, NoLocation, SearchWithoutString };
    Reason reason = Reason::NoIndexSection;
    int number = 1;  // n of the App<n> that was not added
    int search = 0;  // k of SearchType<k> without SearchString<k>; 0 for the other reasons
};

// The prerequisites App1, App2, ... in number order. The list ends silently at the first one
// that is not listed, has no section, has no location or has a search without SearchString;
// in the last case no later prerequisite is read either. The Location of a download or a site
// is expanded with expand; a package file's stays as written. When end is given it receives
// the reason the list ended.
std::vector<Prerequisite> LoadPrerequisites(const IniDocument& document, TextExpansion expand = ExpandConfigLocation,
                                            PrerequisiteListEnd* end = nullptr);

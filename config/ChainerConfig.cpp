/*
 * Loads the configuration from an ini document and answers questions derived from it: the run
 * mode, the working folders and the progress texts. The folder methods and ProgressText store what
 * they work out in the object, so they are not const.
 */
#include "config/ChainerConfig.h"

#include "config/ResolveWorkingFolder.h"
#include "platform/core/HResultException.h"
#include "platform/core/StringResources.h"
#include "res/resource.h"
#include "sys/FileOperations.h"

namespace {

// String resources of the kinds that have a default text; 0 for none.
constexpr std::array<unsigned, progress_kind::Count> kProgressResources = {
    IDS_SEARCHING, IDS_DOWNLOADING, IDS_INSTALLING, IDS_OPENING_SITE, 0, 0};

}  // namespace

Prerequisite& ChainerConfig::PrerequisiteAt(std::size_t index) {
    if (index >= Prerequisites.size()) ThrowHResult(hresult::Bounds);
    return Prerequisites[index];
}

const Prerequisite& ChainerConfig::PrerequisiteAt(std::size_t index) const {
    if (index >= Prerequisites.size()) ThrowHResult(hresult::Bounds);
    return Prerequisites[index];
}

// The letter counts at any position in Options.
bool ChainerConfig::IsSilent() const { return General.Options.find(L'q') != WString::npos; }

bool ChainerConfig::IsBasicUi() const { return General.Options.find(L'b') != WString::npos; }

// The function-local statics are the process-wide, thread-safe marks that the work is done.
WString ChainerConfig::ResolvedDownloadFolder() {
    static const WString resolved =
        ResolveWorkingFolder(General.DownloadFolder, General.DefaultProdCode, GetTempFolder(), ExpandConfigText);
    // Done on every call, not just the first, so that the field of a later object also agrees with
    // the returned folder.
    General.DownloadFolder = resolved;
    return resolved;
}

WString ChainerConfig::ResolvedExtractionFolder() {
    static const WString resolved =
        ResolveWorkingFolder(General.ExtractionFolder, General.DefaultProdCode, GetTempFolder(), ExpandConfigText);
    General.ExtractionFolder = resolved;
    return resolved;
}

bool ChainerConfig::KeepsDownloadedFiles() const {
    return General.KeepFiles == keep_files::Complete || General.KeepFiles == keep_files::Prereqs;
}

WString ChainerConfig::ProgressText(std::int32_t kind) {
    // Checked before the cast, which would turn a negative kind into a huge index.
    if (kind < 0 || kind >= progress_kind::Count) return WString();
    const auto slot = static_cast<std::size_t>(kind);
    WString& text = progressTexts_[slot];
    // An empty slot means not loaded yet. Kinds 4 and 5 have resource 0 and so stay empty.
    if (text.empty() && kProgressResources[slot] != 0) text = LoadResourceString(kProgressResources[slot]);
    return text;
}

ChainerConfig LoadChainerConfig(const IniDocument& document) {
    ChainerConfig config;
    config.General = LoadGeneralOptions(document);
    config.Prerequisites = LoadPrerequisites(document);
    return config;
}

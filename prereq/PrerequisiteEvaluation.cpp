#include "prereq/PrerequisiteEvaluation.h"

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "download/IsAlreadyDownloaded.h"
#include "platform/diagnostics/Logger.h"
#include "prereq/OsConditions.h"
#include "prereq/SearchTypes.h"
#include "prereq/SelectionPropagation.h"

const wchar_t* StateText(PrerequisiteState state) {
    switch (state) {
        case PrerequisiteState::Found: return L"An acceptable version was found.";
        case PrerequisiteState::FromPackage: return L"No acceptable version found. It must be installed from package.";
        case PrerequisiteState::Download: return L"No acceptable version found. It must be downloaded.";
        case PrerequisiteState::OpenSite: return L"No acceptable version found. It must be downloaded manually from a site.";
        case PrerequisiteState::Unsupported: return L"No acceptable version found. Operating System not supported.";
        case PrerequisiteState::AlreadyDownloaded:
            return L"No acceptable version found. It is already downloaded and it will be installed.";
        case PrerequisiteState::NotFound: return L"No acceptable version found.";
        case PrerequisiteState::NotSelected: return L"Not selected for install.";
        default: return L"Undefined";
    }
}

void EvaluatePrerequisite(ChainerConfig& config, std::size_t index, bool reevaluation) {
    Prerequisite& prereq = config.PrerequisiteAt(index);
    if (prereq.State == PrerequisiteState::Unsupported) return;
    // The language is asked only when the system itself is allowed.
    if (!IsOsAllowed(prereq.WinNTVersions, prereq.WinNT64Versions) || !IsLanguageAllowed(prereq.LanguageList)) {
        if (LoggingEnabled) Logger::WriteLine(L"Wrong OS or Os language for:" + prereq.Name);
        prereq.State = PrerequisiteState::Unsupported;
        return;
    }
    if (!IsArchitectureAllowed(prereq.Options)) {
        prereq.State = PrerequisiteState::Unsupported;
        return;
    }
    if (LoggingEnabled) Logger::WriteLine(L"Searching for:" + prereq.Name);
    if (reevaluation && prereq.SkipSearches) return;
    // Without searches a prerequisite always counts as missing.
    bool found = !prereq.SkipSearches && EvaluateSearches(prereq);
    if (found)
        prereq.State = PrerequisiteState::Found;
    else if (prereq.LocationKind == LocationSource::Url)
        prereq.State = PrerequisiteState::Download;
    else if (prereq.LocationKind == LocationSource::OpenSite)
        prereq.State = PrerequisiteState::OpenSite;
    else
        prereq.State = PrerequisiteState::FromPackage;
    if (LoggingEnabled) Logger::WriteLine(WString(L"Search result:") + StateText(prereq.State));
}

void SetSelected(ChainerConfig& config, std::size_t index, bool selected) {
    PropagateSelection(config.Prerequisites, index, selected, [](const Prerequisite& prereq) {
        if (LoggingEnabled) Logger::WriteLine(L"Prerequisite selected for install:" + prereq.Name);
    });
}

namespace {

void RefreshDownloadedAndSelect(ChainerConfig& config, std::size_t index) {
    Prerequisite& prereq = config.PrerequisiteAt(index);
    if (prereq.State == PrerequisiteState::Download)
        prereq.IsDownloaded = IsAlreadyDownloaded(config, prereq.Location, prereq.ExactSize, prereq.Folder);
    SetSelected(config, index, MustBeInstalled(prereq.State));
}

}  // namespace

void InitialSelection(ChainerConfig& config) {
    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index) EvaluatePrerequisite(config, index, false);
    // A separate pass, because selecting one entry also changes entries tied to it; by now every
    // State is settled. List order matters, since a later entry can change the selection of an
    // earlier one.
    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index) RefreshDownloadedAndSelect(config, index);
}

void FinalReevaluation(ChainerConfig& config, const InstallSession& session) {
    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index) {
        if (!IsLookedAtAgain(session.InstallAction(index))) continue;
        EvaluatePrerequisite(config, index, true);
        RefreshDownloadedAndSelect(config, index);
    }
}

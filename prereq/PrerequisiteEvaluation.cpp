#include "prereq/PrerequisiteEvaluation.h"

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "download/DownloadLocation.h"
#include "platform/core/HResultException.h"
#include "platform/core/Logger.h"
#include "prereq/OsConditions.h"
#include "prereq/SearchTypes.h"

const wchar_t* StateText(std::int32_t state) {
    switch (state) {
        case prereq_state::Found: return L"An acceptable version was found.";
        case prereq_state::FromPackage: return L"No acceptable version found. It must be installed from package.";
        case prereq_state::Download: return L"No acceptable version found. It must be downloaded.";
        case prereq_state::OpenSite: return L"No acceptable version found. It must be downloaded manually from a site.";
        case prereq_state::Unsupported: return L"No acceptable version found. Operating System not supported.";
        case prereq_state::AlreadyDownloaded:
            return L"No acceptable version found. It is already downloaded and it will be installed.";
        case prereq_state::NotFound: return L"No acceptable version found.";
        case prereq_state::NotSelected: return L"Not selected for install.";
        default: return L"Undefined";
    }
}

bool MustBeInstalled(std::int32_t state) {
    return state == prereq_state::FromPackage || state == prereq_state::Download || state == prereq_state::OpenSite;
}

void EvaluatePrerequisite(ChainerConfig& config, std::size_t index, bool reevaluation) {
    Prerequisite& prereq = config.PrerequisiteAt(index);
    if (prereq.State == prereq_state::Unsupported) return;
    // The language is asked only when the system itself is allowed.
    if (!IsOsAllowed(prereq.WinNTVersions, prereq.WinNT64Versions) || !IsLanguageAllowed(prereq.LanguageList)) {
        if (LoggingEnabled) Logger::WriteLine(L"Wrong OS or Os language for:" + prereq.Name);
        prereq.State = prereq_state::Unsupported;
        return;
    }
    if (!IsArchitectureAllowed(prereq.Options)) {
        prereq.State = prereq_state::Unsupported;
        return;
    }
    if (LoggingEnabled) Logger::WriteLine(L"Searching for:" + prereq.Name);
    if (reevaluation && prereq.SkipSearches) return;
    // Without searches a prerequisite always counts as missing.
    bool found = !prereq.SkipSearches && EvaluateSearches(prereq);
    if (found)
        prereq.State = prereq_state::Found;
    else if (prereq.LocationKind == location_kind::Url)
        prereq.State = prereq_state::Download;
    else if (prereq.LocationKind == location_kind::OpenSite)
        prereq.State = prereq_state::OpenSite;
    else
        prereq.State = prereq_state::FromPackage;
    if (LoggingEnabled) Logger::WriteLine(WString(L"Search result:") + StateText(prereq.State));
}

void SetSelected(ChainerConfig& config, std::size_t index, bool selected) {
    Prerequisite& prereq = config.PrerequisiteAt(index);
    if (prereq.IsSelected == selected) return;
    prereq.IsSelected = selected;
    if (LoggingEnabled) Logger::WriteLine(L"Prerequisite selected for install:" + prereq.Name);

    // Copies: the recursion below may reach this prerequisite again through a cycle.
    const WString name = prereq.Name;
    const WString parentName = prereq.ParentPrereq;
    for (std::size_t child = 0; child < config.Prerequisites.size(); ++child) {
        if (child == index) continue;
        const Prerequisite& candidate = config.Prerequisites[child];
        if (candidate.State == prereq_state::Unsupported || candidate.ParentPrereq != name) continue;
        SetSelected(config, child, selected && MustBeInstalled(candidate.State));
    }
    if (selected && !parentName.empty()) {
        std::size_t parent = 0;
        while (parent < config.Prerequisites.size() && config.Prerequisites[parent].Name != parentName) ++parent;
        if (parent == config.Prerequisites.size()) ThrowHResult(hresult::Bounds);
        std::int32_t parentState = config.Prerequisites[parent].State;
        if (parentState != prereq_state::Found && parentState != prereq_state::Unsupported)
            SetSelected(config, parent, true);
    }
    // A cycle of parents cannot leave the flag changed.
    config.PrerequisiteAt(index).IsSelected = selected;
}

namespace {

void RefreshDownloadedAndSelect(ChainerConfig& config, std::size_t index) {
    Prerequisite& prereq = config.PrerequisiteAt(index);
    if (prereq.State == prereq_state::Download)
        prereq.IsDownloaded = IsAlreadyDownloaded(config, prereq.Location, prereq.ExactSize, prereq.Folder);
    SetSelected(config, index, MustBeInstalled(prereq.State));
}

}  // namespace

void InitialSelection(ChainerConfig& config) {
    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index) EvaluatePrerequisite(config, index, false);
    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index) RefreshDownloadedAndSelect(config, index);
}

void FinalReevaluation(ChainerConfig& config, const InstallSession& session) {
    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index) {
        std::int32_t action = session.InstallAction(index);
        if (action == prereq_state::NotSelected || action == prereq_state::Unsupported) continue;
        EvaluatePrerequisite(config, index, true);
        RefreshDownloadedAndSelect(config, index);
    }
}

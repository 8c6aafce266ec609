#include "app/InstallSession.h"

#include <vector>

#include "config/ChainerConfig.h"
#include "config/RunRecorder.h"
#include "download/IsAlreadyDownloaded.h"
#include "download/DownloadManager.h"
#include "download/OpenSitesPhase.h"
#include "install/InstallPhase.h"
#include "install/PrerequisiteLauncher.h"
#include "prereq/PrerequisiteEvaluation.h"

InstallSession::InstallSession(ChainerConfig& config, PackageExtractor& extractor, InterbootContext& interboot)
    : config_(config),
      extractor_(extractor),
      interboot_(interboot),
      downloads_(std::make_unique<DownloadManager>(*this, config.ResolvedDownloadFolder())),
      launcher_(std::make_unique<PrerequisiteLauncher>(interboot, *this)) {}

// Defined here because destroying the unique_ptr members needs the complete DownloadManager and
// PrerequisiteLauncher, which the header only declares.
InstallSession::~InstallSession() = default;

bool InstallSession::RebootRequired() const { return launcher_->rebootRequired; }
bool InstallSession::RebootRefused() const { return launcher_->rebootRefused; }

std::int32_t InstallSession::RunDownloadPhase(ProgressSink* sink) { return downloads_->RunDownloadPhase(sink); }
void InstallSession::RunOpenSitesPhase(ProgressSink* sink) {
    if (!layout_) ::RunOpenSitesPhase(*this, sink);
}

std::int32_t InstallSession::RunInstallPhase(ProgressSink* sink) { return layout_ ? 0 : ::RunInstallPhase(*this, sink); }

void InstallSession::MakeLayout() {
    layout_ = true;
    downloads_->SetLayout();
}

PrerequisiteState InstallSession::InstallAction(std::size_t index) const {
    const Prerequisite& prereq = config_.PrerequisiteAt(index);
    if (layout_) {
        if (prereq.LocationKind != LocationSource::Url) return PrerequisiteState::NotSelected;
        return IsAlreadyDownloaded(config_, prereq.Location, prereq.ExactSize, prereq.Folder)
                   ? PrerequisiteState::AlreadyDownloaded
                   : PrerequisiteState::Download;
    }
    if (!prereq.IsSelected) return PrerequisiteState::NotSelected;
    if (prereq.State != PrerequisiteState::Found) {
        if (prereq.State == PrerequisiteState::Download && prereq.IsDownloaded) return PrerequisiteState::AlreadyDownloaded;
        return prereq.State;
    }
    // Found, yet selected all the same (tied to a parent that must be installed).
    switch (prereq.LocationKind) {
        case LocationSource::Url:
            return IsAlreadyDownloaded(config_, prereq.Location, prereq.ExactSize, prereq.Folder)
                       ? PrerequisiteState::AlreadyDownloaded
                       : PrerequisiteState::Download;
        case LocationSource::OpenSite: return PrerequisiteState::OpenSite;
        default: return PrerequisiteState::FromPackage;
    }
}

bool InstallSession::IsPrerequisiteFound(std::size_t index) {
    EvaluatePrerequisite(config_, index, true);
    Prerequisite& prereq = config_.PrerequisiteAt(index);
    if (prereq.State == PrerequisiteState::Download)
        prereq.IsDownloaded = IsAlreadyDownloaded(config_, prereq.Location, prereq.ExactSize, prereq.Folder);
    return prereq.State == PrerequisiteState::Found;
}

void InstallSession::RunFinalReevaluation() {
    if (layout_) return;
    // Only what the check looks at again has a state of its finding; taken first, since the
    // check deselects what it now finds.
    std::vector<bool> lookedAt(config_.Prerequisites.size());
    for (std::size_t index = 0; index < lookedAt.size(); ++index) lookedAt[index] = IsLookedAtAgain(InstallAction(index));
    FinalReevaluation(config_, *this);
    if (!recorder) return;
    for (std::size_t index = 0; index < config_.Prerequisites.size(); ++index)
        if (PrerequisiteFact* fact = lookedAt[index] ? recorder->At(index) : nullptr) {
            fact->finalChecked = true;
            fact->finalState = config_.Prerequisites[index].State;
        }
}

bool InstallSession::FinalCheck() const {
    for (std::size_t index = 0; index < config_.Prerequisites.size(); ++index) {
        const WString& options = config_.Prerequisites[index].Options;
        if (options.find(L'm') == WString::npos || options.find(L'i') != WString::npos) continue;
        if (InstallAction(index) != PrerequisiteState::NotSelected) return false;
    }
    return true;
}


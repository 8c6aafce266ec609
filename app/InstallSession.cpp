#include "app/InstallSession.h"

#include "config/ChainerConfig.h"
#include "config/RunRecorder.h"
#include "download/DownloadLocation.h"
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

InstallSession::~InstallSession() = default;

bool InstallSession::RebootRequired() const { return launcher_->rebootRequired; }
bool InstallSession::RebootRefused() const { return launcher_->rebootRefused; }

std::int32_t InstallSession::RunDownloadPhase(ProgressSink* sink) { return downloads_->RunDownloadPhase(sink); }
void InstallSession::RunOpenSitesPhase(ProgressSink* sink) { ::RunOpenSitesPhase(*this, sink); }

std::int32_t InstallSession::RunInstallPhase(ProgressSink* sink) { return ::RunInstallPhase(*this, sink); }

std::int32_t InstallSession::InstallAction(std::size_t index) const {
    const Prerequisite& prereq = config_.PrerequisiteAt(index);
    if (!prereq.IsSelected) return prereq_state::NotSelected;
    if (prereq.State != prereq_state::Found) {
        if (prereq.State == prereq_state::Download && prereq.IsDownloaded) return prereq_state::AlreadyDownloaded;
        return prereq.State;
    }
    // Found, yet selected all the same (tied to a parent that must be installed).
    switch (prereq.LocationKind) {
        case location_kind::Url:
            return IsAlreadyDownloaded(config_, prereq.Location, prereq.ExactSize, prereq.Folder)
                       ? prereq_state::AlreadyDownloaded
                       : prereq_state::Download;
        case location_kind::OpenSite: return prereq_state::OpenSite;
        default: return prereq_state::FromPackage;
    }
}

bool InstallSession::IsPrerequisiteFound(std::size_t index) {
    EvaluatePrerequisite(config_, index, true);
    Prerequisite& prereq = config_.PrerequisiteAt(index);
    if (prereq.State == prereq_state::Download)
        prereq.IsDownloaded = IsAlreadyDownloaded(config_, prereq.Location, prereq.ExactSize, prereq.Folder);
    return prereq.State == prereq_state::Found;
}

void InstallSession::RunFinalReevaluation() {
    FinalReevaluation(config_, *this);
    if (!recorder) return;
    for (std::size_t index = 0; index < config_.Prerequisites.size(); ++index)
        if (PrerequisiteFact* fact = recorder->At(index)) {
            fact->finalChecked = true;
            fact->finalState = config_.Prerequisites[index].State;
        }
}

bool InstallSession::FinalCheck() const {
    for (std::size_t index = 0; index < config_.Prerequisites.size(); ++index) {
        const WString& options = config_.Prerequisites[index].Options;
        if (options.find(L'm') == WString::npos || options.find(L'i') != WString::npos) continue;
        if (InstallAction(index) != prereq_state::NotSelected) return false;
    }
    return true;
}


#include "ui/ProgressWorker.h"

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "download/ProgressSink.h"
#include "prereq/PrerequisiteEvaluation.h"

void RunPhasesWithSink(InstallSession& session, ProgressSink& sink) {
    if (session.RunDownloadPhase(&sink) != 0 || sink.IsCancelRequested()) return;
    session.RunOpenSitesPhase(&sink);
    if (sink.IsCancelRequested()) return;
    if (session.RunInstallPhase(&sink) == 0) sink.OnDone(0, 0);
}

std::int64_t PlannedSteps(InstallSession& session) {
    std::int64_t steps = 0;
    for (std::size_t index = 0; index < session.config().Prerequisites.size(); ++index) {
        switch (session.InstallAction(index)) {
            case PrerequisiteState::Download:
            case PrerequisiteState::AlreadyDownloaded: steps += 2; break;
            case PrerequisiteState::FromPackage:
            case PrerequisiteState::OpenSite: steps += 1; break;
            default: break;
        }
    }
    return steps;
}

#include "ui/ProgressWorker.h"

#include "app/InstallSession.h"
#include "download/ProgressSink.h"

void RunPhasesWithSink(InstallSession& session, ProgressSink& sink) {
    if (session.RunDownloadPhase(&sink) != 0 || sink.IsCancelRequested()) return;
    session.RunOpenSitesPhase(&sink);
    if (sink.IsCancelRequested()) return;
    if (session.RunInstallPhase(&sink) == 0) sink.OnDone(0, 0);
}

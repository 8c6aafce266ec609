#include "app/LayoutRun.h"

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "download/DownloadManager.h"
#include "install/InterbootContext.h"
#include "platform/diagnostics/Logger.h"
#include "ui/ProgressDialog.h"
#include "ui/StatusWindow.h"

int RunLayout(ChainerConfig& config, PackageExtractor& extractor, StatusWindow& statusWindow) {
    if (LoggingEnabled) Logger::WriteLine(L"Laying out the downloads in:" + config.ResolvedDownloadFolder());
    // Never written to: a layout records no results.
    InterbootContext interboot;
    InstallSession session(config, extractor, interboot);
    session.MakeLayout();
    statusWindow.Close();
    bool shown = false;
    if (!config.IsSilent()) {
        ProgressDialog dialog(session, statusWindow.Title());
        shown = dialog.Run() != ProgressDialogResult::NotShown;
        dialog.WaitForWorker();
        dialog.ReleaseTaskbar();
    }
    // Without a desktop to show the dialog on, the layout is made all the same.
    if (!shown) session.RunDownloadPhase(nullptr);
    return session.downloads().LayoutComplete() ? 0 : 1;
}

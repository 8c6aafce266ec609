#include "download/OpenSitesPhase.h"

#include <windows.h>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "config/PrerequisiteState.h"
#include "download/LaunchSite.h"
#include "download/ProgressSink.h"
#include "download/UrlParts.h"
#include "platform/core/FormatText.h"
#include "platform/core/InteractiveMode.h"
#include "platform/core/OwnedMessageBox.h"
#include "platform/diagnostics/Logger.h"

namespace {

// Kind 5 is a text the configuration never fills: the box shows an empty message.
constexpr std::int32_t kSiteMessageKind = 5;

}  // namespace

void RunOpenSitesPhase(InstallSession& session, ProgressSink* sink) {
    ChainerConfig& config = session.config();
    WString format;
    WString message;
    if (sink) {
        format = config.ProgressText(progress_kind::OpeningSite);
        message = config.ProgressText(kSiteMessageKind);
    }
    std::int32_t sites = 0;
    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index)
        if (session.InstallAction(index) == PrerequisiteState::OpenSite) ++sites;
    if (sink && sites > 0) sink->SetStepCount(sites, 0);

    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index) {
        if (session.InstallAction(index) != PrerequisiteState::OpenSite) continue;
        const Prerequisite& prereq = config.Prerequisites[index];
        WString caption;
        if (sink) {
            caption = FormatWithString(format, prereq.Name);
            if (sink->IsCancelRequested()) return;
            sink->SetStatusText(caption, StatusTextKind::Step, 0);
        }
        if (LoggingEnabled) Logger::WriteLine(L"Launching URL:" + UrlForDisplay(prereq.Location));
        LaunchSite(prereq.Location);
        // A box is as wide as its text: with no message the caption, the site's name, would be cut.
        if (sink && InteractiveMode)
            ShowPrompt(message.empty() ? caption.c_str() : message.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
    }
}

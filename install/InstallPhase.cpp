#include "install/InstallPhase.h"

#include <windows.h>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "config/ExpandText.h"
#include "config/RunRecorder.h"
#include "download/LocalPathFor.h"
#include "download/DownloadManager.h"
#include "download/ProgressSink.h"
#include "install/PrerequisiteLauncher.h"
#include "install/RunItem.h"
#include "package/PackageExtractor.h"
#include "platform/core/FormatText.h"
#include "prereq/PrerequisiteEvaluation.h"

namespace {

// Basic UI is asked first, so with both letters every item takes the basic UI command line.
const WString& CommandLineFor(const ChainerConfig& config, const Prerequisite& prereq) {
    // The letters are searched for anywhere in the options and are case-sensitive: "qb" gives the
    // basic UI command line, "q" the one without UI, and "Q" the ordinary one.
    const WString& options = config.General.Options;
    if (options.find(L'b') != WString::npos) return prereq.BasicUiCommandLine;
    if (options.find(L'q') != WString::npos) return prereq.NoUiCommandLine;
    return prereq.CommandLine;
}

// A "file://" address is used in place; anything else was downloaded into the download folder.
WString DownloadedFilePath(ChainerConfig& config, const Prerequisite& prereq) {
    if (IsFileUrl(prereq.Location)) return FileUrlPath(prereq.Location);
    return LocalPathFor(config, prereq.Location, prereq.Folder);
}

// The checked files of the items a stop left unrun go free with the phase.
class HoldsReleasedAtEnd {
public:
    // Releasing in a destructor covers each return of RunInstallPhase, and an exception that
    // unwinds through it.
    explicit HoldsReleasedAtEnd(DownloadManager& downloads) : downloads_(downloads) {}
    ~HoldsReleasedAtEnd() { downloads_.ReleaseHolds(); }
    HoldsReleasedAtEnd(const HoldsReleasedAtEnd&) = delete;
    HoldsReleasedAtEnd& operator=(const HoldsReleasedAtEnd&) = delete;

private:
    DownloadManager& downloads_;
};

void RecordInstall(RunRecorder& recorder, const LaunchItem& item, std::uint64_t milliseconds) {
    PrerequisiteFact* prereq = recorder.At(static_cast<std::size_t>(item.prerequisiteIndex));
    if (!prereq) return;
    prereq->install = InstallFact{true, item.setupPath, item.returnCode, item.outcome, milliseconds};
}

}  // namespace

void PrepareLaunchList(InstallSession& session) {
    ChainerConfig& config = session.config();
    PrerequisiteLauncher& launcher = session.launcher();
    launcher.ClearItems();
    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index) {
        const Prerequisite& prereq = config.Prerequisites[index];
        const PrerequisiteState action = session.InstallAction(index);
        std::int32_t rebootMode = RebootModeFor(prereq.Options);
        if (action == PrerequisiteState::FromPackage) {
            WString path = session.extractor().LocateFile(prereq.Location).path;
            launcher.AddItem(path, CommandLineFor(config, prereq), prereq, rebootMode, static_cast<std::int32_t>(index));
        } else if (action == PrerequisiteState::AlreadyDownloaded) {
            WString commandLine = ExpandText(CommandLineFor(config, prereq), false);
            launcher.AddItem(DownloadedFilePath(config, prereq), commandLine, prereq, rebootMode,
                             static_cast<std::int32_t>(index));
        }
    }
}

std::int32_t RunInstallPhase(InstallSession& session, ProgressSink* sink) {
    const bool silent = sink == nullptr;
    const HoldsReleasedAtEnd holds(session.downloads());
    PrepareLaunchList(session);
    PrerequisiteLauncher& launcher = session.launcher();
    WString installingText;
    if (sink) {
        installingText = session.config().ProgressText(2);
        sink->SetStepCount(static_cast<std::int32_t>(launcher.items().size()), 0);
    }
    for (std::size_t index = 0; index < launcher.items().size() && !session.rebootInProgress; ++index) {
        const WString name = launcher.items()[index].prerequisiteName;
        if (sink) {
            if (sink->IsCancelRequested()) return install_result::Cancelled;
            sink->SetStatusText(FormatWithString(installingText, name), StatusTextKind::Step, 0);
        }
        const ULONGLONG started = ::GetTickCount64();
        const RunItemResult ran = RunItem(launcher, index, silent);
        if (session.recorder) RecordInstall(*session.recorder, launcher.items()[index], ::GetTickCount64() - started);
        switch (ran) {
            case RunItemResult::Failed: {
                std::size_t prereqIndex = static_cast<std::size_t>(launcher.items()[index].prerequisiteIndex);
                if (session.config().PrerequisiteAt(prereqIndex).Options.find(L'm') == WString::npos) break;
                if (sink) sink->OnError(name.c_str(), kMandatoryInstallFailed, 0);
                return install_result::Failed;
            }
            case RunItemResult::Rebooting:
                if (sink) sink->OnError(name.c_str(), kRebootStopsInstallation, 0);
                return install_result::Failed;
            case RunItemResult::Continue:
                break;
        }
    }
    return install_result::Done;
}

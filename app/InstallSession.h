#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "config/PrerequisiteState.h"

class ChainerConfig;
class DownloadManager;
class InterbootContext;
class PackageExtractor;
class PrerequisiteLauncher;
class ProgressSink;
class RunRecorder;

// One run of the work after the evaluation found something to install: which action each
// prerequisite needs, the phases, and the final check that decides the exit code.
class InstallSession {
public:
    InstallSession(ChainerConfig& config, PackageExtractor& extractor, InterbootContext& interboot);
    virtual ~InstallSession();
    InstallSession(const InstallSession&) = delete;
    InstallSession& operator=(const InstallSession&) = delete;

    // 1 from the package, 2 download then install, 3 open the site, 5 install the file already
    // downloaded, 7 not selected. An index outside the list throws E_BOUNDS.
    PrerequisiteState InstallAction(std::size_t index) const;

    // Re-evaluates one prerequisite: true when an acceptable version is now installed. The
    // IsDownloaded it refreshes says only that the file is present: nothing runs it before the
    // download manager has checked and held it.
    virtual bool IsPrerequisiteFound(std::size_t index);

    // 0 (also after a cancel) or 1603 (a file rejected, a mandatory download failed). No sink: silent.
    std::int32_t RunDownloadPhase(ProgressSink* sink);
    // Opens the pages of the site prerequisites. No sink: silent.
    void RunOpenSitesPhase(ProgressSink* sink);
    // 0, 1602 (cancelled) or 1603 (a mandatory failure or a restart). No sink: silent.
    std::int32_t RunInstallPhase(ProgressSink* sink);

    // Makes this a layout: every download prerequisite fetched (or found present) and checked
    // whatever the detection said, every other one not selected, nothing opened or installed.
    void MakeLayout();

    void RunFinalReevaluation();
    // Every mandatory prerequisite ("m" without "i") is no longer selected.
    bool FinalCheck() const;

    ChainerConfig& config() { return config_; }
    PackageExtractor& extractor() { return extractor_; }
    InterbootContext& interboot() { return interboot_; }
    PrerequisiteLauncher& launcher() { return *launcher_; }
    DownloadManager& downloads() { return *downloads_; }

    // Left by the reboot handling on the launcher; they only ever go from false to true.
    bool RebootRequired() const;
    bool RebootRefused() const;
    // Set by the progress dialog's thread when Windows ends the session while it is shown;
    // read by the install phase on the worker thread.
    std::atomic<bool> rebootInProgress{false};
    // Set when the run writes a result file: the phases report what they did to it.
    RunRecorder* recorder = nullptr;

private:
    ChainerConfig& config_;
    PackageExtractor& extractor_;
    InterbootContext& interboot_;
    // Destroyed after the launcher; its end removes the downloads the run did not keep.
    std::unique_ptr<DownloadManager> downloads_;
    std::unique_ptr<PrerequisiteLauncher> launcher_;
    bool layout_ = false;
};

#pragma once
#include <memory>

#include "app/CleanupSettings.h"
#include "app/RunResultFile.h"
#include "package/PackageExtractor.h"
#include "platform/core/WString.h"
#include "ui/StatusWindow.h"

class ChainerConfig;

// The one application object: finds and reads the configuration beside the executable,
// waits for other Windows Installer work, hands over to the driver and owns what the run
// needs until teardown.
class ChainerApp {
public:
    ChainerApp() = default;
    // The teardown: the clean-up of "PREREQ_CHAINER", whatever the run's outcome.
    ~ChainerApp();
    ChainerApp(const ChainerApp&) = delete;
    ChainerApp& operator=(const ChainerApp&) = delete;

    // Returns the process exit code, also kept in exitCode().
    int Run();
    int exitCode() const { return exitCode_; }

private:
    // decidedBy: how the code came about, for the result file (null: as the driver recorded it).
    int Finish(int code, const wchar_t* decidedBy);

    int exitCode_ = 0;
    bool silentMode_ = false;
    PackageExtractor extractor_;
    CleanupSettings cleanup_;
    std::unique_ptr<RunResultFile> resultFile_;  // only when ResultFile is configured
    // Closed at teardown before the extractor goes.
    StatusWindow statusWindow_;
    WString productTitle_;
    WString windowTitle_;
    WString modulePath_;
    WString iniPath_;
    WString moduleFolder_;
};

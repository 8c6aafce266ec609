#pragma once
#include <cstdint>

#include "config/RunRecorder.h"
#include "platform/core/WString.h"

class ChainerConfig;
class InstallSession;

// The result file of a run that names one with ResultFile: the recorder the phases report to,
// the first evaluation taken from the prerequisite list, and the document
// written once at the end (also from the crash report, with what is known by then).
class RunResultFile {
public:
    // path: as configured, expanded and taken relative to moduleFolder when not absolute.
    RunResultFile(const WString& path, const WString& moduleFolder, const WString& modulePath,
                  const ChainerConfig& config);
    ~RunResultFile();
    RunResultFile(const RunResultFile&) = delete;
    RunResultFile& operator=(const RunResultFile&) = delete;

    RunRecorder& recorder() { return run_; }
    void FirstEvaluation(const ChainerConfig& config);
    void Actions(const InstallSession& session);
    void Reboot(bool required, bool refused, bool inProgress);

    // Writes the document unless it was written already; logs "Result file:" and the path.
    // decidedBy null keeps what the driver recorded.
    // True when the file now holds it.
    bool Write(std::int32_t exitCode, const wchar_t* decidedBy);
    const WString& path() const { return path_; }

private:
    RunRecorder run_;
    WString path_;
    bool written_ = false;
};

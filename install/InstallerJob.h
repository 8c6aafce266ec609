#pragma once
#include <windows.h>

#include "sys/ProcessExecution.h"
#include "platform/core/UniqueHandle.h"

// Waits for an installer under a time limit. The installer joins a job object, so that what
// it started is ended with it once the limit has passed. After a normal exit the job is only
// closed: a program the installer left running on purpose is neither waited for nor ended.
class InstallerJob : public ProcessWaiter {
public:
    explicit InstallerJob(DWORD limitMs);
    InstallerJob(const InstallerJob&) = delete;
    InstallerJob& operator=(const InstallerJob&) = delete;

    // The installer's exit code, or ERROR_TIMEOUT once it was ended for running too long.
    DWORD WaitForExitCode(HANDLE process) override;
    bool timedOut() const { return timedOut_; }

private:
    void EndAll(HANDLE process, bool inJob);

    KernelHandle job_;
    DWORD limitMs_;
    bool timedOut_ = false;
};

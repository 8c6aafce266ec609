#include "install/InstallerJob.h"

namespace {

// How long the end of an ended installer and its processes is waited for; a process that
// does not go in that time is left behind rather than holding the run.
constexpr DWORD kEndWaitMs = 10000;
constexpr DWORD kPollMs = 50;

DWORD ActiveProcesses(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                     nullptr))
        return 0;
    return accounting.ActiveProcesses;
}

}  // namespace

InstallerJob::InstallerJob(DWORD limitMs) : job_(::CreateJobObjectW(nullptr, nullptr)), limitMs_(limitMs) {
    if (!job_) return;
    // An installer that starts a helper outside any job (CREATE_BREAKAWAY_FROM_JOB) may still
    // do so: without this its start would fail with access denied.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    ::SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
}

DWORD InstallerJob::WaitForExitCode(HANDLE process) {
    // Where a job cannot take the installer (a job of the chainer's own that forbids a second
    // one), the limit still ends the installer itself.
    const bool inJob = job_ && ::AssignProcessToJobObject(job_.get(), process);
    if (::WaitForSingleObject(process, limitMs_) == WAIT_TIMEOUT) {
        timedOut_ = true;
        EndAll(process, inJob);
        return ERROR_TIMEOUT;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return code;
}

void InstallerJob::EndAll(HANDLE process, bool inJob) {
    if (inJob) ::TerminateJobObject(job_.get(), ERROR_TIMEOUT);
    else ::TerminateProcess(process, ERROR_TIMEOUT);
    ::WaitForSingleObject(process, kEndWaitMs);
    for (DWORD waited = 0; inJob && ActiveProcesses(job_.get()) > 0 && waited < kEndWaitMs; waited += kPollMs)
        ::Sleep(kPollMs);
}

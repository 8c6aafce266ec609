#include "install/PrerequisiteLauncher.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/InstallSession.h"
#include "config/Prerequisite.h"
#include "download/DownloadCodes.h"
#include "download/DownloadManager.h"
#include "install/DirectCommand.h"
#include "install/InstallPackageFile.h"
#include "install/InstallerJob.h"
#include "install/InterbootContext.h"
#include "install/QuietCommandLine.h"
#include "platform/core/DecimalText.h"
#include "platform/core/HResultException.h"
#include "platform/core/SystemMessageText.h"
#include "platform/core/UniqueHandle.h"
#include "platform/diagnostics/ExceptionHandling.h"
#include "platform/diagnostics/Logger.h"
#include "platform/winrt/WinRtActivation.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"
#include "sys/ProcessExecution.h"

namespace {

constexpr DWORD kDeploymentFailed = ERROR_FUNCTION_FAILED;  // 1627
constexpr DWORD kPauseAfterRebootOrCrashMs = 2000;

bool IsDeploymentPackage(const WString& normalizedPath) {
    return HasExtension(normalizedPath, L"msix") || HasExtension(normalizedPath, L"msixbundle") ||
           HasExtension(normalizedPath, L"appx");
}

// What the deployment thread is given and hands back; an exception it raises is carried over
// to the launching thread, which rethrows it there.
struct DeploymentRun {
    const RuntimeActivation* activation = nullptr;
    const WString* packagePath = nullptr;
    bool succeeded = false;
    std::exception_ptr failure;
};

DWORD WINAPI Deploy(void* parameter) {
    auto* run = static_cast<DeploymentRun*>(parameter);
    try {
        run->succeeded = InstallPackageFile(*run->activation, *run->packagePath);
    } catch (...) {
        run->failure = std::current_exception();
    }
    return 0;
}

DWORD WINAPI DeploymentThread(void* parameter) { return InstallCrashHooks(Deploy, parameter); }

[[noreturn]] void ThrowLastError() {
    ThrowHResult(static_cast<std::int32_t>(HRESULT_FROM_WIN32(::GetLastError())));
}

// The deployment waits on a thread of its own, so it runs on a fresh thread joined at once.
bool DeployOnOwnThread(const RuntimeActivation& activation, const WString& packagePath) {
    DeploymentRun run;
    run.activation = &activation;
    run.packagePath = &packagePath;
    KernelHandle thread(::CreateThread(nullptr, 0, DeploymentThread, &run, 0, nullptr));
    if (!thread) ThrowLastError();
    if (::WaitForSingleObject(thread.get(), INFINITE) != WAIT_OBJECT_0) ThrowLastError();
    if (run.failure) std::rethrow_exception(run.failure);
    return run.succeeded;
}

// A downloaded file runs only as the file its checks held. The path text is not enough: a
// folder above a held file can be renamed and another file put at the same path. A file that
// nothing holds yet is checked now.
bool IsCheckedFile(DownloadManager& downloads, std::size_t prerequisiteIndex, const WString& path) {
    if (downloads.HasHold(prerequisiteIndex)) return downloads.IsHeld(prerequisiteIndex, path);
    return downloads.CheckPresentFile(prerequisiteIndex, path);
}

// Windows asks for a restart, or the installer crashed: give the system a moment to settle.
bool NeedsPause(std::uint32_t returnCode) {
    return returnCode == ERROR_SUCCESS_REBOOT_REQUIRED || (returnCode & 0xC0000000u) == 0xC0000000u;
}

constexpr std::uint64_t kMsPerSecond = 1000;
constexpr std::uint64_t kLongestLimitMs = INFINITE - 1;

DWORD LimitMs(std::int32_t seconds) {
    const std::uint64_t ms = static_cast<std::uint64_t>(seconds) * kMsPerSecond;
    return static_cast<DWORD>(ms < kLongestLimitMs ? ms : kLongestLimitMs);
}

}  // namespace

PrerequisiteLauncher::PrerequisiteLauncher(InterbootContext& retValueStore, InstallSession& installSession)
    : PrerequisiteLauncher(retValueStore, installSession, SystemActivation()) {}

PrerequisiteLauncher::PrerequisiteLauncher(InterbootContext& retValueStore, InstallSession& installSession,
                                           const RuntimeActivation& activation)
    : retValueStore_(retValueStore), installSession_(installSession), activation_(activation) {}

void PrerequisiteLauncher::AddItem(const WString& setupPath, const WString& commandLine,
                                   const Prerequisite& prerequisite, std::int32_t rebootMode,
                                   std::int32_t prerequisiteIndex) {
    LaunchItem item;
    item.setupPath = setupPath;
    item.commandLine = commandLine;
    item.prerequisiteName = prerequisite.Name;
    item.rebootMode = rebootMode;
    item.retValPropName = prerequisite.RetValPropName;
    item.prerequisiteIndex = prerequisiteIndex;
    item.isDownload = prerequisite.LocationKind == LocationSource::Url;
    item.returnCodes = prerequisite.ReturnCodes;
    item.timeoutSeconds = prerequisite.Timeout;
    items_.push_back(std::move(item));
}

void PrerequisiteLauncher::ClearItems() { items_.clear(); }

bool PrerequisiteLauncher::Launch(std::size_t index) { return LaunchWith(index, IsLocalSystem()); }

bool PrerequisiteLauncher::LaunchWith(std::size_t index, bool asLocalSystem) {
    if (index >= items_.size()) ThrowHResult(hresult::Bounds);
    LaunchItem& item = items_[index];
    if (LoggingEnabled) Logger::WriteLine(L"Launching file:" + item.setupPath);

    const bool quiet = IsQuietCommandLine(item.commandLine);
    // "\\?\UNC\server\..." must become "\\server\...", not lose only its first four characters.
    const WString normalizedPath = NormalizePath(FromExtendedPath(item.setupPath));

    bool started = false;
    bool timedOut = false;
    DownloadManager& downloads = installSession_.downloads();
    const auto prerequisiteIndex = static_cast<std::size_t>(item.prerequisiteIndex);
    if (item.isDownload && !IsCheckedFile(downloads, prerequisiteIndex, item.setupPath)) {
        item.returnCode = download_code::FileRejected;
    } else if (IsDeploymentPackage(normalizedPath)) {
        item.returnCode = DeployOnOwnThread(activation_, normalizedPath) ? 0 : kDeploymentFailed;
        started = item.returnCode == 0;
    } else if (FolderExists(normalizedPath)) {
        // The shell would open a folder in a window and, under Wine, wait for that window to
        // close: an empty SetupFile names the extraction folder itself, and that is no installer.
        item.returnCode = ERROR_FILE_NOT_FOUND;
    } else {
        // Without a process handle from the shell the code stays as it was.
        DWORD code = item.returnCode;
        std::optional<InstallerJob> job;
        if (item.timeoutSeconds > 0) job.emplace(LimitMs(item.timeoutSeconds));
        ProcessWaiter* waiter = job ? &*job : nullptr;
        if (asLocalSystem) {
            const DirectCommand command = BuildDirectCommand(item.setupPath, item.commandLine);
            started =
                RunProcessAndWait(command.application, command.commandLine, NORMAL_PRIORITY_CLASS, &code, waiter);
        } else {
            started = ShellOpenAndWait(item.setupPath, item.commandLine, WString(), quiet, &code, waiter);
        }
        item.returnCode = code;
        timedOut = job && job->timedOut();
    }

    // Held until the installer has ended: a package or script is read by its host process
    // after that process has started.
    if (item.isDownload) downloads.ReleaseHold(prerequisiteIndex);

    if (timedOut && LoggingEnabled)
        Logger::WriteLine(L"Installer did not finish in time:" + item.setupPath + L", " +
                          DecimalText(item.timeoutSeconds) + L" s");
    if (!started && LoggingEnabled) Logger::WriteLine(L"Launch failed. Error:" + SystemMessageText(item.returnCode));
    if (LoggingEnabled) Logger::WriteLine(L"Return code of launched file:" + DecimalText(item.returnCode));
    // Only an installer's own answer has a meaning to look up: a failed start, a rejected file
    // and an installer ended for running too long stay failures.
    item.outcome = started && !timedOut ? MeaningOf(item.returnCodes, item.returnCode) : ReturnCodeMeaning::Failure;
    if (item.outcome != DefaultMeaning(item.returnCode) && LoggingEnabled)
        Logger::WriteLine(WString(L"Return code means: ") + MeaningName(item.outcome));

    retValueStore_.SetNumber(item.retValPropName, static_cast<int>(item.returnCode));

    if (NeedsPause(item.returnCode)) ::Sleep(kPauseAfterRebootOrCrashMs);
    return item.outcome != ReturnCodeMeaning::Failure;
}

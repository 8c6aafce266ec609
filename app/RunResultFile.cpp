#include "app/RunResultFile.h"

#include <windows.h>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "config/ExpandText.h"
#include "config/PrerequisiteState.h"
#include "platform/core/DecimalText.h"
#include "platform/diagnostics/CrashResult.h"
#include "platform/diagnostics/Logger.h"
#include "sys/AtomicFile.h"
#include "sys/FileOperations.h"
#include "sys/FileVersion.h"
#include "sys/Path.h"

namespace {

// The one result file of the process, for the crash report.
RunResultFile* activeFile = nullptr;

// "2027-01-04T09:40:05Z".
WString UtcNow() {
    SYSTEMTIME t;
    ::GetSystemTime(&t);
    wchar_t text[32];
    ::wsprintfW(text, L"%04u-%02u-%02uT%02u:%02u:%02uZ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

WString VersionOf(const WString& modulePath) {
    std::uint32_t ms = 0, ls = 0;
    wchar_t text[48] = L"";
    if (ReadFileVersion(modulePath, ms, ls) == 0)
        ::wsprintfW(text, L"%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    return text;
}

WString CrashWriter(std::uint32_t exitCode) {
    if (!activeFile) return WString();
    return activeFile->Write(static_cast<std::int32_t>(exitCode), L"fault") ? activeFile->path() : WString();
}

}  // namespace

RunResultFile::RunResultFile(const WString& path, const WString& moduleFolder, const WString& modulePath,
                             const ChainerConfig& config) {
    WString full = ExpandText(path, false);
    if (!IsFullPath(full)) {
        WString folder = moduleFolder;
        EnsureTrailingBackslash(folder);
        full = folder + full;
    }
    path_ = full;
    run_.startTime = UtcNow();
    run_.version = VersionOf(modulePath);
    run_.mode = config.IsSilent() ? L"silent" : config.IsBasicUi() ? L"basic-ui" : L"evaluate-only";
    run_.SetCount(config.Prerequisites.size());
    for (std::size_t i = 0; i < run_.count; ++i) run_.prerequisites[i].name = config.Prerequisites[i].Name;
    activeFile = this;
    SetCrashResultWriter(CrashWriter);
}

RunResultFile::~RunResultFile() {
    SetCrashResultWriter(nullptr);
    activeFile = nullptr;
}

void RunResultFile::FirstEvaluation(const ChainerConfig& config) {
    for (std::size_t i = 0; i < config.Prerequisites.size(); ++i)
        if (PrerequisiteFact* fact = run_.At(i)) {
            const Prerequisite& prereq = config.Prerequisites[i];
            fact->evaluation = EvaluationJson(prereq);
            fact->action = prereq.IsSelected ? prereq.State : PrerequisiteState::NotSelected;
        }
}

void RunResultFile::Actions(const InstallSession& session) {
    for (std::size_t i = 0; i < run_.count; ++i) run_.prerequisites[i].action = session.InstallAction(i);
}

void RunResultFile::Reboot(bool required, bool refused, bool inProgress) {
    run_.rebootRequired = required;
    run_.rebootRefused = refused;
    run_.rebootInProgress = inProgress;
}

bool RunResultFile::Write(std::int32_t exitCode, const wchar_t* decidedBy) {
    if (written_) return false;
    written_ = true;
    run_.exitCode = exitCode;
    if (decidedBy) run_.decidedBy = decidedBy;
    run_.endTime = UtcNow();
    if (LoggingEnabled) run_.logPath = Logger::Process().OpenPath();
    // A deployment tool may name a folder of its own that the run is the first to use.
    CreateDirectories(path_, false);
    const std::uint32_t error = WriteTextFileAtomically(path_, RunResultJson(run_));
    if (LoggingEnabled) Logger::WriteLine((error == 0 ? L"Result file:" : L"Result file not written:") + path_);
    return error == 0;
}

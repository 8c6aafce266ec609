#include "platform/core/Logger.h"

#include "platform/core/LoggerText.h"
#include "sys/FileOperations.h"
#include "sys/ModulePath.h"
#include "sys/Path.h"
#include "sys/WindowsVersion.h"

bool LoggingEnabled = false;

namespace {

constexpr wchar_t kLogFolderName[] = L"VANDREL_LOGS";

WString WithLogExtension(const WString& path) {
    size_t dot = path.rfind(L'.');
    size_t slash = path.rfind(L'\\');
    if (dot == WString::npos || (slash != WString::npos && dot < slash)) return path + L".LOG";
    return path.substr(0, dot + 1) + L"LOG";
}

bool CreateLogFolder(const WString& folder) {
    return ::CreateDirectoryW(ToExtendedPath(folder).c_str(), const_cast<SECURITY_ATTRIBUTES*>(LogFolderSecurity()));
}

void DebugText(const WString& text) { ::OutputDebugStringW(text.c_str()); }

}  // namespace

LogLocations CurrentLogLocations() {
    LogLocations locations;
    locations.executablePath = ModulePath();
    locations.commonAppDataKnown = CommonAppDataFolder(locations.commonAppData);
    locations.tempFolder = GetTempFolder();
    return locations;
}

WString LogFileNameFor(const WString& executablePath) { return WithLogExtension(FileNameOf(executablePath)); }

WString LogPathBesideExecutable(const WString& executablePath) { return WithLogExtension(executablePath); }

const SECURITY_ATTRIBUTES* LogFolderSecurity() { return nullptr; }

WString LogCandidatePath(int k, const LogLocations& locations) {
    if (locations.executablePath.empty()) return WString();
    WString name = LogFileNameFor(locations.executablePath);
    switch (k) {
    case 0: {
        if (!locations.commonAppDataKnown || locations.commonAppData.empty()) return WString();
        WString folder = locations.commonAppData;
        EnsureTrailingBackslash(folder);
        folder += kLogFolderName;
        // A folder that exists keeps its own security; a new one inherits its parent's.
        if (!FolderExists(folder) && !CreateLogFolder(folder) && !FolderExists(folder)) return WString();
        return folder + L"\\" + name;
    }
    case 1:
        return LogPathBesideExecutable(locations.executablePath);
    case 2: {
        if (locations.tempFolder.empty()) return WString();
        WString folder = locations.tempFolder;
        EnsureTrailingBackslash(folder);
        folder += kLogFolderName;
        // Only a folder made here: one that already exists in the shared temporary folder may
        // belong to somebody else.
        if (!CreateLogFolder(folder)) return WString();
        return folder + L"\\" + name;
    }
    default:
        return WString();
    }
}

namespace {
// Priority 101 runs before every ordinary static constructor, so the logger is destroyed after
// every ordinary static object: any of them may still log while it is torn down, and the
// closing line comes last, while the C runtime is still fully up (destructors of statics run
// from exit(), before the runtime shuts down).
__attribute__((init_priority(101))) Logger processLogger(CurrentLogLocations, true);
}  // namespace

Logger& Logger::Process() { return processLogger; }

Logger::Logger(LocationsSource locations, bool writeEndOfLog)
    : locations_(std::move(locations)), writeEndOfLog_(writeEndOfLog) {}

Logger::~Logger() {
    if (writeEndOfLog_ && LoggingEnabled) Write(kEndOfLogText);
}

void Logger::UseFile(const WString& path) {
    CriticalSectionLock lock(lock_);
    DebugText(L"Logger::SetLogFile( " + path + L" ) while OLD path is:" + logPath_);
    if (!file_) logPath_ = path;
}

WString Logger::CurrentPath() {
    CriticalSectionLock lock(lock_);
    return logPath_;
}

void Logger::Write(const WString& text) {
    CriticalSectionLock lock(lock_);
    EnsureOpen();
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    for (const WString& piece : LogLinePieces(now, text)) WritePiece(piece);
}

void Logger::WritePiece(const WString& piece) {
    if (!file_) return;
    DWORD written = 0;
    ::WriteFile(file_.get(), piece.data(), static_cast<DWORD>(piece.size() * sizeof(wchar_t)), &written, nullptr);
    ::FlushFileBuffers(file_.get());
}

void Logger::EnsureOpen() {
    if (file_) return;
    LogLocations locations;
    bool locationsRead = false;
    int k = 0;
    DWORD status = 0;
    for (;;) {
        if (logPath_.empty()) {
            if (!locationsRead) {
                locations = locations_ ? locations_() : LogLocations();
                locationsRead = true;
            }
            logPath_ = LogCandidatePath(k++, locations);
            if (logPath_.empty()) return;
        }
        file_.reset(::CreateFileW(ToExtendedPath(logPath_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
        status = ::GetLastError();
        if (file_) break;
        DebugText(L"LOGGER->failed to create LOG at:" + logPath_);
        logPath_.clear();
    }
    if (status == ERROR_ALREADY_EXISTS) {
        DebugText(L"LOGGER->Reusing LOG file at:" + logPath_ + L"\r\n");
        ::SetFilePointerEx(file_.get(), LARGE_INTEGER{}, nullptr, FILE_END);
    } else if (status == ERROR_SUCCESS) {
        DebugText(L"LOGGER->Creating LOG file at:" + logPath_ + L"\r\n");
        static const BYTE kByteOrderMark[] = {0xFF, 0xFE};
        DWORD written = 0;
        ::WriteFile(file_.get(), kByteOrderMark, sizeof kByteOrderMark, &written, nullptr);
        ::FlushFileBuffers(file_.get());
    } else {
        file_.reset();
        return;
    }
    for (const WString& piece : LogHeaderPieces(WindowsVersionInfo::Current(), ReadCpuBrand())) WritePiece(piece);
}

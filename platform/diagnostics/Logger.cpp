#include "platform/diagnostics/Logger.h"

#include "platform/diagnostics/LoggerText.h"
#include "platform/diagnostics/SharedLogFolder.h"
#include "sys/FileOperations.h"
#include "sys/ModulePath.h"
#include "sys/Path.h"
#include "sys/WindowsVersion.h"

bool LoggingEnabled = false;

namespace {

constexpr wchar_t kLogFolderName[] = L"VANDREL_LOGS";
constexpr wchar_t kByteOrderMark[] = L"\xFEFF";
// The candidate in the all-users data folder, which every user may write to.
constexpr int kSharedCandidate = 0;

WString WithLogExtension(const WString& path) { return WithoutExtension(path) + L".LOG"; }

// No security of its own: a log folder inherits the rules of the folder it is made in, so
// that no other user is given the right to replace or link the files in it.
bool CreateLogFolder(const WString& folder) { return ::CreateDirectoryW(ToExtendedPath(folder).c_str(), nullptr); }

// Append access alone makes every write land at the end of the file as it is then, so that
// two processes logging to one file add their lines after each other's instead of writing
// over them from positions of their own.
constexpr DWORD kLogAccess = GENERIC_READ | FILE_APPEND_DATA;

// Windows makes each write of an append-only handle land at the end as one piece. Wine
// reads the end and then writes there, so two processes can both write at the same end and
// one line replaces the other. Holding a lock on a byte far beyond any log's end makes the
// processes that share the file take turns; the lock covers no byte that is ever written.
class AppendLock {
public:
    explicit AppendLock(HANDLE file) : file_(file) {
        overlapped_.OffsetHigh = kLockOffsetHigh;
        locked_ = ::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &overlapped_) != FALSE;
    }
    ~AppendLock() {
        if (locked_) ::UnlockFileEx(file_, 0, 1, 0, &overlapped_);
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

private:
    static constexpr DWORD kLockOffsetHigh = 0x40000000;  // 4 EiB
    HANDLE file_;
    OVERLAPPED overlapped_{};
    bool locked_ = false;
};

// status: the open's GetLastError, ERROR_ALREADY_EXISTS for a file that was there. In the
// shared folder the folder's owner and the file itself are checked first; a refusal counts
// as a failed open.
FileHandle OpenLogFile(const WString& path, bool inSharedFolder, DWORD& status) {
    if (inSharedFolder) {
        if (!IsTrustedLogFolder(FolderOf(path))) {
            status = ERROR_ACCESS_DENIED;
            return FileHandle();
        }
        return OpenPlainLogFile(path, status);
    }
    FileHandle file(::CreateFileW(ToExtendedPath(path).c_str(), kLogAccess, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    status = ::GetLastError();
    return file;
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

WString LogCandidatePath(int k, const LogLocations& locations) {
    if (locations.executablePath.empty()) return WString();
    WString name = LogFileNameFor(locations.executablePath);
    switch (k) {
    case 0: {
        if (!locations.commonAppDataKnown || locations.commonAppData.empty()) return WString();
        WString folder = locations.commonAppData;
        EnsureTrailingBackslash(folder);
        folder += kLogFolderName;
        // A folder that exists keeps its own security (its owner is checked when the file is
        // opened); a new one inherits its parent's.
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

WString Logger::OpenPath() {
    CriticalSectionLock lock(lock_);
    EnsureOpen();
    return file_ ? logPath_ : WString();
}

void Logger::Write(const WString& text) {
    CriticalSectionLock lock(lock_);
    EnsureOpen();
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    WriteText(LogLineText(now, text));
}

// One write per line: a line of another process can then come only before or after it, and
// one flush keeps the log complete up to the last line when the process is killed.
// first: the header of this open. Whoever finds the file still empty under the lock writes the
// byte-order mark: two processes opening a new file at the same moment are both told they made
// it under Wine, and the one told it did not may write first.
void Logger::WriteText(const WString& text, bool first) {
    if (!file_) return;
    const AppendLock appending(file_.get());
    LARGE_INTEGER size{};
    DWORD written = 0;
    if (first && ::GetFileSizeEx(file_.get(), &size) && size.QuadPart == 0)
        ::WriteFile(file_.get(), kByteOrderMark, sizeof(wchar_t), &written, nullptr);
    ::WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::FlushFileBuffers(file_.get());
}

void Logger::EnsureOpen() {
    if (file_) return;
    LogLocations locations;
    bool locationsRead = false;
    int k = 0;
    DWORD status = 0;
    for (;;) {
        bool inSharedFolder = false;
        if (logPath_.empty()) {
            if (!locationsRead) {
                locations = locations_ ? locations_() : LogLocations();
                locationsRead = true;
            }
            inSharedFolder = k == kSharedCandidate;
            logPath_ = LogCandidatePath(k++, locations);
            if (logPath_.empty()) return;
        }
        file_ = OpenLogFile(logPath_, inSharedFolder, status);
        if (file_) break;
        DebugText(L"LOGGER->failed to create LOG at:" + logPath_);
        logPath_.clear();
    }
    // The result file and the crash report name the log to somebody reading them later, from
    // another folder: the file that was opened, not a path relative to this process's folder.
    if (WString full = FullPathOf(logPath_); !full.empty()) logPath_ = full;
    WString header;
    if (status == ERROR_ALREADY_EXISTS) {
        DebugText(L"LOGGER->Reusing LOG file at:" + logPath_ + L"\r\n");
    } else if (status == ERROR_SUCCESS) {
        DebugText(L"LOGGER->Creating LOG file at:" + logPath_ + L"\r\n");
    } else {
        file_.reset();
        return;
    }
    for (const WString& piece : LogHeaderPieces(WindowsVersionInfo::Current(), ReadCpuBrand())) header += piece;
    WriteText(header, true);
}

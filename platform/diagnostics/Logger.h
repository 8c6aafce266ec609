#pragma once
#include <windows.h>

#include <functional>

#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"

// Process-wide switch, set once by the run when the configuration names a log file. Callers
// test it before building a line, so that with logging off no text is formatted at all.
extern bool LoggingEnabled;

// What the fallback log places are made of.
struct LogLocations {
    WString executablePath;           // full path of the running program
    bool commonAppDataKnown = false;  // the shell could name the all-users data folder
    WString commonAppData;
    WString tempFolder;  // as GetTempFolder gives it, ending with "\"
};

// The real places of this process.
LogLocations CurrentLogLocations();

// "setup.LOG" for "C:\Package\setup.exe": the file name with the text after its last "."
// replaced by "LOG" (".LOG" appended when the name has no ".").
WString LogFileNameFor(const WString& executablePath);
// "C:\Package\setup.LOG" for "C:\Package\setup.exe".
WString LogPathBesideExecutable(const WString& executablePath);

// Fallback candidate k, tried in order when the configured log file cannot be opened:
// 0 "VANDREL_LOGS" in the common application data folder (used when it exists or can be
// created; the open then refuses a folder of an untrusted owner and a linked file, see
// SharedLogFolder.h), 1 beside the executable, 2 a new "VANDREL_LOGS" in the temporary folder (only when
// this call creates it). Empty when the candidate yields no path, which ends the search.
WString LogCandidatePath(int k, const LogLocations& locations);

// The log file: opened on the first line for appending, a header at each opening, every line
// stamped with the local time and written and flushed as one piece, so that the log is
// complete up to the last line even when the process is killed and lines of two processes
// sharing the file never mix. Never fails its caller: a line that cannot be written is lost.
class Logger {
public:
    using LocationsSource = std::function<LogLocations()>;

    // writeEndOfLog: when destroyed with LoggingEnabled set, write the closing line first.
    explicit Logger(LocationsSource locations = CurrentLogLocations, bool writeEndOfLog = false);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The process-wide logger, constructed before any other static object and destroyed after
    // all of them, so that it outlives every caller and writes the closing line last.
    static Logger& Process();
    static void SetLogFile(const WString& path) { Process().UseFile(path); }
    static void WriteLine(const WString& text) { Process().Write(text); }

    // Takes effect only while no file is open: an open log stays where it is.
    void UseFile(const WString& path);
    void Write(const WString& text);
    WString CurrentPath();
    // The file the lines go to, opened now when nothing was written yet: a run that names its
    // log before its first line names the file that line lands in. Empty when none opens.
    WString OpenPath();

private:
    void EnsureOpen();
    void WriteText(const WString& text, bool first = false);

    CriticalSection lock_;
    WString logPath_;
    FileHandle file_;
    LocationsSource locations_;
    bool writeEndOfLog_;
};

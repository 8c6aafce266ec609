/*
 * Runs loggers against real files and reads back the bytes they leave, to check where a log lands,
 * how its header and stamped lines are laid out and what is added at the end. Most tests hand the
 * logger a set of locations below a fresh test folder, write a few lines, then turn the file back
 * into plain texts with StampedLines and compare. Messages for a debugger are caught through an
 * exception handler, which shows the places that failed. Child programs cover process exit and two
 * writers on one file, while descriptors and file records filled in by hand cover the rules for
 * the shared folder.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "platform/diagnostics/Logger.h"
#include "platform/diagnostics/LoggerText.h"
#include "platform/diagnostics/SharedLogFolder.h"
#include "support/TestSupport.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"
#include "sys/WindowsVersion.h"

namespace {

// Begins with a line break of its own, so a run appended to an existing log is set off by a blank
// line.
const std::wstring kBanner = L"\r\n<< Vandrel (x86) Log >>\r\n";
// Comparisons with a single line drop the last two characters, because StampedLines returns texts
// without their line break.
const std::wstring kEndOfLog = L"=====================End of Log=====================\r\n";
constexpr DWORD kDebugPrintException = 0x40010006;  // how OutputDebugString reaches a debugger

// Collects what the process sends to the debugger output while it lives.
class DebugOutputCapture {
public:
    // The list outlives each capture, so it is emptied before the handler is registered; otherwise
    // a message from an earlier test could satisfy Contains.
    DebugOutputCapture() {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.clear();
        // A non-zero first argument puts this handler ahead of those registered earlier, so none
        // of them can end the search before the text is seen.
        handler_ = AddVectoredExceptionHandler(1, &DebugOutputCapture::Handler);
    }
    ~DebugOutputCapture() { RemoveVectoredExceptionHandler(handler_); }
    // Returns a copy made under the lock, so a caller can walk it while other threads still add
    // texts.
    std::vector<std::string> texts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }
    // Compares whole texts, so a line break at the end counts: the "Creating LOG file" message is
    // expected with one, the "failed to create" message without.
    bool Contains(const std::string& text) const {
        for (const std::string& t : texts())
            if (t == text) return true;
        return false;
    }

private:
    static LONG WINAPI Handler(EXCEPTION_POINTERS* pointers) {
        const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
        // The record of such an exception holds the length of the text first and its address
        // second; with fewer than two parameters there is no address to read.
        if (record->ExceptionCode == kDebugPrintException && record->NumberParameters >= 2) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Copied at once, since the memory belongs to the code that is sending the text.
            texts_.push_back(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
        }
        // The handler only listens: passing the exception on lets the system finish the debugger
        // output in its usual way.
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // Static because Windows calls Handler without an object. Two captures alive at once would
    // share this list, and the second would empty what the first had gathered.
    static inline std::mutex mutex_;
    static inline std::vector<std::string> texts_;
    void* handler_ = nullptr;
};

bool IsStamp(const std::wstring& text) {
    // "YYYY-MM-DD hh-mm-ss"
    if (text.size() != 19) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each position is mapped to what it must hold, with L'0' meaning a digit. In "2022-09-14
        // 15-14-02" positions 4, 7, 13 and 16 are hyphens and position 10 is the blank. Only the
        // shape is checked, so a month of 99 would pass.
        wchar_t expected = (i == 4 || i == 7 || i == 13 || i == 16) ? L'-' : (i == 10 ? L' ' : L'0');
        if (expected == L'0' ? !iswdigit(text[i]) : text[i] != expected) return false;
    }
    return true;
}

// Built from the functions the logger's text comes from, with the values of this machine, so the
// comparisons hold on whatever Windows and processor run them. The wording itself is checked in
// LoggerTextTest.cpp.
std::wstring ExpectedHeader() {
    std::wstring header;
    for (const std::wstring& piece : LogHeaderPieces(WindowsVersionInfo::Current(), ReadCpuBrand())) header += piece;
    return header;
}

// The texts of the stamped lines that follow each header in a log's text ("" for an empty line).
std::vector<std::wstring> StampedLines(std::wstring text) {
    std::vector<std::wstring> lines;
    const std::wstring header = ExpectedHeader();
    // An appended log has one header per run. Erasing each of them leaves the stamped lines end to
    // end, and the loop ends because each pass shortens the text.
    for (size_t at; (at = text.find(header)) != std::wstring::npos;) text.erase(at, header.size());
    size_t start = 0;
    while (start < text.size()) {
        if (text.compare(start, 2, L"\r\n") == 0) {  // an empty line, as after the closing text
            lines.push_back(L"");
            start += 2;
            continue;
        }
        // The search starts past the 19 characters of the stamp and the hyphen after it. For
        // "2022-09-14 15-14-02-one" at start 0 the break is found at 23, which leaves the 3
        // characters from position 20. The missing break is tested first below, so text[start +
        // 19] is read only when the line reaches that far.
        size_t end = text.find(L"\r\n", start + 20);
        if (end == std::wstring::npos || !IsStamp(text.substr(start, 19)) || text[start + 19] != L'-') {
            // The rest goes into one marked entry, so the caller's comparison fails and prints the
            // text that did not fit.
            lines.push_back(L"<malformed>" + text.substr(start));
            break;
        }
        lines.push_back(text.substr(start + 20, end - start - 20));
        start = end + 2;
    }
    return lines;
}

size_t CountOf(const std::string& bytes, const std::string& what) {
    size_t count = 0;
    // Goes on one byte after each hit, so overlapping matches count separately. The search is by
    // byte and takes no notice of UTF-16 unit borders.
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++count;
    return count;
}

// The log name that belongs to the running test program: a program called tests.exe gives
// tests.LOG.
std::wstring ProcessLogName() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return LogFileNameFor(self);
}

// Logs in a test folder of its own: the configured files, the stand-in common data folder,
// the executable's folder and the temporary folder all lie below it.
class LoggerTest : public ::testing::Test {
protected:
    LoggerTest()
        : common(folder / L"common"), exeFolder(folder / L"pkg"), temp(folder / L"temp") {
        CreateDirectoryW(common.c_str(), nullptr);
        CreateDirectoryW(exeFolder.c_str(), nullptr);
        CreateDirectoryW(temp.c_str(), nullptr);
        // The program itself is never created; only its name and folder matter, and they give
        // setup.LOG in the candidate paths.
        locations.executablePath = exeFolder + L"\\setup.exe";
        locations.commonAppDataKnown = true;
        locations.commonAppData = common;
        // Ends in a backslash, the form in which GetTempPathW returns the folder.
        locations.tempFolder = temp + L"\\";
        // LoggingEnabled is global and some tests change it. The destructor puts the old value
        // back, also when a test stops at a failed assertion.
        savedLoggingEnabled = LoggingEnabled;
    }
    ~LoggerTest() override { LoggingEnabled = savedLoggingEnabled; }

    // The function reads the fixture's locations when it is called, not when it is made, so a test
    // may change them first. It holds a pointer to the fixture, so the logger must not outlive it;
    // loggers local to a test body meet that.
    Logger::LocationsSource Source() {
        return [this] { return locations; };
    }

    // Must stay declared before the paths, since members are initialized in the order of
    // declaration and the constructor builds the paths from this folder.
    test::TempFolder folder{L"log"};
    std::wstring common, exeFolder, temp;
    LogLocations locations;
    bool savedLoggingEnabled = false;
};

}  // namespace

// Only the last extension of the file name is replaced, so setup.x.exe becomes setup.x.LOG. A dot
// in a folder name does not count: my.folder\setup has no extension and simply gains .LOG.
TEST(LogNames, LogFileNameAndThePathBesideTheExecutable) {
    struct Case {
        std::wstring exe, name, beside;
    } cases[] = {
        {L"C:\\Package\\setup.exe", L"setup.LOG", L"C:\\Package\\setup.LOG"},
        {L"C:\\Package\\setup.x.exe", L"setup.x.LOG", L"C:\\Package\\setup.x.LOG"},
        {L"C:\\my.folder\\setup", L"setup.LOG", L"C:\\my.folder\\setup.LOG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.exe));
        EXPECT_EQ(LogFileNameFor(c.exe), c.name);
        EXPECT_EQ(LogPathBesideExecutable(c.exe), c.beside);
    }
}

// Index 0 is the common data folder, 1 the executable's folder, 2 the temporary folder, and 3 lies
// past the end. Asking for a path has side effects, as 0 and 2 create VANDREL_LOGS when it is
// missing, so the order of these calls matters.
TEST_F(LoggerTest, CandidatePathsInTheirOrder) {
    const std::wstring commonLog = common + L"\\VANDREL_LOGS\\setup.LOG";
    EXPECT_EQ(LogCandidatePath(0, locations), commonLog);
    EXPECT_TRUE(test::Exists(common + L"\\VANDREL_LOGS")) << "created when missing";
    EXPECT_EQ(LogCandidatePath(0, locations), commonLog) << "used when it exists";
    EXPECT_EQ(LogCandidatePath(1, locations), exeFolder + L"\\setup.LOG");
    // The same question gets two answers: the first call creates the folder and returns the path,
    // the second finds the folder there and returns an empty path. Index 0, by contrast, accepts a
    // folder that exists.
    EXPECT_EQ(LogCandidatePath(2, locations), temp + L"\\VANDREL_LOGS\\setup.LOG");
    EXPECT_EQ(LogCandidatePath(2, locations), L"") << "a temporary log folder that exists is not used";
    EXPECT_EQ(LogCandidatePath(3, locations), L"");

    LogLocations noCommon = locations;
    noCommon.commonAppDataKnown = false;
    EXPECT_EQ(LogCandidatePath(0, noCommon), L"");
    LogLocations missingCommon = locations;
    missingCommon.commonAppData = folder / L"missing";
    EXPECT_EQ(LogCandidatePath(0, missingCommon), L"") << "its folder cannot be created";
    LogLocations noExe = locations;
    noExe.executablePath.clear();
    EXPECT_EQ(LogCandidatePath(1, noExe), L"");
}

TEST_F(LoggerTest, FirstLineCreatesTheFileWithOneMarkAndTheHeader) {
    const std::wstring path = folder / L"run.log";
    DebugOutputCapture debug;
    {
        Logger logger(Source());
        logger.UseFile(path);
        EXPECT_FALSE(test::Exists(path)) << "nothing is opened before the first line";
        logger.Write(L"first line");
        logger.Write(L"  second line");
    }
    std::string bytes = test::ReadBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    // Checked on the raw bytes, where FF FE is the UTF-16 little-endian mark. The decoded text
    // below begins directly with the header, so U+FEFF found in it would be a further mark.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::wstring text = test::ReadUtf16File(path);
    EXPECT_EQ(text.substr(0, ExpectedHeader().size()), ExpectedHeader());
    EXPECT_EQ(text.find(L'\xFEFF'), std::wstring::npos);
    EXPECT_EQ(StampedLines(text), (std::vector<std::wstring>{L"first line", L"  second line"}));
    EXPECT_TRUE(debug.Contains("LOGGER->Creating LOG file at:" + test::WideToUtf8(path) + "\r\n"));
    // Working out candidate 0 creates VANDREL_LOGS here, so an empty folder shows that the
    // fallback was not even asked for.
    EXPECT_TRUE(test::ListFolder(common).empty()) << "no fallback was needed";
}

TEST_F(LoggerTest, AppendingKeepsOneMarkAndStartsWithABlankLineAndTheBanner) {
    const std::wstring path = folder / L"run.log";
    for (const wchar_t* line : {L"run one", L"run two"}) {
        Logger logger(Source());
        logger.UseFile(path);
        logger.Write(line);
    }
    std::string bytes = test::ReadBytes(path);
    EXPECT_EQ(CountOf(bytes, "\xFF\xFE"), 1u);
    std::wstring text = test::ReadUtf16File(path);
    // Starts at 1 to step over the first run's banner, which stands at position 0.
    size_t second = text.find(kBanner, 1);
    ASSERT_NE(second, std::wstring::npos);
    EXPECT_EQ(text.substr(second, ExpectedHeader().size()), ExpectedHeader());
    const std::wstring firstRunEnd = L"-run one\r\n";
    EXPECT_EQ(text.substr(second - firstRunEnd.size(), firstRunEnd.size()), firstRunEnd)
        << "the second run follows the first run's last line";
    EXPECT_EQ(StampedLines(text), (std::vector<std::wstring>{L"run one", L"run two"}));
}

TEST_F(LoggerTest, SetLogFileAfterTheFirstLineLeavesTheLogWhereItIs) {
    const std::wstring first = folder / L"first.log";
    const std::wstring second = folder / L"second.log";
    Logger logger(Source());
    logger.UseFile(first);
    logger.Write(L"one");
    // UseFile only chooses the place for a log that is still to be opened. The first line has
    // opened this one, so the new path changes nothing.
    logger.UseFile(second);
    logger.Write(L"two");
    EXPECT_FALSE(test::Exists(second));
    EXPECT_EQ(logger.CurrentPath(), first);
    EXPECT_EQ(StampedLines(test::ReadUtf16File(first)), (std::vector<std::wstring>{L"one", L"two"}));
}

// The logger does not create the folder of a configured path. It reports the failure to the
// debugger and moves to candidate 0, where the name comes from setup.exe and no longer from
// run.log.
TEST_F(LoggerTest, ConfiguredFolderMissingFallsBackToTheCommonDataFolder) {
    const std::wstring configured = folder / L"missing\\run.log";
    DebugOutputCapture debug;
    Logger logger(Source());
    logger.UseFile(configured);
    logger.Write(L"line");
    const std::wstring fallback = common + L"\\VANDREL_LOGS\\setup.LOG";
    EXPECT_EQ(logger.CurrentPath(), fallback);
    EXPECT_EQ(StampedLines(test::ReadUtf16File(fallback)), std::vector<std::wstring>{L"line"});
    EXPECT_FALSE(test::Exists(folder / L"missing"));
    EXPECT_TRUE(debug.Contains("LOGGER->failed to create LOG at:" + test::WideToUtf8(configured)));
}

// An empty path for candidate 0 ends the search, although the executable's folder exists and could
// take the file. That differs from a path that is given but cannot be opened, which leads on to
// the next candidate, as the following test shows. Write returns normally and the line is gone.
TEST_F(LoggerTest, WithoutTheCommonDataFolderNoOtherPlaceIsTried) {
    locations.commonAppData = folder / L"no-such-folder";
    Logger logger(Source());
    logger.UseFile(folder / L"missing\\run.log");
    logger.Write(L"lost");
    EXPECT_EQ(logger.CurrentPath(), L"");
    EXPECT_TRUE(test::ListFolder(exeFolder).empty());
    EXPECT_TRUE(test::ListFolder(temp).empty());
}

TEST_F(LoggerTest, LaterCandidatesWhenTheEarlierFilesCannotBeOpened) {
    // A folder where the common log file would be makes that open fail.
    ASSERT_EQ(CreateDirectories(common + L"\\VANDREL_LOGS\\setup.LOG", true, nullptr), 0u);
    {
        SCOPED_TRACE("beside the executable");
        // Without UseFile there is no configured path, so the search begins directly with the
        // candidates.
        Logger logger(Source());
        logger.Write(L"beside");
        EXPECT_EQ(StampedLines(test::ReadUtf16File(exeFolder + L"\\setup.LOG")), std::vector<std::wstring>{L"beside"});
    }
    // This folder does not exist, so the file beside the executable cannot be opened either and
    // only the temporary folder is left.
    locations.executablePath = folder / L"gone\\setup.exe";
    {
        SCOPED_TRACE("a temporary log folder that exists already: the line is lost, the next one tries again");
        ASSERT_TRUE(CreateDirectoryW((temp + L"\\VANDREL_LOGS").c_str(), nullptr));
        Logger logger(Source());
        logger.Write(L"lost");
        EXPECT_TRUE(test::ListFolder(temp + L"\\VANDREL_LOGS").empty());
        // With the folder out of the way candidate 2 can create it again. The failed attempt left
        // no lasting mark on the logger, so the next Write searches from the beginning and finds
        // this place.
        ASSERT_TRUE(RemoveDirectoryW((temp + L"\\VANDREL_LOGS").c_str()));
        logger.Write(L"found");
        EXPECT_EQ(StampedLines(test::ReadUtf16File(temp + L"\\VANDREL_LOGS\\setup.LOG")),
                  std::vector<std::wstring>{L"found"});
    }
}

TEST_F(LoggerTest, NothingWrittenMeansNoFileAnywhere) {
    LoggingEnabled = false;
    {
        // Built like the logger that adds a closing line in the next test. With logging off and no
        // line written, its destructor must not open a file just to close it.
        Logger logger(Source(), true);
        logger.UseFile(folder / L"run.log");
    }
    EXPECT_FALSE(test::Exists(folder / L"run.log"));
    EXPECT_TRUE(test::ListFolder(common).empty());
    EXPECT_TRUE(test::ListFolder(exeFolder).empty());
    EXPECT_TRUE(test::ListFolder(temp).empty());
}

// The flag governs only the closing text: the line "work" reaches the file in both cases, because
// Write does not depend on LoggingEnabled.
TEST_F(LoggerTest, ClosingLineOnlyWhenLoggingIsEnabled) {
    struct Case {
        const char* name;
        bool enabled;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"enabled", true, {L"work", kEndOfLog.substr(0, kEndOfLog.size() - 2), L""}},
        {"disabled", false, {L"work"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder / (std::wstring(L"end_") + (c.enabled ? L"on" : L"off") + L".log");
        LoggingEnabled = c.enabled;
        {
            Logger logger(Source(), true);
            logger.UseFile(path);
            logger.Write(L"work");
        }
        std::wstring text = test::ReadUtf16File(path);
        // The closing text brings its own line break, so a log that was closed ends with an empty line.
        if (c.enabled) {
            // The extra 2 is for the line break the logger adds after the closing text's own.
            EXPECT_EQ(text.substr(text.size() - kEndOfLog.size() - 2), kEndOfLog + L"\r\n");
        }
        EXPECT_EQ(StampedLines(text), c.lines);
    }
}

TEST_F(LoggerTest, LinesFromSeveralThreadsStayWhole) {
    const std::wstring path = folder / L"threads.log";
    Logger logger(Source());
    logger.UseFile(path);
    // Four threads write 25 lines each, so 100 entries are expected. Their order across threads is
    // left open; what counts is that no line is lost or mixed with another.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < 25; ++i) logger.Write(L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i));
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<std::wstring> lines = StampedLines(test::ReadUtf16File(path));
    ASSERT_EQ(lines.size(), 100u);
    // rfind with position 0 tests for a prefix. A mixed line would come back from StampedLines as
    // "<malformed>..." or with another beginning, and fail here.
    for (const std::wstring& line : lines) EXPECT_EQ(line.rfind(L"thread ", 0), 0u) << test::WideToUtf8(line);
}

// The real common application data folder, once; what the test creates there it removes.
TEST(LoggerRealPlaces, FallbackReachesTheRealCommonDataFolder) {
    std::wstring common;
    ASSERT_TRUE(CommonAppDataFolder(common));
    EnsureTrailingBackslash(common);
    const std::wstring logFolder = common + L"VANDREL_LOGS";
    const std::wstring logFile = logFolder + L"\\" + ProcessLogName();
    // Both facts are taken before the logger runs, so the cleanup at the end can tell what this
    // test added from what was there.
    const bool folderExisted = test::Exists(logFolder);
    const bool fileExisted = test::Exists(logFile);
    test::TempFolder folder(L"logreal");
    // The log may already hold lines of earlier runs; the process id tells this run's line apart
    // from them.
    const std::wstring marker = L"real places " + std::to_wstring(GetCurrentProcessId());
    {
        // Built without a source of locations, so it uses the real folders of the machine.
        Logger logger;
        logger.UseFile(folder / L"missing\\run.log");
        logger.Write(marker);
        EXPECT_EQ(logger.CurrentPath(), logFile);
    }
    EXPECT_NE(test::ReadUtf16File(logFile).find(L"-" + marker + L"\r\n"), std::wstring::npos);
    // The file goes first, because RemoveDirectoryW removes only an empty folder. The checks above
    // are EXPECT and not ASSERT, so a failed one still reaches this cleanup.
    if (!fileExisted) DeleteFileW(logFile.c_str());
    if (!folderExisted) RemoveDirectoryW(logFolder.c_str());
}

// The process-wide logger writes its closing line at exit. A child program linked with the
// logger (tests/tools/linked/LoggerChild.cpp) does the logging; the test reads what it left.
namespace {
constexpr int kChildLines = 2000;  // of each child in mode "many", as the tool writes them

// The child in the given mode, started and not waited for.
HANDLE StartChild(const std::wstring& arguments) {
    // The program path is quoted because the folder may contain blanks. The string is also a
    // buffer of its own, as CreateProcessW may write into the command line it is given.
    std::wstring command = L"\"" + test::BinaryFolder() + L"\\LoggerChild.exe\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    // Only the process handle is passed on. The caller owns it and hands it to WaitForChild, which
    // closes it.
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD WaitForChild(HANDLE process) {
    // A child that could not be started gives a non-zero code too, so callers need just one
    // comparison with 0.
    if (!process) return 0xFFFFFFFF;
    // Waits two minutes at most. A child still running then yields STILL_ACTIVE (259), which is
    // not 0 and so counts as a failure; the child is not ended.
    WaitForSingleObject(process, 120000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

DWORD RunChild(const std::wstring& logPath, const std::wstring& mode) {
    return WaitForChild(StartChild(L"\"" + logPath + L"\" " + mode));
}
}  // namespace

TEST(LoggerProcessExit, ProcessLoggerWritesTheClosingLineAtExit) {
    test::TempFolder folder(L"logexit");
    // The "quiet" case shows that the closing line alone is enough to create the file, with its
    // header. The "off" case shows that nothing is created once logging is disabled and no line is
    // left behind.
    struct Case {
        const char* name;
        const wchar_t* mode;
        bool fileExpected;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"a line, then exit", L"line", true, {L"child line", kEndOfLog.substr(0, kEndOfLog.size() - 2), L""}},
        {"enabled, nothing written: only the closing line", L"quiet", true,
         {kEndOfLog.substr(0, kEndOfLog.size() - 2), L""}},
        {"logging off: no file", L"off", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder / (std::wstring(c.mode) + L".log");
        // RunChild returns after the child has ended. The closing line is written during exit, so
        // reading any earlier could miss it.
        ASSERT_EQ(RunChild(path, c.mode), 0u);
        ASSERT_EQ(test::Exists(path), c.fileExpected);
        if (c.fileExpected) {
            EXPECT_EQ(StampedLines(test::ReadUtf16File(path)), c.lines);
        }
    }
}

// Two runs that log to one file at once, as a package whose prerequisite is itself run by this
// program with the same log file: every line of both is there, whole and in its own order.
TEST(LoggerProcessExit, TwoProcessesLoggingToOneFileKeepEveryLineWhole) {
    test::TempFolder folder(L"logtwo");
    const std::wstring path = folder / L"shared.log";
    // A barrier: each child says it is ready, and both start writing only when both are.
    const std::wstring prefix = L"VandrelLoggerTest" + std::to_wstring(GetCurrentProcessId());
    HANDLE ready[2] = {CreateEventW(nullptr, TRUE, FALSE, (prefix + L"Ready1").c_str()),
                       CreateEventW(nullptr, TRUE, FALSE, (prefix + L"Ready2").c_str())};
    // A manual-reset event stays set, so one SetEvent lets both children through. An auto-reset
    // event would release just one of them.
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, (prefix + L"Start").c_str());
    ASSERT_TRUE(ready[0] && ready[1] && start);
    HANDLE first = StartChild(L"\"" + path + L"\" many first " + prefix + L"Ready1 " + prefix + L"Start");
    HANDLE second = StartChild(L"\"" + path + L"\" many second " + prefix + L"Ready2 " + prefix + L"Start");
    // EXPECT and not ASSERT: if a child is not ready within a minute, the test still sets the
    // start event, waits for both children and closes the handles.
    EXPECT_EQ(WaitForMultipleObjects(2, ready, TRUE, 60000), WAIT_OBJECT_0);
    SetEvent(start);
    EXPECT_EQ(WaitForChild(first), 0u);
    EXPECT_EQ(WaitForChild(second), 0u);
    for (HANDLE event : {ready[0], ready[1], start}) CloseHandle(event);

    // One mark, at the start, whoever wrote first: counted in whole UTF-16 units, not by timing.
    const std::string bytes = test::ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    size_t marks = 0;
    // Steps by whole units, so the bytes 00 FF FE 00 are read as 00 FF and FE 00 and do not count
    // as a mark.
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) marks += bytes[at] == '\xFF' && bytes[at + 1] == '\xFE';
    EXPECT_EQ(marks, 1u) << "one byte-order mark";
    // Holds the number expected next from each child. Since each line must carry exactly that
    // number, a lost, repeated or swapped line fails at once, however the two children's lines
    // alternate.
    std::map<std::wstring, int> next{{L"first", 0}, {L"second", 0}};
    int closingLines = 0;
    for (const std::wstring& line : StampedLines(test::ReadUtf16File(path))) {
        if (line.empty()) continue;
        if (line == kEndOfLog.substr(0, kEndOfLog.size() - 2)) {
            // Closing lines are counted wherever they stand, since one child may finish while the
            // other is still writing.
            ++closingLines;
            continue;
        }
        const size_t blank = line.find(L' ');
        const std::wstring who = line.substr(0, blank);
        ASSERT_TRUE(next.count(who)) << "not a whole line: " << test::WideToUtf8(line);
        ASSERT_EQ(line, who + L" line " + std::to_wstring(next[who])) << "a line is missing or out of order";
        ++next[who];
    }
    // The loop cannot notice lines missing at the end of a child's output; the totals do.
    EXPECT_EQ(next[L"first"], kChildLines);
    EXPECT_EQ(next[L"second"], kChildLines);
    EXPECT_EQ(closingLines, 2);
}

namespace {

// The buffer has the largest size a SID can have. A SID records its own length, so the unused
// bytes after it do not matter.
std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
    return sid;
}

// Builds S-1-5-21-0-0-0-lastRid, so UserSid(1000) and UserSid(1001) differ in the last part alone.
// No such account has to exist.
std::vector<BYTE> UserSid(DWORD lastRid) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID made = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&nt, 5, SECURITY_NT_NON_UNIQUE, 0, 0, 0, lastRid, 0, 0, 0, &made));
    // Copied into the vector so that the system's allocation can be released here and the caller
    // has nothing to free.
    CopySid(static_cast<DWORD>(sid.size()), sid.data(), made);
    FreeSid(made);
    return sid;
}

}  // namespace

// Descriptors built here, since Wine keeps no owner of its own for a folder: the owners a
// shared log folder may have, and the ones that must send the log elsewhere.
TEST(SharedLogFolder, OnlyAdministratorsSystemOrTheCurrentUserMayOwnTheFolder) {
    const std::vector<BYTE> me = UserSid(1000);
    struct Case {
        const char* name;
        std::vector<BYTE> owner;  // empty: no owner
        bool trusted;
    } cases[] = {
        {"Administrators", WellKnownSid(WinBuiltinAdministratorsSid), true},
        {"SYSTEM", WellKnownSid(WinLocalSystemSid), true},
        {"the current user", me, true},
        {"another user", UserSid(1001), false},
        {"Users", WellKnownSid(WinBuiltinUsersSid), false},
        {"Everyone", WellKnownSid(WinWorldSid), false},
        {"Authenticated Users", WellKnownSid(WinAuthenticatedUserSid), false},
        {"no owner", {}, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SECURITY_DESCRIPTOR descriptor;
        ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
        // The descriptor keeps only a pointer to the owner, so the vector in the case must live
        // until the check is done. A null pointer leaves the descriptor without an owner.
        ASSERT_TRUE(SetSecurityDescriptorOwner(&descriptor, c.owner.empty() ? nullptr : c.owner.data(), FALSE));
        EXPECT_EQ(IsTrustedLogFolderOwner(&descriptor, const_cast<BYTE*>(me.data())), c.trusted);
    }
    SECURITY_DESCRIPTOR administrators;
    // A named variable and not a temporary, because the descriptor goes on pointing at these
    // bytes.
    std::vector<BYTE> admins = WellKnownSid(WinBuiltinAdministratorsSid);
    InitializeSecurityDescriptor(&administrators, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&administrators, admins.data(), FALSE);
    EXPECT_TRUE(IsTrustedLogFolderOwner(&administrators, nullptr)) << "no current user known";
    SECURITY_DESCRIPTOR mine;
    InitializeSecurityDescriptor(&mine, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&mine, const_cast<BYTE*>(me.data()), FALSE);
    EXPECT_FALSE(IsTrustedLogFolderOwner(&mine, nullptr)) << "an unknown current user matches nobody";
    EXPECT_FALSE(IsTrustedLogFolderOwner(nullptr, const_cast<BYTE*>(me.data())));
}

// The records are filled in by hand, so no links have to be made. A file passes with exactly one
// name and no reparse point; either deviation alone is enough to refuse it.
TEST(SharedLogFolder, OnlyAPlainFileOfOneNameIsWrittenTo) {
    struct Case {
        const char* name;
        DWORD attributes;
        DWORD links;
        bool plain;
    } cases[] = {
        {"a new file", FILE_ATTRIBUTE_NORMAL, 1, true},
        {"an archived file", FILE_ATTRIBUTE_ARCHIVE, 1, true},
        {"a second hard link", FILE_ATTRIBUTE_ARCHIVE, 2, false},
        {"many hard links", FILE_ATTRIBUTE_NORMAL, 7, false},
        {"a symbolic link", FILE_ATTRIBUTE_REPARSE_POINT, 1, false},
        {"a linked link", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BY_HANDLE_FILE_INFORMATION information{};
        information.dwFileAttributes = c.attributes;
        information.nNumberOfLinks = c.links;
        EXPECT_EQ(IsPlainLogFile(information), c.plain);
    }
}

TEST_F(LoggerTest, AFolderThisUserMadeInTheSharedPlaceIsTrusted) {
    ASSERT_TRUE(CreateDirectoryW((common + L"\\VANDREL_LOGS").c_str(), nullptr));
    EXPECT_TRUE(IsTrustedLogFolder(common + L"\\VANDREL_LOGS"));
    EXPECT_FALSE(IsTrustedLogFolder(common + L"\\missing"));
}

// Another user prepared the shared log file as a second name of a file of their choosing:
// the log goes to the next place and the file is left as it was.
TEST_F(LoggerTest, AHardLinkInTheSharedFolderSendsTheLogToTheNextPlace) {
    const std::wstring victim = folder / L"victim.txt";
    test::WriteBytes(victim, "not a log");
    const std::wstring shared = common + L"\\VANDREL_LOGS\\setup.LOG";
    ASSERT_TRUE(CreateDirectoryW((common + L"\\VANDREL_LOGS").c_str(), nullptr));
    // Both names now lead to one file with a link count of 2, which IsPlainLogFile refuses. Hard
    // links need a single volume, which holds here because both paths lie below the test folder.
    ASSERT_TRUE(CreateHardLinkW(shared.c_str(), victim.c_str(), nullptr)) << GetLastError();
    DebugOutputCapture debug;
    Logger logger(Source());
    logger.UseFile(folder / L"missing\\run.log");
    logger.Write(L"line");
    EXPECT_EQ(logger.CurrentPath(), exeFolder + L"\\setup.LOG");
    EXPECT_EQ(StampedLines(test::ReadUtf16File(exeFolder + L"\\setup.LOG")), std::vector<std::wstring>{L"line"});
    // Unchanged content means that not even a mark or a header was written before the file was
    // refused.
    EXPECT_EQ(test::ReadBytes(victim), "not a log");
    EXPECT_TRUE(debug.Contains("LOGGER->failed to create LOG at:" + test::WideToUtf8(shared)));
}

// The same file with one name is the shared log as before, also when it was there already.
TEST_F(LoggerTest, APlainFileInTheSharedFolderIsAppendedTo) {
    const std::wstring shared = common + L"\\VANDREL_LOGS\\setup.LOG";
    for (const wchar_t* line : {L"first run", L"second run"}) {
        Logger logger(Source());
        // The configured folder is missing on purpose, to push both runs to the shared place. The
        // first creates the folder and the file, the second must accept both as they are.
        logger.UseFile(folder / L"missing\\run.log");
        logger.Write(line);
        EXPECT_EQ(logger.CurrentPath(), shared);
    }
    EXPECT_EQ(StampedLines(test::ReadUtf16File(shared)), (std::vector<std::wstring>{L"first run", L"second run"}));
}

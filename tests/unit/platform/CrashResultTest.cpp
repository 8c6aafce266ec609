#include <gtest/gtest.h>

#include "platform/diagnostics/CrashResult.h"
#include "platform/diagnostics/Logger.h"

namespace {

int writes = 0;
std::uint32_t seenCode = 0;

WString WritingResult(std::uint32_t exitCode) {
    ++writes;
    seenCode = exitCode;
    return L"C:\\results\\run.json";
}

}  // namespace

// The crash report names the result file that the registered writer wrote, and writes it once
// even when a second fault reports too; without logging no log line is named.
TEST(CrashResult, TheReportNamesTheResultFileWrittenOnce) {
    const bool logging = LoggingEnabled;
    LoggingEnabled = false;
    EXPECT_EQ(CrashReportPointers(1), L"");
    SetCrashResultWriter(WritingResult);
    EXPECT_EQ(CrashReportPointers(0xC0000005u), L"Result file: C:\\results\\run.json\r\n");
    EXPECT_EQ(seenCode, 0xC0000005u);
    EXPECT_EQ(CrashReportPointers(3), L"");
    EXPECT_EQ(writes, 1);
    SetCrashResultWriter(nullptr);
    LoggingEnabled = logging;
}

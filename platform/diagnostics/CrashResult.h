#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// What the run registers so that a fault still leaves its result file: called once from the
// crash report with the exit code the process is about to end with; answers the result file's
// path when one was written, else the empty text.
using CrashResultWriter = WString (*)(std::uint32_t exitCode);
void SetCrashResultWriter(CrashResultWriter writer);

// For the crash report: writes the result file through the registered writer (at most once)
// and answers the lines that tell a person where to look ("Log file:", "Result file:"),
// each ending with a line break; the empty text when there is neither.
WString CrashReportPointers(std::uint32_t exitCode);

#include "install/QuietCommandLine.h"

// The rule is the search " ?(-|/)+q", written as a scan: a regular-expression engine would
// add close to a megabyte to the executable. The optional blank and the repetition never
// change whether a match exists, so one switch character right before the "q" decides it.
bool IsQuietCommandLine(const WString& commandLine) {
    for (size_t i = 1; i < commandLine.size(); ++i) {
        if (commandLine[i] == L'q' && (commandLine[i - 1] == L'-' || commandLine[i - 1] == L'/')) return true;
    }
    return false;
}

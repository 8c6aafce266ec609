// The default terminate handler of the C++ runtime prints the demangled type of an uncaught
// exception, which drags the demangler and the narrow printf into the executable (about 90 KB),
// and a GUI program has no console to print to anyway. Replacing it here also routes every
// uncaught exception into the crash report: its text in the log or the error report dialog,
// and its code (an HRESULT exception's HRESULT) as the exit code.
#include "platform/diagnostics/CrashReport.h"

namespace __gnu_cxx {
void __verbose_terminate_handler() { ReportUncaughtException(); }
}  // namespace __gnu_cxx

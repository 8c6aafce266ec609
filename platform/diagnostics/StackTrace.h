#pragma once
#include <windows.h>
#include <dbghelp.h>

#include "platform/core/WString.h"

inline constexpr wchar_t kStackTraceHeading[] = L"\r\n*** Stack Trace (x86) ***\r\n\r\n";
inline constexpr wchar_t kMoreFramesLine[] = L"<--------------------MORE--FRAMES-------------------->\r\n";
inline constexpr int kStackTraceFrameLimit = 200;

// The symbol-library functions a stack trace needs. A missing one leaves its pointer null.
struct SymbolLibrary {
    decltype(&::SymSetOptions) setOptions = nullptr;
    decltype(&::SymInitialize) initialize = nullptr;
    decltype(&::SymSetSearchPath) setSearchPath = nullptr;
    decltype(&::SymCleanup) cleanup = nullptr;
    decltype(&::StackWalk) stackWalk = nullptr;
    PFUNCTION_TABLE_ACCESS_ROUTINE functionTableAccess = nullptr;
    PGET_MODULE_BASE_ROUTINE getModuleBase = nullptr;
    decltype(&::SymFromAddr) symbolFromAddress = nullptr;
    decltype(&::SymGetLineFromAddr) lineFromAddress = nullptr;
};

// The processor context of the caller, as a stack walk needs it (instruction, frame and stack
// pointers). Wine's RtlCaptureContext gives the frame that EBP points to, which in code without
// frame pointers is some distant caller.
void CaptureCallerContext(CONTEXT& context);

// dbghelp.dll from the system folder, looked up once per process and kept.
const SymbolLibrary& SystemSymbolLibrary();

// Appends the call stack of `context` (nothing when it is null): the heading, one line per frame
// from the faulting one outwards ("[0x<address>]  msi.dll+0x<offset> (<file version>) name() -> file:line":
// the module and the offset in it, the module's version only on its first frame, the symbol and
// line when they are known; "-----" for a frame outside every module without a symbol), the MORE--FRAMES line when the walk reached `frameLimit`, and the line of
// the executable's base address. A failure of the symbol library only shortens the text; without
// SymFromAddr nothing is appended. Stack traces of all threads take turns.
void AppendStackTrace(WString& text, const CONTEXT* context, int frameLimit);
void AppendStackTraceWith(const SymbolLibrary& library, WString& text, const CONTEXT* context, int frameLimit);

/*
 * Turns a 32-bit x86 processor context into a readable call stack by driving dbghelp through a
 * table of function pointers. AppendStackTraceWith holds one lock for the whole trace, opens the
 * symbol session, lets WalkFrames step outwards with AppendFrame writing each line, and closes the
 * session again. Module names, offsets and versions come from the loader and the mapped modules,
 * so a frame can be placed even when no symbol is found for it. CaptureCallerContext supplies a
 * starting point to code that has no context yet.
 */
#include "platform/diagnostics/StackTrace.h"

#include "platform/core/DecimalText.h"
#include "platform/core/HexText.h"
#include "platform/core/SystemLibrary.h"

namespace {

// SYMOPT_LOAD_LINES is needed for the file and line part, and SYMOPT_DEFERRED_LOADS puts off
// reading a module's symbols until an address in it is looked up.
constexpr DWORD kSymbolOptions = SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES | SYMOPT_DEBUG;
constexpr DWORD kMaxSymbolName = 2000;
constexpr DWORD kSearchPathRoom = 1024;

// The symbol library serves one caller at a time; created on first use.
CriticalSection& SymbolLock() {
    static CriticalSection lock;
    return lock;
}

// Symbol and file names: the ANSI text widened as it is (symbols are ASCII).
void AppendAnsi(WString& text, const char* ansi) {
    while (*ansi) text += static_cast<wchar_t>(static_cast<unsigned char>(*ansi++));
}

void AppendAddressLine(WString& text, DWORD address) {
    text += L"[";
    AppendHex(text, address);
    text += L"]  ";
}

// The modules a trace has named with their version already; a trace names few.
struct NamedModules {
    HMODULE modules[64];
    int count = 0;
    // True the first time a module is asked about.
    bool First(HMODULE module) {
        for (int i = 0; i < count; ++i)
            if (modules[i] == module) return false;
        // Once 64 modules are stored, a further one is not remembered and counts as new at each of
        // its frames, so its version is repeated.
        if (count < 64) modules[count++] = module;
        return true;
    }
};

// The fixed file version from the module's own version resource, as it is mapped: no file is
// read and nothing is allocated while a fault is being reported.
void AppendModuleVersion(WString& text, HMODULE module) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
    const BYTE* block = found ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, found))) : nullptr;
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    // Finds the fixed block by its signature instead of parsing the resource, in steps of 4
    // because the block is DWORD-aligned. The bound keeps the whole structure inside the resource,
    // and a size of 0 ends the loop at once.
    for (DWORD at = 0; block && at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        const VS_FIXEDFILEINFO* info = reinterpret_cast<const VS_FIXEDFILEINFO*>(block + at);
        if (info->dwSignature != 0xFEEF04BD) continue;
        // Each DWORD holds two parts, the high word first: 0x00050001 and 0x0A280000 give
        // "5.1.2600.0".
        const DWORD parts[] = {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                               HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
        text += L" (";
        for (int i = 0; i < 4; ++i) {
            if (i) text += L'.';
            text += DecimalText(parts[i]);
        }
        text += L")";
        return;
    }
}

// "msi.dll+0x000116b2 " for an address inside a loaded module, with the module's version the
// first time the trace names it: a stripped build's frames can be read from that; nothing for
// an address outside every module (false).
bool AppendModuleOffset(WString& text, DWORD address, NamedModules& named) {
    HMODULE module = nullptr;
    // The flags make the second argument an address instead of a name and leave the module's
    // reference count alone, so there is no handle to free.
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(address)), &module) ||
        !module)
        return false;
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut, so its last part could not be relied on as the
    // file name.
    if (length == 0 || length >= MAX_PATH) return false;
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/') name = c + 1;
    text += name;
    text += L"+";
    // The offset stays the same wherever the module is loaded: address 0x100116b2 in a module at
    // 0x10000000 gives 0x116b2.
    AppendHex(text, address - static_cast<DWORD>(reinterpret_cast<UINT_PTR>(module)));
    if (named.First(module)) AppendModuleVersion(text, module);
    return true;
}

void AppendFrame(const SymbolLibrary& library, HANDLE process, DWORD address, WString& text, NamedModules& named) {
    AppendAddressLine(text, address);
    const bool inModule = AppendModuleOffset(text, address, named);
    // SYMBOL_INFO ends in a one-character name array; the union gives the library room behind it
    // for the rest of the name.
    union {
        SYMBOL_INFO info;
        char space[sizeof(SYMBOL_INFO) + kMaxSymbolName];
    } symbol{};
    symbol.info.SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol.info.MaxNameLen = kMaxSymbolName;
    if (library.symbolFromAddress(process, address, nullptr, &symbol.info)) {
        // Ends the name inside the buffer whatever the library wrote, since AppendAnsi runs until
        // it meets a zero.
        symbol.space[sizeof symbol.space - 1] = '\0';
        if (inModule) text += L" ";
        AppendAnsi(text, symbol.info.Name);
        text += L"()";
    } else if (!inModule) {
        text += L"-----";
    }
    IMAGEHLP_LINE line{};
    line.SizeOfStruct = sizeof line;
    DWORD displacement = 0;
    // The line function is optional, unlike the symbol function, which AppendStackTraceWith has
    // already checked.
    if (library.lineFromAddress && library.lineFromAddress(process, address, &displacement, &line) &&
        line.FileName) {
        const char* name = line.FileName;
        for (const char* c = name; *c; ++c)
            if (*c == '\\') name = c + 1;
        text += L" -> ";
        AppendAnsi(text, name);
        text += L":";
        text += DecimalText(line.LineNumber);
    }
    text += L"\r\n";
}

// StackWalk updates the context as it goes, which is why it is taken by value here.
void WalkFrames(const SymbolLibrary& library, HANDLE process, CONTEXT context, int frameLimit, WString& text) {
    STACKFRAME frame{};
    frame.AddrPC.Offset = context.Eip;
    frame.AddrFrame.Offset = context.Ebp;
    frame.AddrStack.Offset = context.Esp;
    frame.AddrPC.Mode = frame.AddrFrame.Mode = frame.AddrStack.Mode = AddrModeFlat;
    NamedModules named;
    for (int walked = 0; walked < frameLimit;) {
        if (!library.stackWalk(IMAGE_FILE_MACHINE_I386, process, ::GetCurrentThread(), &frame, &context, nullptr,
                               library.functionTableAccess, library.getModuleBase, nullptr))
            break;
        AppendFrame(library, process, frame.AddrPC.Offset, text, named);
        // The line follows the last permitted frame without looking further, so a stack of exactly
        // frameLimit frames gets it too. A limit of 0 walks nothing and adds no such line.
        if (++walked == frameLimit) text += kMoreFramesLine;
    }
}

// The executable's folder in the ANSI code page, which the symbol search path takes.
bool ExecutableFolderAnsi(char (&folder)[kSearchPathRoom]) {
    const DWORD length = ::GetModuleFileNameA(nullptr, folder, kSearchPathRoom);
    if (length == 0 || length >= kSearchPathRoom) return false;
    char* end = folder;
    // Cuts at the last backslash: "C:\Package\setup.exe" becomes "C:\Package".
    for (char* c = folder; *c; ++c)
        if (*c == '\\') end = c;
    *end = '\0';
    return true;
}

}  // namespace

// Has to stay a real call with its own frame pointer: inlined or built without one, the slots read
// below would not be the caller's saved EBP and return address.
__attribute__((noinline, optimize("no-omit-frame-pointer"))) void CaptureCallerContext(CONTEXT& context) {
    // This frame: the caller's frame pointer, then the return address, then the caller's stack.
    void* const* frame = static_cast<void* const*>(__builtin_frame_address(0));
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    context.Eip = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(__builtin_return_address(0)));
    context.Ebp = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(frame[0]));
    // Two slots up is where the caller's stack stands after the return: for a frame at 0x0012FF00
    // the return address is at 0x0012FF04 and Esp becomes 0x0012FF08.
    context.Esp = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(frame + 2));
}

const SymbolLibrary& SystemSymbolLibrary() {
    static const SymbolLibrary library = [] {
        // Static, so that the library object outlives this initializer and the pointers taken from
        // it stay usable.
        static const SystemLibrary dbghelp(L"dbghelp.dll");
        SymbolLibrary found;
        found.setOptions = dbghelp.Get<decltype(found.setOptions)>("SymSetOptions");
        found.initialize = dbghelp.Get<decltype(found.initialize)>("SymInitialize");
        found.setSearchPath = dbghelp.Get<decltype(found.setSearchPath)>("SymSetSearchPath");
        found.cleanup = dbghelp.Get<decltype(found.cleanup)>("SymCleanup");
        found.stackWalk = dbghelp.Get<decltype(found.stackWalk)>("StackWalk");
        found.functionTableAccess = dbghelp.Get<decltype(found.functionTableAccess)>("SymFunctionTableAccess");
        found.getModuleBase = dbghelp.Get<decltype(found.getModuleBase)>("SymGetModuleBase");
        found.symbolFromAddress = dbghelp.Get<decltype(found.symbolFromAddress)>("SymFromAddr");
        found.lineFromAddress = dbghelp.Get<decltype(found.lineFromAddress)>("SymGetLineFromAddr");
        return found;
    }();
    return library;
}

void AppendStackTrace(WString& text, const CONTEXT* context, int frameLimit) {
    AppendStackTraceWith(SystemSymbolLibrary(), text, context, frameLimit);
}

void AppendStackTraceWith(const SymbolLibrary& library, WString& text, const CONTEXT* context, int frameLimit) {
    if (!context) return;
    CriticalSectionLock lock(SymbolLock());
    const CONTEXT copy = *context;
    if (library.setOptions) library.setOptions(kSymbolOptions);
    // lineFromAddress is left out of this test because a trace is still useful without line
    // numbers.
    if (!library.symbolFromAddress || !library.initialize || !library.setSearchPath || !library.cleanup ||
        !library.stackWalk || !library.functionTableAccess || !library.getModuleBase)
        return;
    const HANDLE process = ::GetCurrentProcess();
    char folder[kSearchPathRoom];
    // The search path can follow initialize because deferred loading has not read the symbol files
    // yet. The heading is written only once all three steps succeed, so a failed setup leaves the
    // text as it was.
    if (library.initialize(process, nullptr, TRUE) && ExecutableFolderAnsi(folder) &&
        library.setSearchPath(process, folder)) {
        text += kStackTraceHeading;
        WalkFrames(library, process, copy, frameLimit, text);
        // With the executable's base in the log, its absolute frame addresses can be turned into
        // offsets afterwards.
        AppendAddressLine(text, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(::GetModuleHandleW(nullptr))));
        text += L"MODULE_BASE_ADDRESS\r\n";
    }
    // Reached after a failed setup as well, since a session left open for this process would get
    // in the way of the next trace's initialize.
    library.cleanup(process);
}

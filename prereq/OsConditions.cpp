#include "prereq/OsConditions.h"

#include <windows.h>

#include "platform/core/DecimalText.h"
#include "platform/diagnostics/Logger.h"
#include "prereq/RunningOsFacts.h"

namespace {

using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);

NativeMachine QueryNativeMachine() {
    NativeMachine native;
    // Kernel32 is always loaded from the system folder; the function exists from Windows 10 1511 on.
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    FARPROC proc = kernel32 ? ::GetProcAddress(kernel32, "IsWow64Process2") : nullptr;
    if (!proc) return native;
    // The detour through a generic function pointer type avoids a cast warning.
    auto isWow64Process2 = reinterpret_cast<IsWow64Process2Fn>(reinterpret_cast<void (*)()>(proc));
    USHORT processMachine = 0;
    USHORT nativeMachine = 0;
    if (!isWow64Process2(::GetCurrentProcess(), &processMachine, &nativeMachine)) {
        native.answer = NativeMachine::Answer::CallFailed;
        return native;
    }
    native.answer = NativeMachine::Answer::Reported;
    native.machine = nativeMachine;
    return native;
}

}  // namespace

const OsNames& RunningOsNames() {
    // Function-local statics are initialised once, and threads arriving meanwhile wait.
    static const OsNames names = OsNamesFor(RunningOsFacts());
    return names;
}

bool IsOsAllowed(const WString& winNTVersions, const WString& winNT64Versions) {
    const OsNames& names = RunningOsNames();
    return IsOsAllowed(winNTVersions, winNT64Versions, RunningOsFacts().is64BitOs, names);
}

bool IsLanguageAllowed(const WString& languageList) {
    if (languageList.empty()) return true;
    const LANGID langId = ::GetSystemDefaultLangID();
    if (LoggingEnabled) Logger::WriteLine(LanguageLogLine(langId));
    return IsLanguageAllowed(languageList, langId);
}

WString LanguageLogLine(std::uint16_t langId) {
    wchar_t name[128] = {};  // display names are at most 80 characters
    // A language the system cannot name leaves the name empty; the identifier still shows.
    if (!::GetLocaleInfoW(MAKELCID(langId, SORT_DEFAULT), LOCALE_SLANGUAGE, name, ARRAYSIZE(name))) name[0] = L'\0';
    return L"SystemDefault LangID=" + DecimalText(langId) + L"-" + name;
}

NativeMachine RunningNativeMachine() {
    static const NativeMachine native = QueryNativeMachine();
    return native;
}

bool IsArchitectureAllowed(const WString& options) { return IsArchitectureAllowed(options, RunningNativeMachine()); }

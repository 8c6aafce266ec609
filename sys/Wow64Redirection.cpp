/*
 * Finds kernel32's two redirection calls at run time and brackets a scope with them: the value the
 * constructor saves is what the destructor hands back.
 */
#include "sys/Wow64Redirection.h"

#include <windows.h>

namespace {

using DisableFn = BOOL(WINAPI*)(PVOID*);
using RevertFn = BOOL(WINAPI*)(PVOID);

// kernel32 always comes from the system folder; the exports are missing on systems without WOW64.
template <typename Fn>
Fn Kernel32Export(const char* name) {
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(kernel32 ? ::GetProcAddress(kernel32, name) : nullptr));
}

}  // namespace

Wow64RedirectionScope::Wow64RedirectionScope(bool disable) {
    if (!disable) return;
    // Looked up once per process; a null result is kept too, leaving disabled_ false.
    static const DisableFn disableRedirection = Kernel32Export<DisableFn>("Wow64DisableWow64FsRedirection");
    if (disableRedirection) disabled_ = disableRedirection(&oldValue_) != FALSE;
}

Wow64RedirectionScope::~Wow64RedirectionScope() {
    if (!disabled_) return;
    static const RevertFn revertRedirection = Kernel32Export<RevertFn>("Wow64RevertWow64FsRedirection");
    // Redirection is per-thread state, so the scope must end on the thread that created it.
    if (revertRedirection) revertRedirection(oldValue_);
}

#pragma once
#include <windows.h>

#include "platform/core/UniqueHandle.h"

// Restricts the process's DLL search to the system folder. Called first thing at entry:
// a setup executable usually starts from a Downloads folder, where anybody can leave a DLL.
void RestrictDllSearchToSystemFolder();

// A DLL outside the always-from-system-folder set, opened from the system folder only,
// handing out typed function pointers. Null pointers when the DLL or the export is missing.
class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* dllName);

    bool loaded() const { return module_.valid(); }
    HMODULE module() const { return module_.get(); }

    template <typename Fn>
    Fn Get(const char* exportName) const {
        return FromProc<Fn>(module_ ? ::GetProcAddress(module_.get(), exportName) : nullptr);
    }
    template <typename Fn>
    Fn GetByOrdinal(WORD ordinal) const {
        return FromProc<Fn>(module_ ? ::GetProcAddress(module_.get(), MAKEINTRESOURCEA(ordinal)) : nullptr);
    }

private:
    template <typename Fn>
    static Fn FromProc(FARPROC proc) {
        // The detour through a generic function pointer type is the sanctioned way to
        // convert between unrelated function pointer types without a cast warning.
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
    }

    ModuleHandle module_;
};

#pragma once
#include <windows.h>
#include <hstring.h>

// The Windows Runtime functions of combase.dll, opened from the system folder when first needed
// and kept for the rest of the process. combase.dll is missing before Windows 8, so nothing links
// to it; a pointer is null when the DLL or its export is missing.
struct CombaseLibrary {
    using GetActivationFactoryFn = HRESULT(WINAPI*)(HSTRING classId, REFIID iid, void** factory);
    using CreateStringFn = HRESULT(WINAPI*)(LPCWSTR text, UINT32 length, HSTRING* string);
    using DeleteStringFn = HRESULT(WINAPI*)(HSTRING string);
    using GetStringRawBufferFn = PCWSTR(WINAPI*)(HSTRING string, UINT32* length);

    GetActivationFactoryFn getActivationFactory = nullptr;
    CreateStringFn createString = nullptr;
    DeleteStringFn deleteString = nullptr;
    GetStringRawBufferFn getStringRawBuffer = nullptr;
};

// Loads combase.dll on the first call (thread-safe).
const CombaseLibrary& Combase();

#pragma once
#include <windows.h>

// Windows Runtime classes, reached through combase's RoGetActivationFactory. The calling thread
// must be in an apartment. A missing combase.dll gives ERROR_PROC_NOT_FOUND as an HRESULT.

HRESULT GetActivationFactory(const wchar_t* className, REFIID iid, void** factory);
// A default-constructed instance of the class, asked for the interface iid.
HRESULT ActivateInstance(const wchar_t* className, REFIID iid, void** instance);

#pragma once
#include <windows.h>

// Windows Runtime classes, reached through activation factories. The calling thread must be in
// an apartment.

// Where the deployment code gets its activation factories. The product has exactly one source,
// SystemActivation(); the entry points that take no source use it, and only tests hand in
// another, because Wine registers none of the deployment classes.
class RuntimeActivation {
public:
    virtual HRESULT GetFactory(const wchar_t* className, REFIID iid, void** factory) const = 0;

protected:
    ~RuntimeActivation() = default;
};

// combase's RoGetActivationFactory. A missing combase.dll gives ERROR_PROC_NOT_FOUND as an HRESULT.
const RuntimeActivation& SystemActivation();

// A default-constructed instance of the class, asked for the interface iid.
HRESULT ActivateInstance(const RuntimeActivation& activation, const wchar_t* className, REFIID iid,
                         void** instance);

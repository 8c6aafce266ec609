#include "install/WinRtActivation.h"

#include "install/Combase.h"
#include "install/ComPtr.h"
#include "install/DeploymentInterfaces.h"
#include "install/HString.h"

HRESULT GetActivationFactory(const wchar_t* className, REFIID iid, void** factory) {
    *factory = nullptr;
    const CombaseLibrary& combase = Combase();
    // The pointer is null when the function could not be obtained, so it has to be tested before
    // the call.
    if (!combase.getActivationFactory) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    HString classId;
    HRESULT hr = HString::Create(className, classId);
    if (FAILED(hr)) return hr;
    return combase.getActivationFactory(classId.get(), iid, factory);
}

HRESULT ActivateInstance(const wchar_t* className, REFIID iid, void** instance) {
    *instance = nullptr;
    ComPtr<IActivationFactory> factory;
    HRESULT hr = GetActivationFactory(className, deployment::kIidActivationFactory, factory.putVoid());
    if (FAILED(hr)) return hr;
    ComPtr<IInspectable> inspectable;
    hr = factory->ActivateInstance(inspectable.put());
    if (FAILED(hr)) return hr;
    if (!inspectable) return E_POINTER;
    return inspectable->QueryInterface(iid, instance);
}

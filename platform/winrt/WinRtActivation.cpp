/*
 * Creates Windows Runtime objects in two steps: a source supplies the activation factory of a
 * class, and the factory makes an instance that is then asked for the wanted interface. The system
 * source goes through combase.dll, but the instance code sees only the abstract source, so another
 * one can take its place.
 */
#include "platform/winrt/WinRtActivation.h"

#include "platform/core/ComPtr.h"
#include "platform/winrt/Combase.h"
#include "platform/winrt/DeploymentInterfaces.h"
#include "platform/winrt/HString.h"

namespace {

HRESULT GetActivationFactory(const wchar_t* className, REFIID iid, void** factory) {
    *factory = nullptr;
    const CombaseLibrary& combase = Combase();
    if (!combase.getActivationFactory) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    // Owns the class name until the call below has returned.
    HString classId;
    HRESULT hr = HString::Create(className, classId);
    if (FAILED(hr)) return hr;
    return combase.getActivationFactory(classId.get(), iid, factory);
}

class CombaseActivation final : public RuntimeActivation {
public:
    HRESULT GetFactory(const wchar_t* className, REFIID iid, void** factory) const override {
        return GetActivationFactory(className, iid, factory);
    }
};

const CombaseActivation kCombaseActivation;

}  // namespace

const RuntimeActivation& SystemActivation() { return kCombaseActivation; }

HRESULT ActivateInstance(const RuntimeActivation& activation, const wchar_t* className, REFIID iid,
                         void** instance) {
    *instance = nullptr;
    ComPtr<IActivationFactory> factory;
    HRESULT hr = activation.GetFactory(className, deployment::kIidActivationFactory, factory.putVoid());
    if (FAILED(hr)) return hr;
    // A success code with a null pointer becomes a failure here, before the pointer is used.
    if (!factory) return E_POINTER;
    ComPtr<IInspectable> inspectable;
    hr = factory->ActivateInstance(inspectable.put());
    if (FAILED(hr)) return hr;
    if (!inspectable) return E_POINTER;
    // QueryInterface adds a reference for the caller, separate from the one held here.
    return inspectable->QueryInterface(iid, instance);
}

#include "install/InstallPackageFile.h"

#include <atomic>

#include "platform/core/ComPtr.h"
#include "platform/core/UniqueHandle.h"
#include "platform/winrt/HString.h"
#include "platform/winrt/MtaThread.h"
#include "platform/winrt/WinRtActivation.h"
#include "sys/Path.h"

namespace {

// The Completed handler: sets its own event, which the waiting thread watches. It owns the event,
// so a late release by the operation never touches a closed handle. Agile, so the operation may
// call it from any thread without marshalling.
class CompletionSignal final : public deployment::IDeploymentCompletedHandler {
public:
    // Manual reset and initially unset: once Invoke has set the event it stays set, so a
    // completion that arrives before the wait begins is not lost.
    CompletionSignal() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    HANDLE event() const { return event_.get(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == deployment::kIidDeploymentCompletedHandler ||
            iid == deployment::kIidAgileObject) {
            *object = static_cast<deployment::IDeploymentCompletedHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    // Both arguments are ignored, because the waiting thread reads the status from the operation
    // itself after it wakes.
    HRESULT STDMETHODCALLTYPE Invoke(deployment::IDeploymentOperation*, AsyncStatus) override {
        ::SetEvent(event_.get());
        return S_OK;
    }

private:
    // Private, so the object cannot live on the stack or be deleted directly; only Release ends
    // it.
    ~CompletionSignal() = default;

    // Starts at one for the creator's reference. Atomic, because the operation may add and release
    // references on other threads.
    std::atomic<ULONG> references_{1};
    KernelHandle event_;
};

// Borrows both values from InstallPackageFile's stack, which stays in place because RunOnMtaThread
// returns only after the work has ended.
struct InstallCall {
    const RuntimeActivation& activation;
    const WString& path;
};

HRESULT CreateUri(const RuntimeActivation& activation, const WString& text, ComPtr<IInspectable>& uri) {
    ComPtr<deployment::IUriRuntimeClassFactory> factory;
    HRESULT hr = activation.GetFactory(deployment::kUriClass, deployment::kIidUriRuntimeClassFactory,
                                       factory.putVoid());
    if (FAILED(hr)) return hr;
    // A factory call can report success and still hand back null, so the pointer is checked as
    // well as the code.
    if (!factory) return E_POINTER;
    HString uriText;
    if (FAILED(hr = HString::Create(text, uriText))) return hr;
    return factory->CreateUri(uriText.get(), uri.put());
}

HRESULT InstallOnThread(void* context) {
    const InstallCall& call = *static_cast<const InstallCall*>(context);
    ComPtr<deployment::IPackageManager> manager;
    HRESULT hr = ActivateInstance(call.activation, deployment::kPackageManagerClass,
                                  deployment::kIidPackageManager, manager.putVoid());
    if (FAILED(hr)) return hr;
    ComPtr<IInspectable> uri;
    if (FAILED(hr = CreateUri(call.activation, call.path, uri))) return hr;
    ComPtr<deployment::IDeploymentOperation> operation;
    hr = manager->AddPackageAsync(uri.get(), nullptr, deployment::kDeploymentOptionsNone, operation.put());
    if (FAILED(hr)) return hr;
    return AwaitDeployment(operation.get());
}

}  // namespace

HRESULT AwaitDeployment(deployment::IDeploymentOperation* operation) {
    if (!operation) return E_POINTER;
    ComPtr<CompletionSignal> signal(new CompletionSignal());
    if (!signal->event()) return HRESULT_FROM_WIN32(::GetLastError());
    HRESULT hr = operation->put_Completed(signal.get());
    if (FAILED(hr)) return hr;
    ::WaitForSingleObject(signal->event(), INFINITE);

    ComPtr<IInspectable> result;
    if (FAILED(hr = operation->GetResults(result.put()))) return hr;
    ComPtr<IAsyncInfo> info;
    if (FAILED(hr = operation->QueryInterface(deployment::kIidAsyncInfo, info.putVoid()))) return hr;
    AsyncStatus status = Started;
    if (FAILED(hr = info->get_Status(&status))) return hr;
    switch (status) {
    case Completed: return S_OK;
    case Canceled: return E_ABORT;
    // A status other than Completed or Canceled must not end as success: if the error code cannot
    // be read, or reads as S_OK, E_FAIL is returned instead.
    default: {
        HRESULT error = S_OK;
        if (FAILED(info->get_ErrorCode(&error)) || SUCCEEDED(error)) error = E_FAIL;
        return error;
    }
    }
}

bool InstallPackageFile(const WString& packagePath, HRESULT* failure) {
    return InstallPackageFile(SystemActivation(), packagePath, failure);
}

bool InstallPackageFile(const RuntimeActivation& activation, const WString& packagePath, HRESULT* failure) {
    const WString path = ToExtendedPath(packagePath);
    InstallCall call{activation, path};
    const HRESULT hr = RunOnMtaThread(InstallOnThread, &call);
    // Success codes are flattened, so S_FALSE, for example, reaches the caller as S_OK.
    if (failure) *failure = SUCCEEDED(hr) ? S_OK : hr;
    return SUCCEEDED(hr);
}

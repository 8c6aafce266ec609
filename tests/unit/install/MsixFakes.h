#pragma once
// Stand-ins for the objects of the Windows deployment service, which Wine does not have: a list
// of installed packages, a deployment operation with a chosen ending, and the activation that
// hands out the package manager and the Uri factory, each step able to fail. Test-only.
#include <windows.h>
#include <activation.h>
#include <objbase.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/core/ComPtr.h"
#include "platform/winrt/Combase.h"
#include "platform/winrt/DeploymentInterfaces.h"
#include "platform/winrt/HString.h"
#include "platform/winrt/WinRtActivation.h"

namespace fakes {

inline constexpr IID kIidInspectable = {0xaf86e2e0, 0xb12d, 0x4c6a, {0x9c, 0x5a, 0xd7, 0xaa, 0x65, 0x10, 0x1e, 0x90}};

// How many fake objects exist, across all kinds: a call that leaks a reference leaves one behind.
inline std::atomic<int> liveObjects{0};

// Waits for objects that a fake's own thread still holds for a moment after the call returned.
inline int LiveObjectsAfterSettling(int expected) {
    for (int i = 0; i < 100 && liveObjects != expected; ++i) Sleep(20);
    return liveObjects;
}

// Reference counting, and the inspectable methods that nobody here asks.
template <typename... Interfaces>
class Object : public Interfaces... {
public:
    Object() { ++liveObjects; }
    virtual ~Object() { --liveObjects; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = Find(iid);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }
    ULONG references() const { return references_; }

protected:
    virtual void* Find(REFIID iid) {
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        if (iid == IID_IUnknown || iid == kIidInspectable) return static_cast<First*>(this);
        return nullptr;
    }

private:
    std::atomic<ULONG> references_{1};
};

// An out-parameter string owned by the caller afterwards, as the real service gives it.
inline HRESULT GiveString(const WString& text, HSTRING* value) {
    HString string;
    const HRESULT hr = HString::Create(text, string);
    *value = string.release();
    return hr;
}

struct PackageEntry {
    WString name;
    WString publisher;
    std::int32_t architecture;
    deployment::PackageVersion version;
    bool idFails = false;
};

class PackageId final : public Object<deployment::IPackageId> {
public:
    explicit PackageId(const PackageEntry& entry) : entry_(entry) {}
    HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) override { return GiveString(entry_.name, value); }
    HRESULT STDMETHODCALLTYPE get_Version(deployment::PackageVersion* value) override {
        *value = entry_.version;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Architecture(std::int32_t* value) override {
        *value = entry_.architecture;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResourceId(HSTRING* value) override { return GiveString(L"", value); }
    HRESULT STDMETHODCALLTYPE get_Publisher(HSTRING* value) override { return GiveString(entry_.publisher, value); }

private:
    PackageEntry entry_;
};

class Package final : public Object<deployment::IPackage> {
public:
    explicit Package(const PackageEntry& entry) : entry_(entry) {}
    HRESULT STDMETHODCALLTYPE get_Id(deployment::IPackageId** value) override {
        *value = entry_.idFails ? nullptr : new PackageId(entry_);
        return entry_.idFails ? E_ACCESSDENIED : S_OK;
    }

private:
    PackageEntry entry_;
};

// Counts how many packages were handed out, to show where the walk stopped.
class PackageIterator final : public Object<deployment::IPackageIterator> {
public:
    PackageIterator(const std::vector<PackageEntry>& entries, int& handedOut) : entries_(entries), handedOut_(handedOut) {}
    HRESULT STDMETHODCALLTYPE get_Current(deployment::IPackage** value) override {
        if (index_ >= entries_.size()) return static_cast<HRESULT>(0x8000000B);  // E_BOUNDS
        ++handedOut_;
        *value = new Package(entries_[index_]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HasCurrent(boolean* value) override {
        *value = index_ < entries_.size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveNext(boolean* hasCurrent) override {
        if (index_ < entries_.size()) ++index_;
        return get_HasCurrent(hasCurrent);
    }

private:
    std::vector<PackageEntry> entries_;
    size_t index_ = 0;
    int& handedOut_;
};

class PackageIterable final : public Object<deployment::IPackageIterable> {
public:
    explicit PackageIterable(std::vector<PackageEntry> entries) : entries_(std::move(entries)) {}
    HRESULT STDMETHODCALLTYPE First(deployment::IPackageIterator** iterator) override {
        *iterator = new PackageIterator(entries_, handedOut);
        return S_OK;
    }
    int handedOut = 0;

private:
    std::vector<PackageEntry> entries_;
};

// How a fake deployment ends and when it says so.
struct DeploymentScript {
    AsyncStatus status = Completed;
    HRESULT errorCode = S_OK;
    HRESULT putCompletedResult = S_OK;
    HRESULT getResultsResult = S_OK;
    bool completeLater = false;  // from another thread after a pause, instead of inside put_Completed
    std::wstring errorText{};    // the service's own words in the result, which the chainer never shows
};

// The DeploymentResult; nothing in the chainer reads it, so it only has to be released.
class DeploymentResult final : public Object<IInspectable> {
public:
    explicit DeploymentResult(std::wstring errorText) : errorText(std::move(errorText)) {}
    const std::wstring errorText;
};

class DeploymentOperation final : public Object<deployment::IDeploymentOperation, IAsyncInfo> {
public:
    explicit DeploymentOperation(const DeploymentScript& script) : script_(script) {}

    HRESULT STDMETHODCALLTYPE put_Progress(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Progress(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Completed(deployment::IDeploymentCompletedHandler* handler) override {
        if (FAILED(script_.putCompletedResult)) return script_.putCompletedResult;
        // The service keeps the handler as the interface it was registered for.
        deployment::IDeploymentCompletedHandler* typed = nullptr;
        if (FAILED(handler->QueryInterface(deployment::kIidDeploymentCompletedHandler,
                                           reinterpret_cast<void**>(&typed))))
            return E_NOINTERFACE;
        ComPtr<deployment::IDeploymentCompletedHandler> kept(typed);
        if (!script_.completeLater) {
            kept->Invoke(this, script_.status);
            return S_OK;
        }
        // The operation outlives its caller's reference until the handler has run.
        AddRef();
        std::thread([this, handler = std::move(kept)]() mutable {
            Sleep(200);
            ended_ = true;
            handler->Invoke(this, script_.status);
            handler.reset();
            Release();
        }).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Completed(deployment::IDeploymentCompletedHandler**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetResults(IInspectable** result) override {
        *result = nullptr;
        ++getResultsCalls;
        if (script_.completeLater && !ended_) return static_cast<HRESULT>(0x8000000E);  // E_ILLEGAL_METHOD_CALL
        if (SUCCEEDED(script_.getResultsResult)) *result = new DeploymentResult(script_.errorText);
        return script_.getResultsResult;
    }

    HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override {
        *id = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) override {
        *status = script_.status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override {
        *code = script_.errorCode;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

    std::atomic<int> getResultsCalls{0};

protected:
    void* Find(REFIID iid) override {
        if (iid == deployment::kIidAsyncInfo) return static_cast<IAsyncInfo*>(this);
        if (iid == IID_IUnknown || iid == kIidInspectable)
            return static_cast<deployment::IDeploymentOperation*>(this);
        return nullptr;
    }

private:
    DeploymentScript script_;
    std::atomic<bool> ended_{false};
};

// What each step of the fake service does; a failing code makes that step fail.
struct ServiceScript {
    HRESULT managerFactory = S_OK;       // the activation factory of the package manager class
    HRESULT activateManager = S_OK;      // that factory's ActivateInstance
    bool managerIsPackageManager = true;  // false: the instance does not answer IPackageManager
    HRESULT uriFactory = S_OK;           // the activation factory of the Uri class
    HRESULT createUri = S_OK;
    HRESULT addPackage = S_OK;           // AddPackageAsync itself, before any operation exists
    HRESULT findPackages = S_OK;
    DeploymentScript deployment;         // how the started operation ends
    std::vector<PackageEntry> installed;
};

// What the fake service was asked. Written on the chainer's work thread, read by the test after
// that thread ended.
struct ServiceRecord {
    std::vector<std::wstring> factoriesAsked;
    DWORD activationThread = 0;
    APTTYPE activationApartment = APTTYPE_CURRENT;
    std::wstring uriText;
    int addPackageCalls = 0;
    bool dependenciesGiven = false;
    std::uint32_t deploymentOptions = 0xFFFFFFFF;
    int findPackagesCalls = 0;
    bool userSidGiven = false;
};

class Uri final : public Object<IInspectable> {
public:
    explicit Uri(std::wstring text) : text(std::move(text)) {}
    const std::wstring text;
};

class UriFactory final : public Object<deployment::IUriRuntimeClassFactory> {
public:
    explicit UriFactory(HRESULT createUri) : createUri_(createUri) {}
    HRESULT STDMETHODCALLTYPE CreateUri(HSTRING text, IInspectable** uri) override {
        *uri = nullptr;
        if (FAILED(createUri_)) return createUri_;
        UINT32 length = 0;
        const wchar_t* buffer = Combase().getStringRawBuffer(text, &length);
        *uri = new Uri(std::wstring(buffer ? buffer : L"", length));
        return S_OK;
    }

protected:
    void* Find(REFIID iid) override {
        if (iid == deployment::kIidUriRuntimeClassFactory) return static_cast<deployment::IUriRuntimeClassFactory*>(this);
        return Object::Find(iid);
    }

private:
    HRESULT createUri_;
};

class PackageManager final : public Object<deployment::IPackageManager> {
public:
    PackageManager(const ServiceScript& script, ServiceRecord& record) : script_(script), record_(record) {}

    HRESULT STDMETHODCALLTYPE AddPackageAsync(IInspectable* packageUri, IInspectable* dependencyPackageUris,
                                              std::uint32_t deploymentOptions,
                                              deployment::IDeploymentOperation** operation) override {
        *operation = nullptr;
        ++record_.addPackageCalls;
        // Only the fake factory makes Uris, so this one is ours.
        record_.uriText = packageUri ? static_cast<Uri*>(packageUri)->text : L"<null>";
        record_.dependenciesGiven = dependencyPackageUris != nullptr;
        record_.deploymentOptions = deploymentOptions;
        if (FAILED(script_.addPackage)) return script_.addPackage;
        *operation = new DeploymentOperation(script_.deployment);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdatePackageAsync(IInspectable*, IInspectable*, std::uint32_t, void**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemovePackageAsync(HSTRING, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StagePackageAsync(IInspectable*, IInspectable*, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterPackageAsync(IInspectable*, IInspectable*, std::uint32_t, void**) override {
        return E_NOTIMPL;
    }
    // Every user's packages: the chainer must ask for the current user's only.
    HRESULT STDMETHODCALLTYPE FindPackages(deployment::IPackageIterable** packages) override {
        *packages = nullptr;
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE FindPackagesByUserSecurityId(HSTRING userSecurityId,
                                                           deployment::IPackageIterable** packages) override {
        *packages = nullptr;
        ++record_.findPackagesCalls;
        record_.userSidGiven = userSecurityId != nullptr;
        if (FAILED(script_.findPackages)) return script_.findPackages;
        *packages = new PackageIterable(script_.installed);
        return S_OK;
    }

protected:
    void* Find(REFIID iid) override {
        if (iid == deployment::kIidPackageManager) return static_cast<deployment::IPackageManager*>(this);
        return Object::Find(iid);
    }

private:
    const ServiceScript& script_;
    ServiceRecord& record_;
};

// A runtime class instance that is no package manager.
class Stranger final : public Object<IInspectable> {};

class PackageManagerFactory final : public Object<IActivationFactory> {
public:
    PackageManagerFactory(const ServiceScript& script, ServiceRecord& record) : script_(script), record_(record) {}
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** instance) override {
        *instance = nullptr;
        if (FAILED(script_.activateManager)) return script_.activateManager;
        *instance = script_.managerIsPackageManager
                        ? static_cast<IInspectable*>(new PackageManager(script_, record_))
                        : static_cast<IInspectable*>(new Stranger());
        return S_OK;
    }

protected:
    void* Find(REFIID iid) override {
        if (iid == deployment::kIidActivationFactory) return static_cast<IActivationFactory*>(this);
        return Object::Find(iid);
    }

private:
    const ServiceScript& script_;
    ServiceRecord& record_;
};

// The activation a test hands to the deployment code in place of the system's.
class Service final : public RuntimeActivation {
public:
    explicit Service(ServiceScript script = {}) : script(std::move(script)) {}

    HRESULT GetFactory(const wchar_t* className, REFIID iid, void** factory) const override {
        *factory = nullptr;
        record.factoriesAsked.push_back(className);
        record.activationThread = GetCurrentThreadId();
        APTTYPEQUALIFIER qualifier;
        if (FAILED(CoGetApartmentType(&record.activationApartment, &qualifier)))
            record.activationApartment = APTTYPE_CURRENT;
        IUnknown* made = nullptr;
        const std::wstring name = className;
        if (name == deployment::kPackageManagerClass) {
            if (FAILED(script.managerFactory)) return script.managerFactory;
            made = static_cast<IActivationFactory*>(new PackageManagerFactory(script, record));
        } else if (name == deployment::kUriClass) {
            if (FAILED(script.uriFactory)) return script.uriFactory;
            made = static_cast<deployment::IUriRuntimeClassFactory*>(new UriFactory(script.createUri));
        } else {
            return REGDB_E_CLASSNOTREG;
        }
        // As combase does: the factory is handed out as the interface asked for, or not at all.
        const HRESULT hr = made->QueryInterface(iid, factory);
        made->Release();
        return hr;
    }

    ServiceScript script;
    mutable ServiceRecord record;
};

}  // namespace fakes

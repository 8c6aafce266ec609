#pragma once
// Stand-ins for the objects of the Windows deployment service, which Wine does not have: a list
// of installed packages and a deployment operation with a chosen ending. Test-only.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <tuple>
#include <vector>

#include "install/ComPtr.h"
#include "install/DeploymentInterfaces.h"
#include "install/HString.h"

namespace fakes {

inline constexpr IID kIidInspectable = {0xaf86e2e0, 0xb12d, 0x4c6a, {0x9c, 0x5a, 0xd7, 0xaa, 0x65, 0x10, 0x1e, 0x90}};

// Reference counting, and the inspectable methods that nobody here asks.
template <typename... Interfaces>
class Object : public Interfaces... {
public:
    virtual ~Object() = default;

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

}  // namespace fakes

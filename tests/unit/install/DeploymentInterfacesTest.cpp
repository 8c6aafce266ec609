// The hand-written deployment interfaces against the MinGW-w64 SDK's own declarations, where the
// SDK has them. This SDK has no header for Windows.Management.Deployment (PackageManager,
// the deployment operation with progress), Windows.ApplicationModel (Package, PackageId,
// PackageVersion) or Windows.Foundation.Uri, and no IAsyncOperationWithProgress: those IIDs and
// slots cannot be checked here. What it has: IActivationFactory, IAsyncInfo, IInspectable,
// IAgileObject with their IIDs, and the generic IIterator<T>, IIterable<T> and
// IAsyncOperationCompletedHandler<T>, whose slot order is that of every instantiation.
#include <gtest/gtest.h>

#include <windows.h>
#include <activation.h>
#include <asyncinfo.h>
#include <inspectable.h>
#include <objidl.h>
// windows.foundation.h of this SDK does not compile as C++ (it declares an enum typedef before
// the enum); the generic interfaces live in the collections header it would include.
#include <windows.foundation.collections.h>

#include <string>

#include "platform/winrt/DeploymentInterfaces.h"
#include "unit/install/MsixFakes.h"

namespace {

constexpr bool SameGuid(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// The SDK's __uuidof is a constant expression (its __CRT_UUID_DECL), so a wrong byte in a
// hand-written IID fails the build.
static_assert(SameGuid(__uuidof(IActivationFactory), deployment::kIidActivationFactory));
static_assert(SameGuid(__uuidof(IAsyncInfo), deployment::kIidAsyncInfo));
static_assert(SameGuid(__uuidof(IAgileObject), deployment::kIidAgileObject));
static_assert(SameGuid(__uuidof(IInspectable), fakes::kIidInspectable));
// And the comparison itself can fail.
static_assert(!SameGuid(deployment::kIidActivationFactory, deployment::kIidAsyncInfo));

// The SDK's AsyncStatus is the one the product reads; its numbers are the deployment outcome.
static_assert(Started == 0 && Completed == 1 && Canceled == 2 && Error == 3);

// A virtual function's slot is no constant expression in C++, so the order is checked by
// calling: an object of the hand-written interface is called through the SDK's declaration,
// which uses the SDK's slot for each method, exactly as the system calls the object (or the
// object it hands out) through its own. Each method notes its name; a method declared out of
// order answers under another name.
class SlotProbe final : public deployment::IPackageIterator,
                        public deployment::IPackageIterable,
                        public deployment::IDeploymentCompletedHandler {
public:
    std::string called;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return Note("QueryInterface"); }
    ULONG STDMETHODCALLTYPE AddRef() override { return Note("AddRef"); }
    ULONG STDMETHODCALLTYPE Release() override { return Note("Release"); }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return Note("GetIids"); }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return Note("GetRuntimeClassName"); }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return Note("GetTrustLevel"); }

    HRESULT STDMETHODCALLTYPE get_Current(deployment::IPackage**) override { return Note("get_Current"); }
    HRESULT STDMETHODCALLTYPE get_HasCurrent(boolean*) override { return Note("get_HasCurrent"); }
    HRESULT STDMETHODCALLTYPE MoveNext(boolean*) override { return Note("MoveNext"); }
    HRESULT STDMETHODCALLTYPE First(deployment::IPackageIterator**) override { return Note("First"); }
    HRESULT STDMETHODCALLTYPE Invoke(deployment::IDeploymentOperation*, AsyncStatus) override {
        return Note("Invoke");
    }

private:
    HRESULT Note(const char* name) {
        called = name;
        return S_OK;
    }
};

// The SDK's instantiations used for calling; the element type changes no slot.
using SdkIterator = ABI::Windows::Foundation::Collections::IIterator<IInspectable*>;
using SdkIterable = ABI::Windows::Foundation::Collections::IIterable<IInspectable*>;
using SdkCompletedHandler = ABI::Windows::Foundation::IAsyncOperationCompletedHandler<bool>;

template <typename Sdk, typename Ours>
Sdk* AsSdk(Ours* object) {
    // The binary interface is the vtable at the object's start: this is how the system sees it.
    return reinterpret_cast<Sdk*>(object);
}

}  // namespace

TEST(DeploymentInterfaces, EachMethodSitsInTheSdksSlot) {
    SlotProbe probe;
    auto* iterator = AsSdk<SdkIterator>(static_cast<deployment::IPackageIterator*>(&probe));
    auto* iterable = AsSdk<SdkIterable>(static_cast<deployment::IPackageIterable*>(&probe));
    auto* handler = AsSdk<SdkCompletedHandler>(static_cast<deployment::IDeploymentCompletedHandler*>(&probe));
    IInspectable* element = nullptr;
    // The SDK (widl 7) declares these flags as WINBOOL*; the Windows Runtime's Boolean is one byte,
    // as the hand-written interface has it. The zeroed WINBOOL takes either.
    WINBOOL flag = 0;
    SdkIterator* iteratorOut = nullptr;

    const struct {
        const char* expected;
        void (*call)(SdkIterator*, SdkIterable*, SdkCompletedHandler*, IInspectable**, WINBOOL*, SdkIterator**);
    } cases[] = {
        {"GetIids", [](auto* i, auto*, auto*, auto*, auto*, auto*) { i->GetIids(nullptr, nullptr); }},
        {"GetTrustLevel", [](auto* i, auto*, auto*, auto*, auto*, auto*) { i->GetTrustLevel(nullptr); }},
        {"get_Current", [](auto* i, auto*, auto*, auto* e, auto*, auto*) { i->get_Current(e); }},
        {"get_HasCurrent", [](auto* i, auto*, auto*, auto*, auto* f, auto*) { i->get_HasCurrent(f); }},
        {"MoveNext", [](auto* i, auto*, auto*, auto*, auto* f, auto*) { i->MoveNext(f); }},
        {"First", [](auto*, auto* l, auto*, auto*, auto*, auto* o) { l->First(o); }},
        {"GetRuntimeClassName", [](auto*, auto* l, auto*, auto*, auto*, auto*) { l->GetRuntimeClassName(nullptr); }},
        {"Invoke", [](auto*, auto*, auto* h, auto*, auto*, auto*) { h->Invoke(nullptr, Completed); }},
        {"AddRef", [](auto*, auto*, auto* h, auto*, auto*, auto*) { h->AddRef(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        probe.called.clear();
        c.call(iterator, iterable, handler, &element, &flag, &iteratorOut);
        EXPECT_EQ(probe.called, c.expected);
    }
}

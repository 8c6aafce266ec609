#include "prereq/MsixFinder.h"

#include "platform/core/ComPtr.h"
#include "platform/winrt/HString.h"
#include "platform/winrt/MtaThread.h"
#include "platform/winrt/WinRtActivation.h"
#include "config/VersionNumber.h"

namespace {

struct FindCall {
    const RuntimeActivation& activation;
    const PackageQuery& query;
    WString version;
};

HRESULT ReadPackage(deployment::IPackage* package, PackageFacts& facts, deployment::PackageVersion& version) {
    if (!package) return E_POINTER;
    ComPtr<deployment::IPackageId> id;
    HRESULT hr = package->get_Id(id.put());
    if (FAILED(hr)) return hr;
    if (!id) return E_POINTER;
    HString name, publisher;
    if (FAILED(hr = id->get_Name(name.put()))) return hr;
    if (FAILED(hr = id->get_Publisher(publisher.put()))) return hr;
    if (FAILED(hr = id->get_Architecture(&facts.architecture))) return hr;
    if (FAILED(hr = id->get_Version(&version))) return hr;
    facts.name = name.text();
    facts.publisher = publisher.text();
    return S_OK;
}

WString VersionText(const deployment::PackageVersion& packageVersion) {
    VersionNumber version;
    version.parts = {packageVersion.Major, packageVersion.Minor, packageVersion.Build, packageVersion.Revision};
    version.count = 4;
    return FormatVersion(version);
}

HRESULT FindOnThread(void* context) {
    FindCall& call = *static_cast<FindCall*>(context);
    ComPtr<deployment::IPackageManager> manager;
    HRESULT hr = ActivateInstance(call.activation, deployment::kPackageManagerClass,
                                  deployment::kIidPackageManager, manager.putVoid());
    if (FAILED(hr)) return hr;
    ComPtr<deployment::IPackageIterable> packages;
    // The empty security identifier names the current user.
    if (FAILED(hr = manager->FindPackagesByUserSecurityId(nullptr, packages.put()))) return hr;
    return MsixFinder::FindInPackages(packages.get(), call.query, call.version);
}

}  // namespace

WString MsixFinder::Find(const WString& name, const WString& publisher, const WString& architecture) {
    WString version;
    // Whatever failed on the thread, the answer is "not found".
    if (FAILED(MsixFinder(SystemActivation()).FindVersion({name, publisher, architecture}, version)))
        return WString();
    return version;
}

HRESULT MsixFinder::FindVersion(const PackageQuery& query, WString& version) const {
    FindCall call{activation_, query, WString()};
    const HRESULT hr = RunOnMtaThread(FindOnThread, &call);
    version = SUCCEEDED(hr) ? call.version : WString();
    return hr;
}

HRESULT MsixFinder::FindInPackages(deployment::IPackageIterable* packages, const PackageQuery& query,
                                   WString& version) {
    version.clear();
    if (!packages) return E_POINTER;
    ComPtr<deployment::IPackageIterator> iterator;
    HRESULT hr = packages->First(iterator.put());
    if (FAILED(hr)) return hr;
    if (!iterator) return E_POINTER;
    boolean hasCurrent = FALSE;
    for (hr = iterator->get_HasCurrent(&hasCurrent); SUCCEEDED(hr) && hasCurrent;
         hr = iterator->MoveNext(&hasCurrent)) {
        ComPtr<deployment::IPackage> package;
        if (FAILED(hr = iterator->get_Current(package.put()))) return hr;
        PackageFacts facts;
        deployment::PackageVersion packageVersion{};
        if (FAILED(hr = ReadPackage(package.get(), facts, packageVersion))) return hr;
        if (PackageMatches(query, facts)) {
            version = VersionText(packageVersion);
            return S_OK;
        }
    }
    return hr;
}

#pragma once
#include <windows.h>
#include <activation.h>
#include <asyncinfo.h>
#include <hstring.h>
#include <inspectable.h>

#include <cstdint>

// The Windows Runtime interfaces of package deployment that this program calls, declared by hand
// because the MinGW headers lack them. Only the vtable order matters to the binary interface:
// every slot up to the last one called is declared, in the system's order; slots after it are
// left out. Parameters whose types are never used here are plain pointers.
namespace deployment {

// Windows.ApplicationModel.PackageVersion
struct PackageVersion {
    std::uint16_t Major;
    std::uint16_t Minor;
    std::uint16_t Build;
    std::uint16_t Revision;
};

// Windows.System.ProcessorArchitecture values that have a name here.
enum ProcessorArchitecture : std::int32_t {
    ArchitectureX86 = 0,
    ArchitectureArm = 5,
    ArchitectureX64 = 9,
    ArchitectureNeutral = 11,
    ArchitectureArm64 = 12,
};

// Windows.ApplicationModel.IPackageId
struct IPackageId : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Version(PackageVersion* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Architecture(std::int32_t* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResourceId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Publisher(HSTRING* value) = 0;
};

// Windows.ApplicationModel.IPackage
struct IPackage : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(IPackageId** value) = 0;
};

// Windows.Foundation.Collections.IIterator<Windows.ApplicationModel.Package>
struct IPackageIterator : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Current(IPackage** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasCurrent(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveNext(boolean* hasCurrent) = 0;
};

// Windows.Foundation.Collections.IIterable<Windows.ApplicationModel.Package>
struct IPackageIterable : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE First(IPackageIterator** iterator) = 0;
};

struct IDeploymentOperation;

// Windows.Foundation.AsyncOperationWithProgressCompletedHandler<DeploymentResult, DeploymentProgress>
struct IDeploymentCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IDeploymentOperation* operation, AsyncStatus status) = 0;
};

// Windows.Foundation.IAsyncOperationWithProgress<DeploymentResult, DeploymentProgress>
struct IDeploymentOperation : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Progress(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Progress(IUnknown** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IDeploymentCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IDeploymentCompletedHandler** handler) = 0;
    // The DeploymentResult, which nothing here reads.
    virtual HRESULT STDMETHODCALLTYPE GetResults(IInspectable** result) = 0;
};

// Windows.Management.Deployment.DeploymentOptions
inline constexpr std::uint32_t kDeploymentOptionsNone = 0;

// Windows.Management.Deployment.IPackageManager
struct IPackageManager : IInspectable {
    // packageUri is a Windows.Foundation.Uri; dependencyPackageUris an IIterable<Uri> or null.
    virtual HRESULT STDMETHODCALLTYPE AddPackageAsync(IInspectable* packageUri, IInspectable* dependencyPackageUris,
                                                      std::uint32_t deploymentOptions,
                                                      IDeploymentOperation** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdatePackageAsync(IInspectable*, IInspectable*, std::uint32_t, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemovePackageAsync(HSTRING, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE StagePackageAsync(IInspectable*, IInspectable*, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterPackageAsync(IInspectable*, IInspectable*, std::uint32_t, void**) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindPackages(IPackageIterable** packages) = 0;
    // The "for user" overload: the empty string names the current user.
    virtual HRESULT STDMETHODCALLTYPE FindPackagesByUserSecurityId(HSTRING userSecurityId,
                                                                   IPackageIterable** packages) = 0;
};

// Windows.Foundation.IUriRuntimeClassFactory
struct IUriRuntimeClassFactory : IInspectable {
    // uri is a Windows.Foundation.Uri, passed on as it is.
    virtual HRESULT STDMETHODCALLTYPE CreateUri(HSTRING text, IInspectable** uri) = 0;
};

inline constexpr wchar_t kPackageManagerClass[] = L"Windows.Management.Deployment.PackageManager";
inline constexpr wchar_t kUriClass[] = L"Windows.Foundation.Uri";

inline constexpr IID kIidPackageManager = {
    0x9a7d4b65, 0x5e8f, 0x4fc7, {0xa2, 0xe5, 0x7f, 0x69, 0x25, 0xcb, 0x8b, 0x53}};
inline constexpr IID kIidUriRuntimeClassFactory = {
    0x44a9796f, 0x723e, 0x4fdf, {0xa2, 0x18, 0x03, 0x3e, 0x75, 0xb0, 0xc0, 0x84}};
inline constexpr IID kIidDeploymentCompletedHandler = {
    0x6e1c7129, 0x61e0, 0x5d88, {0x9f, 0xd4, 0xf3, 0xce, 0x65, 0xa0, 0x57, 0x19}};
inline constexpr IID kIidActivationFactory = {
    0x00000035, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kIidAsyncInfo = {
    0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kIidAgileObject = {
    0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

}  // namespace deployment

#pragma once
#include <windows.h>

#include "platform/core/WString.h"
#include "platform/winrt/DeploymentInterfaces.h"
#include "platform/winrt/PackageQuery.h"
#include "platform/winrt/WinRtActivation.h"

// Finds the version of an installed MSIX or AppX package of the current user.
class MsixFinder {
public:
    // The version of the first installed package that matches (PackageMatches), printed with
    // FormatVersion; empty when none matches. Asks the system's deployment service; a failure
    // (apartment, activation, enumeration) also gives the empty text.
    static WString Find(const WString& name, const WString& publisher, const WString& architecture);

    explicit MsixFinder(const RuntimeActivation& activation) : activation_(activation) {}

    // Find through this finder's activation: runs on a thread of its own in the multithreaded
    // apartment and the caller waits for it. version is empty unless a package matched; a
    // failure on that thread stays there and comes back as its HRESULT.
    HRESULT FindVersion(const PackageQuery& query, WString& version) const;

    // The enumeration on its own: walks the packages in the order given and stops at the first
    // match. version stays empty when none matches; a failing call ends the walk with its code.
    static HRESULT FindInPackages(deployment::IPackageIterable* packages, const PackageQuery& query,
                                  WString& version);

private:
    const RuntimeActivation& activation_;
};

#pragma once
#include <windows.h>

#include "platform/core/WString.h"
#include "platform/winrt/DeploymentInterfaces.h"
#include "platform/winrt/WinRtActivation.h"

// Installs an MSIX or AppX package file (.msix, .msixbundle, .appx) for the current user through
// the Windows deployment service. True only when the deployment completed. The work runs on a
// thread of its own in the multithreaded apartment and the caller waits for it without a
// time-out. Every failure (apartment, activation, a path that makes no address, the deployment
// itself, a cancelled operation) gives false; failure, when given, receives its HRESULT.
bool InstallPackageFile(const WString& packagePath, HRESULT* failure = nullptr);
// The same through the given activation; the one above passes SystemActivation().
bool InstallPackageFile(const RuntimeActivation& activation, const WString& packagePath,
                        HRESULT* failure = nullptr);

// Waits for a started deployment to end, then asks for its results and its status: S_OK only
// when the status is Completed; otherwise the failure of GetResults, the operation's error code,
// or E_ABORT for a cancelled operation.
HRESULT AwaitDeployment(deployment::IDeploymentOperation* operation);

#pragma once
#include "config/SearchOutcome.h"
#include "platform/core/WString.h"
#include "sys/WindowsVersion.h"

// The searches that ask the system's installation services. A product, component or package that
// is not installed, or a malformed code, is not an error: the outcome stays empty (found false).
// Nothing here is logged. The verdict is left to the caller (AnyInRange or found).

// The "VersionString" of an installed Windows Installer product into candidates (it may be empty).
void SearchInstalledProductVersion(const WString& productCode, SearchOutcome& outcome);
// The versions of every installed product of the upgrade code, in enumeration order.
void SearchUpgradeCodeVersions(const WString& upgradeCode, SearchOutcome& outcome);
// found when the component is installed locally or to run from source; advertised is not installed.
void SearchComponentInstalled(const WString& componentCode, SearchOutcome& outcome);

// "name?architecture?publisher", cut like a tokenizer on "?": leading delimiters and runs of them
// are skipped, so no part is empty before trimming and a missing part shifts the next one forward.
struct PackageSearchParts {
    WString name;
    WString architecture;
    WString publisher;
};
PackageSearchParts SplitPackageSearchString(const WString& searchString);

// The version of the first installed MSIX or AppX package that matches, into candidates.
// Collects nothing before Windows 10, where the deployment service is missing; the running
// system's release unless a caller describes another one.
void SearchPackageVersion(const WString& searchString, SearchOutcome& outcome,
                          bool isWindows10OrLater = IsWindows10OrLater());

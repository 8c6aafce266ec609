#pragma once
#include "app/CleanupSettings.h"

// The last step of the clean-up: copies the package's clean-up script to a fresh temporary
// ".ps1" file and starts it hidden through the system folder's PowerShell with the script-run
// paths, without waiting. Does nothing when there are no paths, no PowerShell in the system
// folder, or no script to copy; every failure is ignored.
void RunCleanupScript(const CleanupSettings& settings);

// "<system folder>\WindowsPowerShell\v1.0\powershell.exe" when that file exists, else empty.
WString SystemPowerShellPath();

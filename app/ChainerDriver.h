#pragma once

class ChainerConfig;
class PackageExtractor;
class StatusWindow;

// Decides the run's outcome: evaluates the prerequisites, installs what is missing and
// answers the process exit code (0, 1 or -1). The interboot key survives only a pending reboot.
// The status window shows the search outside silent mode and is closed before the installation.
int RunChainerDriver(ChainerConfig& config, PackageExtractor& extractor, StatusWindow& statusWindow);

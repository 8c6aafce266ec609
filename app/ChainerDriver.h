#pragma once

class ChainerConfig;
class PackageExtractor;

// Decides the run's outcome: evaluates the prerequisites, installs what is missing and
// answers the process exit code (0, 1 or -1). The interboot key survives only a pending reboot.
int RunChainerDriver(ChainerConfig& config, PackageExtractor& extractor);

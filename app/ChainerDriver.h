#pragma once

class ChainerConfig;
class PackageExtractor;
class RunResultFile;
class StatusWindow;

// Decides the run's outcome: evaluates the prerequisites, installs what is missing and
// answers the process exit code (0, 1 or -1). Unless a reboot is pending, the run removes the
// interboot values it recorded (or inherited from its run before the restart), never those of
// other runs.
// The status window shows the search outside silent mode and is closed before the installation.
// resultFile, when the run writes one, is told what the run found and did (it is not written here).
int RunChainerDriver(ChainerConfig& config, PackageExtractor& extractor, StatusWindow& statusWindow,
                     RunResultFile* resultFile = nullptr);

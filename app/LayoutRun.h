#pragma once

class ChainerConfig;
class PackageExtractor;
class StatusWindow;

// "/layout": fetches every download prerequisite into the download folder (whatever the
// detection would say), checks each as a normal run would, logs one line per file and
// installs nothing. 0 when every file is there and checked, else 1. Basic UI shows the
// progress dialog; silent shows nothing.
int RunLayout(ChainerConfig& config, PackageExtractor& extractor, StatusWindow& statusWindow);

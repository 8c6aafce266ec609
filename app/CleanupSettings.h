#pragma once
#include <vector>

#include "config/IniDocument.h"
#include "platform/core/WString.h"

// What the end of the run removes, loaded from "PREREQ_CHAINER". All empty without that
// section: then nothing at all is removed, not even the configuration file.
struct CleanupSettings {
    std::vector<WString> filesToDelete;  // the listed ones, then the configuration file
    WString configurationFile;
    std::vector<WString> scriptRunPaths;  // no two equal without regard to case
    WString cleanupScript;
    bool elevateScript = false;  // the script is started with the verb "open"
    int retryCount = 10;
    WString cleanupRoot;
};

// iniPath and modulePath: the configuration file and the running executable. Listed files
// are taken when they exist now and lie below the clean-up root (any, with an empty root).
CleanupSettings LoadCleanupSettings(const IniDocument& document, const WString& iniPath, const WString& modulePath);

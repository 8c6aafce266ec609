#pragma once
#include <cstdint>

#include "config/ReturnCodes.h"
#include "platform/core/WString.h"

// One installer of the launch list, with the result of its last launch.
struct LaunchItem {
    WString setupPath;    // full path of the installer file
    WString commandLine;  // for the current UI mode, passed on as stored
    WString prerequisiteName;
    std::int32_t rebootMode = 0;   // 0 never, 1 after success, 2 after success when now found
    std::uint32_t returnCode = 0;  // exit code, or the Windows error of a failed start
    WString retValPropName;        // name under which the interboot store keeps returnCode
    std::int32_t prerequisiteIndex = 0;
    // A download (or a file a "file://" address names): run only once checked, and held by the
    // download manager until its launch is over.
    bool isDownload = false;
    ReturnCodeRules returnCodes;      // the prerequisite's meanings of return codes
    std::int32_t timeoutSeconds = 0;  // 0 or less: the installer may run for ever
    // What the last launch's returnCode meant; a failed start or an ended installer is a failure.
    ReturnCodeMeaning outcome = ReturnCodeMeaning::Success;
};

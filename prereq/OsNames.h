#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// The facts about a Windows system that its names depend on. Filled from the running
// machine in production; any Windows release can be described here for a test.
struct OsFacts {
    std::uint32_t majorVersion = 0;  // 11 for Windows 11
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t servicePack = 0;
    bool isServer = false;  // any product type but a workstation
    bool is64BitOs = false;
};

// The two names by which the exclusion lists know a system: a detailed one (release,
// build or service-pack level) and a family one. "OsNotIdentified" for unknown versions.
WString OsVersionName(const OsFacts& facts);
WString OsFamilyName(const OsFacts& facts);

struct OsNames {
    WString versionName;
    WString familyName;
};

OsNames OsNamesFor(const OsFacts& facts);

#include "sys/FileVersion.h"

#include "sys/VersionResource.h"

uint32_t ReadFileVersion(const WString& path, uint32_t& versionMs, uint32_t& versionLs) {
    versionMs = 0;
    versionLs = 0;
    VersionResource resource;
    if (uint32_t error = resource.Load(path)) return error;
    if (const VS_FIXEDFILEINFO* fixed = resource.FixedInfo()) {
        versionMs = fixed->dwFileVersionMS;
        versionLs = fixed->dwFileVersionLS;
    }
    return 0;
}

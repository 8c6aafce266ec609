#include "download/MinimumFileVersion.h"

#include <cstdint>

#include "sys/FileVersion.h"

bool HasMinimumFileVersion(const WString& path, const VersionNumber& minimum, VersionNumber& actual) {
    std::uint32_t versionMs = 0;
    std::uint32_t versionLs = 0;
    if (ReadFileVersion(path, versionMs, versionLs) != 0) versionMs = versionLs = 0;
    actual = VersionNumber{};
    actual.parts = {static_cast<std::int32_t>(versionMs >> 16), static_cast<std::int32_t>(versionMs & 0xFFFF),
                    static_cast<std::int32_t>(versionLs >> 16), static_cast<std::int32_t>(versionLs & 0xFFFF)};
    actual.count = 4;
    return CompareVersions(actual, minimum) >= 0;
}

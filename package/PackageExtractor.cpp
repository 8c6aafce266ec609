#include "package/PackageExtractor.h"

#include "sys/ModulePath.h"
#include "sys/Path.h"

int PackageExtractor::Open(const WString& packagePath) {
    if (!packagePath.empty()) {
        packagePath_ = packagePath;
    } else {
        packagePath_ = ModulePath();
        if (packagePath_.empty()) return 4;
    }
    packageFolder_ = FolderOf(packagePath_);
    EnsureTrailingBackslash(packageFolder_);
    return 0;
}

PackageExtractor::Location PackageExtractor::LocateFile(const WString& name) const {
    Location location;
    if (IsAbsolutePath(name)) {
        location.path = name;
        return location;
    }
    WString folder = baseFolder_.empty() ? FolderOf(packagePath_) : baseFolder_;
    EnsureTrailingBackslash(folder);
    location.path = folder + name;
    return location;
}

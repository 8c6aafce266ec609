#pragma once
#include "platform/core/WString.h"

// Answers where an installer that comes with the package lies. The package's files are
// already on disk beside the chainer, so names resolve against a folder and nothing is
// ever extracted, written or deleted.
class PackageExtractor {
public:
    struct Location {
        WString path;
        int fileIndex = -1;  // -1: nothing has to be extracted
    };

    // Empty: the chainer's own executable is the package. 0, or 4 when that path is unknown.
    int Open(const WString& packagePath);
    void SetBaseFolder(const WString& folder) { baseFolder_ = folder; }
    void SetFilesPresent(bool present) { filesPresent_ = present; }

    Location LocateFile(const WString& name) const;

    const WString& packagePath() const { return packagePath_; }
    const WString& packageFolder() const { return packageFolder_; }
    const WString& baseFolder() const { return baseFolder_; }
    bool filesPresent() const { return filesPresent_; }

private:
    WString packagePath_;
    WString packageFolder_;
    WString baseFolder_;
    bool filesPresent_ = false;
};

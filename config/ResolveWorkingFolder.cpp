#include "config/ResolveWorkingFolder.h"

#include "sys/Path.h"

WString ResolveWorkingFolder(const WString& configured, const WString& defaultProdCode, const WString& tempFolder,
                             TextExpansion expand) {
    WString folder = NormalizePath(expand(configured));
    // A text that normalises to nothing (".", blanks, an empty expansion) would leave the
    // downloads without a folder; it gets the default like an empty one.
    if (!folder.empty()) {
        EnsureTrailingBackslash(folder);
        return folder;
    }
    folder = tempFolder;
    EnsureTrailingBackslash(folder);
    folder += defaultProdCode;
    EnsureTrailingBackslash(folder);
    return folder;
}

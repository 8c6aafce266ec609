#pragma once
#include <vector>

#include "platform/core/WString.h"

// The path decisions of the end-of-run clean-up, as text work only: what may be deleted, and
// which paths the package's clean-up script is asked to remove.

// The items of a "CleanupFiles" value, separated by U+0001; empty items are dropped.
std::vector<WString> SplitCleanupFiles(const WString& list);

// Windows file names compare without regard to case. Only the letters of ASCII and Latin-1
// are folded: the paths compared here are a handful, and a pair this misses is merely listed
// twice.
bool SamePathText(const WString& a, const WString& b);

// Appends path unless it is empty or already listed (compared without regard to case).
void AddScriptRunPath(std::vector<WString>& paths, const WString& path);

// path lies strictly below folder: folder (one trailing "\" ignored) is a case-sensitive
// prefix of path that ends where a "\" follows. An empty folder holds nothing.
bool IsInsideFolder(const WString& path, const WString& folder);

// A component made only of dots and blanks ("." and ".." among them): Windows would resolve
// it, so the text of such a path says nothing about where it leads. "/" separates too.
bool HasRelativeComponent(const WString& path);

// "C:" or "\\server\share": the top of a volume, which is never a package's folder to remove.
bool IsVolumeRoot(const WString& folder);

// The folders the package owns: the clean-up root when the executable lies in it (the package
// was unpacked there), otherwise the executable's own folder. Nothing outside is ever deleted,
// whatever the configuration names.
WString PackageFolderFor(const WString& cleanupRoot, const WString& moduleFolder);

// A path that lies in the package's folders and is not reached through a relative component.
bool IsInPackageFolders(const WString& path, const WString& packageFolder);

// A listed file is deleted only when it lies in the package's folders and, with a root set,
// below the clean-up root.
bool MayDeleteListedFile(const WString& path, const WString& cleanupRoot, const WString& packageFolder);

// The executable's folder and its parents, nearest first, up to the clean-up root (not
// included) or, with an empty root, up to the volume's top (not included). Empty when the
// executable does not lie below a root that is set.
std::vector<WString> FoldersUpToRoot(const WString& modulePath, const WString& cleanupRoot);

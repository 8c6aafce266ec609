#pragma once
#include <vector>

#include "platform/core/WString.h"

// The path decisions of the end-of-run clean-up, as text work only: what may be deleted, and
// which paths the package's clean-up script is asked to remove. Every prefix test compares
// canonical texts (CanonicalPathText), so that one folder written two ways is one folder.

// The items of a "CleanupFiles" value, separated by U+0001; empty items are dropped.
std::vector<WString> SplitCleanupFiles(const WString& list);

// Windows file names compare without regard to case. Only the letters of ASCII and Latin-1
// are folded: the paths compared here are a handful, and a pair this misses is merely listed
// twice.
bool SamePathText(const WString& a, const WString& b);

// Appends path unless it is empty or already listed (compared without regard to case).
void AddScriptRunPath(std::vector<WString>& paths, const WString& path);

// The path as Windows resolves its separators: without the "\\?\" or "\\?\UNC\" prefix (the
// latter becomes "\\"), "/" read as "\", every run of "\" one "\" except the leading pair of a
// UNC path, and no trailing "\". "C:\" becomes "C:".
WString CanonicalPathText(const WString& path);

// A component made only of dots and blanks ("." and ".." among them): Windows would resolve
// it, so the text of such a path says nothing about where it leads. "/" separates too.
bool HasRelativeComponent(const WString& path);

// path lies strictly below folder: the canonical folder is a case-sensitive prefix of the
// canonical path that ends where a "\" follows. An empty folder holds nothing, and neither
// side may have a relative component.
bool IsInsideFolderMatchingCase(const WString& path, const WString& folder);

// "C:" or "\\server\share" (in any spelling): the top of a volume.
bool IsVolumeRoot(const WString& folder);

// A listed file is deleted when it lies below the clean-up root; an empty root takes every
// listed file. The package's configuration names both, so both are its author's decision.
bool MayDeleteListedFile(const WString& path, const WString& cleanupRoot);

// The canonical root up to which emptied folders are removed; empty (no folder is removed)
// for an empty root, one with a relative component, or the top of a volume.
WString FolderRemovalStop(const WString& cleanupRoot);

// The folders from the root's child down to the file's folder (canonical, root side first):
// the components a file below the root is reached through. Empty when the file does not lie
// below a root that is set.
std::vector<WString> FoldersBelowRoot(const WString& path, const WString& cleanupRoot);

// The executable's folder and its parents, nearest first, up to the clean-up root (not
// included) or, with an empty root, up to the volume's top (not included). Empty when the
// executable does not lie below a root that is set.
std::vector<WString> FoldersUpToRoot(const WString& modulePath, const WString& cleanupRoot);

#pragma once
#include <string_view>
#include <vector>

#include "platform/core/WString.h"

// Path text helpers. Everything but RemoveFolderLong (in its own file) is pure text work.

// "\\?\" / "\\?\UNC\" in front of a path of 248 characters or more (folder creation's limit).
WString ToExtendedPath(const WString& path);
WString FromExtendedPath(const WString& path);
// Runs of backslashes made one, except the two that open a UNC path.
WString CollapseRepeatedBackslashes(const WString& text);
bool HasExtendedPrefix(const WString& path);
// The second character is a colon: "C:\x", also the drive-relative "C:x".
bool IsDrivePath(const WString& path);
// A drive path or one that starts with two backslashes; anything else is taken as relative.
bool IsAbsolutePath(const WString& path);
bool IsUncPath(const WString& path);
void EnsureTrailingBackslash(WString& text);
// Text before the last "\" or "/" (without it); empty when there is none.
WString FolderOf(const WString& path);
// Text after the last "\" or "/"; the whole text when there is none.
WString FileNameOf(const WString& path);
// The file name ends in "." and exactly this extension (given in lower case), ignoring case.
bool HasExtension(const WString& path, std::wstring_view lowerCaseExtension);
// The path without the last "." of its file name and what follows; the whole path when the
// name has none. Only "\" ends a folder here.
WString WithoutExtension(const WString& path);
// For paths taken from "file://" addresses.
void ReplaceSlashesWithBackslashes(WString& text);
// The first component is the root: "C:" or "\\server", with any extended prefix kept on it.
std::vector<WString> SplitPathComponents(const WString& path);
// Rebuilt from the components without trailing blanks and dots; "." and ".." vanish, and a
// component after a bracketed folder property ("[ProgramFilesFolder]") is glued to it.
WString NormalizePath(const WString& path);
// RemoveDirectoryW, with the "\\?\" prefix for paths of 260 characters or more.
bool RemoveFolderLong(const WString& folder);

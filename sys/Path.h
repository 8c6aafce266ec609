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
// "\\?\C:\..." or "\\?\UNC\...": the extended forms of a drive or a network path. Other
// extended paths ("\\?\Volume{...}\", "\\?\GLOBALROOT\", Wine's "\\?\unix\") name places that
// no drive letter or share reaches.
bool IsExtendedDriveOrUncPath(const WString& path);
// A drive letter, ":" and a separator, or two leading backslashes. "C:file.txt" is not one:
// Windows resolves it against the drive's current folder, which is a relative path.
bool IsFullPath(const WString& path);
// The rule by which a configured file name is taken as written rather than looked up in a
// folder: two leading backslashes, or ":" as the second character (drive-relative names too).
bool NamesDriveOrNetwork(const WString& name);
// The second character is a colon: "C:\\x", also the drive-relative "C:x".
bool IsDrivePath(const WString& path);
bool IsUncPath(const WString& path);
void EnsureTrailingBackslash(WString& text);
// The last component names a device of Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$,
// CONOUT$), which any extension or trailing blanks and dots leave a device.
bool NamesDevice(const WString& path);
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

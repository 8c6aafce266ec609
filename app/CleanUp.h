#pragma once
#include "app/CleanupSettings.h"

// The first step of the teardown: deletes the files to delete (read-only ones too) by the path
// the existence check found. Left alone, with a log line: an extended path that is no drive or
// network path, an item that is a folder or itself a link, and a listed file reached through a
// junction or symbolic link anywhere on its path (the configuration file goes all the same).
// Removes the folders a deletion leaves empty up to the root (none without a root, with a
// volume's top as the root, or behind a link); then drops from the script-run paths every
// folder that still holds more than one entry. Failures are ignored.
void CleanUp(CleanupSettings& settings);

// The names listed in a folder, without "." and ".."; 0 when nothing can be listed (a file,
// a missing path).
size_t CountEntries(const WString& path);

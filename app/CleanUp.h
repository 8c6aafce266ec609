#pragma once
#include "app/CleanupSettings.h"

// The first step of the teardown: deletes the files to delete (read-only ones too), except a
// file reached through a junction or symbolic link below the clean-up root; removes the folders
// they leave empty up to the root (none without a root, or with a volume's top as the root);
// then drops from the script-run paths every folder that still holds more than one entry.
// Failures are ignored.
void CleanUp(CleanupSettings& settings);

// The names listed in a folder, without "." and ".."; 0 when nothing can be listed (a file,
// a missing path).
size_t CountEntries(const WString& path);

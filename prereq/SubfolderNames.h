#pragma once
#include <vector>

#include "platform/core/WString.h"

enum class FolderLinks { Listed, Skipped };

// Names of the sub-folders of folder (which ends with "\"), without "." and "..", in the
// order the file system lists them; empty when the folder cannot be listed. Skipped leaves out
// reparse points (junctions, symbolic links), which a walk down the tree must not follow: one
// that leads above itself would make the walk go round without end.
std::vector<WString> SubfolderNames(const WString& folder, FolderLinks links = FolderLinks::Listed);

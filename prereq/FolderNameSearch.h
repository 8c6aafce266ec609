#pragma once
#include "config/PrereqSearch.h"
#include "config/SearchOutcome.h"
#include "prereq/VersionRange.h"

// The FolderNameVersions search: the names of the sub-folders of the folder SearchString
// names (folder properties, variables and registry values expanded) that read as versions
// within range, unchanged and in listing order, into candidates. use64BitView sees the native
// file system. A folder that cannot be listed collects nothing.
void SearchFolderNameVersions(const PrereqSearch& search, const VersionRange& range, bool use64BitView,
                              SearchOutcome& outcome);

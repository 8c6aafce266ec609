#pragma once
#include "config/FolderProperty.h"

// This machine's folder look-ups. The executable's folder and the shell version are looked up
// once per process; shfolder.dll is loaded the first time it is needed and kept.
const FolderLookups& MachineFolderLookups();

#pragma once
#include "platform/core/WString.h"
#include "config/VersionNumber.h"

// Whether the file's own version (the fixed part of its version resource) is at least minimum;
// a file without one counts as 0.0.0.0. actual receives the version read.
bool HasMinimumFileVersion(const WString& path, const VersionNumber& minimum, VersionNumber& actual);

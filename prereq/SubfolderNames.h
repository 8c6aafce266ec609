#pragma once
#include <vector>

#include "platform/core/WString.h"

// Names of the sub-folders of folder (which ends with "\"), without "." and "..", in the
// order the file system lists them; empty when the folder cannot be listed.
std::vector<WString> SubfolderNames(const WString& folder);

#pragma once
#include "config/ExpandConfigText.h"
#include "platform/core/WString.h"

// The rule behind the resolved download and extraction folders, without the once-per-process
// caching: a configured folder expanded, normalised and given a final "\", or else the
// temporary folder followed by the default product code and "\".
WString ResolveWorkingFolder(const WString& configured, const WString& defaultProdCode, const WString& tempFolder,
                             TextExpansion expand);

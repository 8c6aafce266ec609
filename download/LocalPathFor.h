#pragma once
#include "download/DownloadLocation.h"

class ChainerConfig;

// LocalPathFor in the download folder that the configuration resolves.
WString LocalPathFor(ChainerConfig& config, const WString& url, const WString& folder);

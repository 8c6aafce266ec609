#pragma once
#include <cstdint>

#include "platform/core/WString.h"

class ChainerConfig;

// True for a "file://" URL (used in place) and for a file already at LocalPathFor with the
// expected size (any size when expectedSize is 0).
bool IsAlreadyDownloaded(const WString& downloadFolder, const WString& url, std::int64_t expectedSize,
                         const WString& folder);
bool IsAlreadyDownloaded(ChainerConfig& config, const WString& url, std::int64_t expectedSize, const WString& folder);

#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// The fixed file version of a file's version resource as its two 32-bit halves (most and
// least significant). 0 on success, also when the resource has no fixed part (both halves
// are then 0); otherwise the error code of the read.
uint32_t ReadFileVersion(const WString& path, uint32_t& versionMs, uint32_t& versionLs);

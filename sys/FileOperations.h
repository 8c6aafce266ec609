#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/WString.h"

// The user's temporary folder (GetTempPathW) ending with "\"; empty when the call fails.
WString GetTempFolder();

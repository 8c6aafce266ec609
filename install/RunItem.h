#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/core/WString.h"

class PrerequisiteLauncher;

// How a prerequisite asks for a restart after its installer: "r" after success, "r" with
// "R" after success when the prerequisite is then found; anything else never.
std::int32_t RebootModeFor(const WString& options);

enum class RunItemResult {
    Continue,   // succeeded, no restart decided
    Failed,     // a non-zero return code or a failed start
    Rebooting,  // a restart was decided (the prompt may have been declined), or the installer
                // started one itself
};

// Launches one item and makes the restart decision that follows it. An index outside the
// launch list throws E_BOUNDS.
RunItemResult RunItem(PrerequisiteLauncher& launcher, std::size_t index, bool silent);

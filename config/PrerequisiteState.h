#pragma once
#include <cstdint>

// Evaluation states; FromPackage, Download and OpenSite mean "must be installed".
// AlreadyDownloaded and NotSelected are install actions that share the numbering (and the log
// texts) but are never stored in State.
enum class PrerequisiteState : std::int32_t {
    Found = 0,
    FromPackage = 1,
    Download = 2,
    OpenSite = 3,
    Unsupported = 4,
    AlreadyDownloaded = 5,
    NotFound = 6,
    NotSelected = 7,
    NotEvaluated = 8,
};

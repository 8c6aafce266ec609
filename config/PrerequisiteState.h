#pragma once
#include <cstdint>

// Evaluation states; 1, 2 and 3 mean "must be installed". 5 and 7 are install actions that
// share the numbering (and the log texts) but are never stored in State.
namespace prereq_state {
inline constexpr std::int32_t Found = 0;
inline constexpr std::int32_t FromPackage = 1;
inline constexpr std::int32_t Download = 2;
inline constexpr std::int32_t OpenSite = 3;
inline constexpr std::int32_t Unsupported = 4;
inline constexpr std::int32_t AlreadyDownloaded = 5;
inline constexpr std::int32_t NotFound = 6;
inline constexpr std::int32_t NotSelected = 7;
inline constexpr std::int32_t NotEvaluated = 8;
}  // namespace prereq_state

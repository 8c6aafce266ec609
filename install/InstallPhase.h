#pragma once
#include <cstdint>

class InstallSession;
class ProgressSink;

// Results of the install phase.
namespace install_result {
inline constexpr std::int32_t Done = 0;
inline constexpr std::int32_t Cancelled = 1602;  // ERROR_INSTALL_USEREXIT
inline constexpr std::int32_t Failed = 1603;     // ERROR_INSTALL_FAILURE: a mandatory failure or a restart
}  // namespace install_result

// Codes reported to the progress sink with the prerequisite's name.
inline constexpr std::uint32_t kMandatoryInstallFailed = 0xE0000024;
inline constexpr std::uint32_t kRebootStopsInstallation = 0xE0000025;

// One launch item per prerequisite to install from the package (1) or from its downloaded
// file (5), in configuration order, with the command line of the run mode.
void PrepareLaunchList(InstallSession& session);

// Runs the launch list one item after the other; stops at a failed mandatory prerequisite,
// at a restart and at a cancel. Without a sink the run is silent.
std::int32_t RunInstallPhase(InstallSession& session, ProgressSink* sink);

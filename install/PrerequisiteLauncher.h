#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "install/LaunchItem.h"
#include "platform/core/WString.h"

class InstallSession;
class InterbootContext;
class RuntimeActivation;
struct Prerequisite;

// The launch list of the install phase and the start of one installer: MSIX and AppX packages
// through the deployment service, everything else directly when running as LocalSystem (the
// shell is not usable there) and through the shell otherwise. Used only by the session's thread.
class PrerequisiteLauncher {
public:
    PrerequisiteLauncher(InterbootContext& retValueStore, InstallSession& installSession);
    PrerequisiteLauncher(const PrerequisiteLauncher&) = delete;
    PrerequisiteLauncher& operator=(const PrerequisiteLauncher&) = delete;

    // Name and RetValPropName come from the record; returnCode starts at 0.
    void AddItem(const WString& setupPath, const WString& commandLine, const Prerequisite& prerequisite,
                 std::int32_t rebootMode, std::int32_t prerequisiteIndex);
    void ClearItems();

    // Runs the item, waits for it (without a limit unless the prerequisite sets a Timeout), logs
    // and records its return code, and is true when that code means success (0, unless the
    // prerequisite's ReturnCodes say otherwise); the item's outcome says which kind. A failed
    // start is a code too, not an exception; an index outside the list throws E_BOUNDS.
    bool Launch(std::size_t index);

    const std::vector<LaunchItem>& items() const { return items_; }
    InterbootContext& retValueStore() { return retValueStore_; }
    InstallSession& installSession() { return installSession_; }

    // Left for the driver by the reboot decision after a launch; they only go from false to true.
    bool rebootRefused = false;
    bool rebootRequired = false;

protected:
    // Packages deployed through the given activation instead of the system's: tests reach a
    // deployment service through a subclass, because Wine has none.
    PrerequisiteLauncher(InterbootContext& retValueStore, InstallSession& installSession,
                         const RuntimeActivation& activation);

    // Launch with the account decided by the caller: tests reach the LocalSystem path through a
    // subclass, because no test account is LocalSystem.
    bool LaunchWith(std::size_t index, bool asLocalSystem);

private:
    InterbootContext& retValueStore_;
    InstallSession& installSession_;
    const RuntimeActivation& activation_;
    std::vector<LaunchItem> items_;
};

/*
 * Copies the running system's version facts into one OsFacts on the first call and returns a
 * reference to that same object from then on.
 */
#include "prereq/RunningOsFacts.h"

#include "sys/WindowsVersion.h"

const OsFacts& RunningOsFacts() {
    // Initialisation of a local static is thread-safe, so simultaneous first callers share one
    // result.
    static const OsFacts facts = [] {
        const WindowsVersionInfo& info = WindowsVersionInfo::Current();
        OsFacts running;
        running.majorVersion = info.majorVersion;
        running.minorVersion = info.minorVersion;
        running.buildNumber = info.buildNumber;
        running.servicePack = info.servicePack;
        running.isServer = info.isServer;
        running.is64BitOs = info.is64BitOs;
        return running;
    }();
    return facts;
}

#include "app/ChainerDriver.h"

#include "app/InterbootContext.h"
#include "config/ChainerConfig.h"
#include "platform/core/Logger.h"

namespace {

// States 1, 2 and 3: install from the package, download, open a site.
bool AnythingToInstall(const ChainerConfig& config) {
    for (const Prerequisite& prereq : config.Prerequisites)
        if (prereq.State >= 1 && prereq.State <= 3) return true;
    return false;
}

}  // namespace

int RunChainerDriver(ChainerConfig& config) {
    InterbootContext interboot;
    int result = 0;
    if (!config.Prerequisites.empty()) {
        if (!AnythingToInstall(config)) {
            if (LoggingEnabled) Logger::WriteLine(L"No prerequisite must be installed.");
        }
    }
    if (interboot.deleteAtEnd()) interboot.DeleteKey();
    return result;
}

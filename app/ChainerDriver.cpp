#include "app/ChainerDriver.h"

#include <windows.h>

#include "app/InterbootContext.h"
#include "config/ChainerConfig.h"
#include "install/ProcessExecution.h"
#include "platform/core/Logger.h"
#include "platform/core/UniqueHandle.h"
#include "prereq/PrerequisiteEvaluation.h"

namespace {

bool AnythingToInstall(const ChainerConfig& config) {
    for (const Prerequisite& prereq : config.Prerequisites)
        if (MustBeInstalled(prereq.State)) return true;
    return false;
}

DWORD WINAPI EvaluationThread(void* parameter) {
    InitialSelection(*static_cast<ChainerConfig*>(parameter));
    return 0;
}

// Outside silent mode the evaluation runs on a worker thread while this thread keeps its
// windows alive; the worker alone touches the prerequisite list until it ends.
void EvaluatePrerequisites(ChainerConfig& config) {
    if (config.IsSilent()) {
        InitialSelection(config);
        return;
    }
    KernelHandle worker(::CreateThread(nullptr, 0, EvaluationThread, &config, 0, nullptr));
    if (!worker) {
        InitialSelection(config);
        return;
    }
    WaitWithMessagePump(worker.get());
    ::WaitForSingleObject(worker.get(), INFINITE);
}

}  // namespace

int RunChainerDriver(ChainerConfig& config) {
    InterbootContext interboot;
    int result = 0;
    if (!config.Prerequisites.empty()) {
        EvaluatePrerequisites(config);
        if (!AnythingToInstall(config)) {
            if (LoggingEnabled) Logger::WriteLine(L"No prerequisite must be installed.");
        }
    }
    if (interboot.deleteAtEnd()) interboot.DeleteKey();
    return result;
}

/*
 * Defines the process-wide flag, true until ChainerApp::Run sets it.
 */
#include "app/InteractiveMode.h"

bool InteractiveMode = true;

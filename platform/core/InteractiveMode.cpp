#include "platform/core/InteractiveMode.h"

bool InteractiveMode = true;

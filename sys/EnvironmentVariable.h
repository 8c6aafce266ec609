#pragma once
#include "platform/core/WString.h"

// The value of an environment variable of this process. False only when the variable is not
// set (ERROR_ENVVAR_NOT_FOUND); a variable set to the empty text gives true and an empty value.
bool ReadEnvironmentVariable(const WString& name, WString& value);

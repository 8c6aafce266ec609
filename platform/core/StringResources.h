#pragma once
#include "platform/core/WString.h"

// The text of one string resource of the executable; empty when it has none.
WString LoadResourceString(unsigned id);

#pragma once
#include <windows.h>

#include "platform/core/WString.h"

// The full path of a loaded module (the running program for null), read in full: a package
// unpacked deep in a folder tree may lie beyond 260 characters. Empty when it cannot be read.
WString ModulePath(HMODULE module = nullptr);

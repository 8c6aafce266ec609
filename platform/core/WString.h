#pragma once
#include <string>

// All text, paths and configuration values are UTF-16.
using WString = std::wstring;

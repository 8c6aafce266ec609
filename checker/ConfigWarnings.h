#pragma once
#include <vector>

#include "checker/CheckReport.h"
#include "config/IniDocument.h"

// Everything in a loaded configuration that the chainer treats differently from what its
// author most likely meant. The document carries the loaders' read marks.
std::vector<Warning> FindWarnings(const IniDocument& document, const CheckReport& report);

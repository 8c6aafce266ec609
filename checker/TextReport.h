#pragma once
#include <string>

#include "checker/CheckReport.h"

// The report for a person, in UTF-8. Each prerequisite starts with a line "App<n>: <name>",
// in the order the chainer evaluates them.
std::string FormatTextReport(const std::string& path, const CheckReport& report);

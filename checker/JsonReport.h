#pragma once
#include <string>

#include "checker/CheckReport.h"

// The same report as one JSON object, for build pipelines.
std::string FormatJsonReport(const std::string& path, const CheckReport& report);

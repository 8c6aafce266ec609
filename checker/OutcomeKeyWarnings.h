#pragma once
#include <vector>

#include "checker/CheckReport.h"
#include "config/IniDocument.h"

// What the chainer cannot use of a prerequisite's ReturnCodes, and a Timeout on a prerequisite
// that opens a site (nothing there is waited for).
std::vector<Warning> FindOutcomeKeyWarnings(const IniDocument& document, const CheckReport& report);

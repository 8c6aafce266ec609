#pragma once
#include <string>

#include "checker/CheckReport.h"

// Reads the file's bytes the way the chainer does, runs the chainer's own loaders over them
// and reports what they saw, with the warnings.
CheckReport CheckConfiguration(const std::string& bytes);

#pragma once
#include <string>
#include <vector>

// The whole command without its process: arguments in (UTF-8, program name left off), the
// report and messages out, the exit code back: 0 no warning, 1 warnings, 2 the file could
// not be read or the arguments are wrong.
int RunCheckerCommand(const std::vector<std::string>& arguments, std::string& out, std::string& err);

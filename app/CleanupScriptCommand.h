#pragma once
#include <vector>

#include "platform/core/WString.h"

// The PowerShell command line that starts the package's clean-up script. Every path reaches
// PowerShell as a literal: a single-quoted string, in which nothing is expanded.

// 'a','b''s': each path in single quotes with its single quotes doubled, joined by commas.
// PowerShell also ends a single-quoted string at the typographic quotes U+2018 to U+201B,
// so those are doubled as well.
WString QuotedPathList(const std::vector<WString>& paths);

// The arguments for powershell.exe:
//   -NoProfile -NonInteractive -NoLogo -ExecutionPolicy RemoteSigned -Command "& '<script>' -paths <list> -retry_count <n>"
// The script is called through "&" with its path quoted like the others, so that a temporary
// folder with blanks or quotes in its name stays one path. False, and nothing to start, when a
// path holds a double quote or a control character: those would end the quoted command on the
// command line.
bool CleanupScriptArguments(const WString& script, const std::vector<WString>& paths, int retryCount,
                            WString& arguments);

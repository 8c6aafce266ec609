#pragma once
#include "platform/core/WString.h"

// True when the command line holds a quiet switch: a lower-case "q" right after one or more
// characters that are each "-" or "/" (/q, /qn, /quiet, -q, --quiet, /-q; not /Q, /passive or a
// bare q). Case-sensitive, anywhere in the text. It decides only whether a shell start is hidden.
bool IsQuietCommandLine(const WString& commandLine);

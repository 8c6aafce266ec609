#pragma once
#include "platform/core/WString.h"

// The computed digest (32 lower-case hexadecimal characters) against the configured MD5 text:
// A to F in the configured text count as a to f, nothing else is changed, characters after the
// 32nd are not looked at, and a shorter text never matches.
bool DigestMatches(const WString& computed, const WString& configured);

#pragma once
#include "platform/core/WString.h"

// The computed digest (lower-case hexadecimal: 32 characters for MD5, 64 for SHA-256) against
// the configured text: A to F in the configured text count as a to f, nothing else is changed,
// characters after the computed digest's length are not looked at, and a shorter text (or an
// empty computed digest) never matches.
bool DigestMatches(const WString& computed, const WString& configured);

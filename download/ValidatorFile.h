#pragma once
#include "platform/core/WString.h"

// The validator kept beside a partial file ("<partial>.validator"): what the response that
// started the file said it is, so that only the same resource is continued.

// Empty when there is none or it is not what a header line can carry.
WString ReadValidatorFile(const WString& path);
// Writes it, or removes the file for an empty one; one that cannot be kept is removed too.
void KeepValidatorFile(const WString& path, const WString& validator);

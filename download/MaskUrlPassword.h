#pragma once
#include "platform/core/WString.h"

// The address as it may be logged or shown: a password in its user information
// ("scheme://user:password@host/...") becomes "***". Anything else is kept as written.
WString MaskUrlPassword(const WString& url);

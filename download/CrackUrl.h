#pragma once
#include <cstdint>

#include "download/UrlParts.h"

// Splits a URL with InternetCrackUrlW (no decoding, no escaping), then percent-decodes the
// user name and the password; a "file" URL of a share takes the server as its host.
// 0, or the Windows error of the attempt.
std::uint32_t CrackUrl(const WString& url, UrlParts& parts);

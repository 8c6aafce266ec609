#pragma once
#include <cstdint>

#include "download/UrlParts.h"

class ProgressSink;

// Connects to the source's share with the URL's credentials when it carries a user name, then
// looks the file up. 0 and its size in total, or the Windows error; a refused
// logon is reported through the credential request first.
std::uint32_t CheckFileSource(ProgressSink* sink, const WString& url, const UrlParts& parts,
                              const WString& sourcePath, std::uint64_t& total);

#pragma once
#include <windows.h>
#include <wininet.h>

#include <cstdint>

#include "download/SourceExchange.h"
#include "download/UrlParts.h"
#include "download/WinInetLibrary.h"


// One GET of url (cracked into parts) under the session. resumeOffset goes in as the bytes
// already in the partial file and comes out as the offset the response continues at; total
// is the resource's announced size (0 when unknown). 0 leaves the request ready to be read;
// any code has closed both handles.
std::uint32_t RunHttpRequest(SourceExchange& exchange, HINTERNET session, const WString& url, const UrlParts& parts,
                             std::uint32_t& resumeOffset, std::uint32_t& total);

// The result of a response's status, for the table tests: 0 means read the body.
std::uint32_t StatusOutcome(DWORD status, std::uint32_t contentLength, std::uint32_t& resumeOffset,
                            std::uint32_t& total);

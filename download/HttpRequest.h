#pragma once
#include <windows.h>
#include <wininet.h>

#include <cstdint>

#include "download/HttpResponse.h"
#include "download/SourceExchange.h"
#include "download/UrlParts.h"
#include "download/WinInetLibrary.h"

// One GET of url (cracked into parts) under the session. A partial file that the server will
// not continue (416, or a 206 elsewhere than the offset asked for) is asked for once more
// from its start. 0 leaves the request ready to be read; any code has closed both handles.
std::uint32_t RunHttpRequest(SourceExchange& exchange, HINTERNET session, const WString& url, const UrlParts& parts,
                             HttpOffer& offer);

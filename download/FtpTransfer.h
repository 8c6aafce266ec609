#pragma once
#include <windows.h>
#include <wininet.h>

#include <cstdint>

#include "download/SourceExchange.h"
#include "download/UrlParts.h"
#include "download/WinInetLibrary.h"


// Logs in (passive mode, the URL's own credentials), asks the server to continue at
// resumeOffset and opens the remote file for reading. resumeOffset comes out as the offset the
// data will start at (0 when the server refused to continue); total is the announced size
// (0 when unknown). 0 leaves the file ready to be read; any code has closed both handles.
std::uint32_t StartFtpTransfer(SourceExchange& exchange, HINTERNET session, const WString& url, const UrlParts& parts,
                               std::uint64_t& resumeOffset, std::uint64_t& total);

// The reply code of an FTP response text: the number before its first blank.
std::uint32_t FtpReplyCode(const WString& responseText);

// Whether a resumed retrieval would have nothing left to read: the partial file holds at least
// as many bytes as the server announces (an unknown size, 0, never does).
inline bool PartialCoversRemote(std::uint64_t resumeOffset, std::uint64_t total) {
    return total != 0 && resumeOffset >= total;
}

#pragma once
#include <cstdint>

#include "download/UrlParts.h"

class ProgressSink;

// The file a "file" URL names, as a Windows path: "C:\dir\x.exe" or "\\server\share\x.exe".
// WinINet on Windows gives such a path already; Wine leaves the URL's own form
// ("/C:/dir/x.exe", host "server" with "/share/x.exe"), which is turned into the same.
WString FileSourcePath(const UrlParts& parts);

// Connects to the source's share with the URL's credentials when it carries a user name, then
// looks the file up. 0 and its size (low 32 bits) in total, or the Windows error; a refused
// logon is reported through the credential request first.
std::uint32_t CheckFileSource(ProgressSink* sink, const WString& url, const UrlParts& parts,
                              const WString& sourcePath, std::uint32_t& total);

#pragma once
#include "platform/core/WString.h"

// Where the file of a prerequisite with a Url location lies once downloaded: the download
// folder, the prerequisite's Folder ("sub\folder" or "sub\folder?file name"), and a file
// name taken from the URL unless Folder names one.
WString LocalPathFor(const WString& downloadFolder, const WString& url, const WString& folder);

// The file name a URL gives its download; exposed for its own tests.
WString FileNameFromUrl(const WString& url);

// A "file://" address names a local file or a share that is used in place, not downloaded.
bool IsFileUrl(const WString& url);
// Its path: "file:///C:/a.exe" gives C:\a.exe, "file://server/share/a.exe" gives \\server\share\a.exe.
WString FileUrlPath(const WString& url);

#include "download/CredentialRequest.h"

#include "download/DownloadCodes.h"
#include "download/ProgressSink.h"
#include "download/UrlParts.h"

bool RequestCredentials(ProgressSink* sink, const WString& url) {
    if (sink) sink->OnError(UrlForDisplay(url).c_str(), download_code::CredentialsRequired, 0);
    return false;
}

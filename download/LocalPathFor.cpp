#include "download/LocalPathFor.h"

#include "config/ChainerConfig.h"

WString LocalPathFor(ChainerConfig& config, const WString& url, const WString& folder) {
    return LocalPathFor(config.ResolvedDownloadFolder(), url, folder);
}

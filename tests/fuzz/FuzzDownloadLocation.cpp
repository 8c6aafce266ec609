// Where a download lies: fields are the download folder, the URL and the prerequisite's Folder.
#include "download/DownloadLocation.h"
#include "download/UrlParts.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString downloadFolder = input.Text();
    const WString url = input.Text();
    const WString folder = input.Text();

    const WString name = FileNameFromUrl(url);
    // Taken from the address without its user information, which never becomes a name.
    FUZZ_CHECK(WithoutUserInfo(url).find(name) != WString::npos);
    const WString path = LocalPathFor(downloadFolder, url, folder);
    FUZZ_CHECK(path.compare(0, downloadFolder.size(), downloadFolder) == 0);
    const std::size_t question = folder.find(L'?');
    const WString named = question == WString::npos ? WString() : folder.substr(question + 1);
    const WString tail = L"\\" + (named.empty() ? name : named);
    FUZZ_CHECK(path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0);

    if (IsFileUrl(url)) {
        const WString local = FileUrlPath(url);
        FUZZ_CHECK(local.find(L'/') == WString::npos);
    }
    return 0;
}

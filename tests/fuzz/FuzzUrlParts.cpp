// The text side of download addresses: percent decoding of credentials, passwords and the address
// as it may be shown, the share host of a path and the Windows path of a file URL. Fields: a URL, a host, a path.
#include "download/UrlParts.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString url = input.Text();
    UrlParts parts;
    parts.host = input.Text();
    parts.path = input.Text();

    const WString decoded = PercentDecode(url);
    FUZZ_CHECK(decoded.size() <= url.size());
    if (url.find(L'%') == WString::npos) FUZZ_CHECK(decoded == url);

    // Hiding only ever replaces a password: never longer than "***" more, and done once it is done.
    const WString shown = UrlForDisplay(url);
    FUZZ_CHECK(shown.size() <= url.size() + 3);
    if (url.find(L'@') == WString::npos) FUZZ_CHECK(shown == url);
    FUZZ_CHECK(UrlForDisplay(shown) == shown);
    if (!HasPassword(url)) FUZZ_CHECK(shown == url);

    const WString host = ShareHostOf(parts.path);
    if (!host.empty()) FUZZ_CHECK(parts.path.compare(0, host.size() + 2, L"\\\\" + host) == 0);

    const WString local = FileSourcePath(parts);
    FUZZ_CHECK(local.find(L'/') == WString::npos);
    (void)IsUnauthenticatedUrl(url);
    return 0;
}

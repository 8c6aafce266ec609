// What a response's head makes of its body. Fields: the status (decimal), Content-Length,
// Content-Range and the offset of the partial file (decimal).
#include "download/HttpResponse.h"
#include "platform/core/DecimalText.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    std::uint64_t status = 0;
    std::uint64_t resumeOffset = 0;
    const WString statusText = input.Text();
    HttpResponseHead head;
    head.contentLength = input.Text();
    head.contentRange = input.Text();
    const WString offsetText = input.Text();
    if (ParseDecimal64(statusText, status)) head.status = static_cast<std::uint32_t>(status);
    if (ParseDecimal64(offsetText, resumeOffset)) FUZZ_CHECK(UnsignedDecimalText(resumeOffset).size() <= offsetText.size());

    ContentRange range;
    if (ParseContentRange(head.contentRange, range)) {
        FUZZ_CHECK(range.first <= range.last);
        FUZZ_CHECK(range.total == 0 || range.last < range.total);
    }
    std::uint64_t length = 0;
    if (ParseDecimal64(head.contentLength, length)) {
        std::uint64_t again = 0;
        FUZZ_CHECK(ParseDecimal64(UnsignedDecimalText(length), again) && again == length);
    }

    HttpOffer offer;
    offer.resumeOffset = resumeOffset;
    const std::uint32_t outcome = StatusOutcome(head, offer);
    // Only a 200 or a 206 is ever the resource, and a 206 only where the partial file ends.
    if (offer.isResource) FUZZ_CHECK(outcome == 0 && (head.status == 200 || head.status == 206));
    if (offer.isResource && head.status == 206) {
        FUZZ_CHECK(ParseContentRange(head.contentRange, range) && range.first == resumeOffset);
        FUZZ_CHECK(offer.resumeOffset == resumeOffset && offer.total == range.total);
    }
    if (offer.isResource && head.status == 200) FUZZ_CHECK(offer.resumeOffset == 0);
    // Starting again makes sense only for a partial file.
    if (outcome == kHttpRestart) FUZZ_CHECK(resumeOffset != 0);
    if (outcome == 0 && !offer.isResource) FUZZ_CHECK(offer.resumeOffset == 0);
    return 0;
}

// Version texts and the two range tests: fields are VerMin, VerMax and the candidates.
#include "config/VersionNumber.h"
#include "prereq/VersionRange.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString verMin = input.Text();
    const WString verMax = input.Text();
    std::vector<WString> candidates;
    for (WString candidate = input.Text(); !candidate.empty(); candidate = input.Text()) candidates.push_back(candidate);

    for (const WString& text : {verMin, verMax}) {
        VersionNumber version;
        if (!ParseVersion(text, version)) FUZZ_CHECK(IsAllZero(version));
        for (std::int32_t part : version.parts) FUZZ_CHECK(part >= 0);
        const WString formatted = FormatVersion(version);
        VersionNumber reread;
        FUZZ_CHECK(ParseVersion(formatted, reread));
        FUZZ_CHECK(FormatVersion(reread) == formatted);
    }
    const VersionRange range = ParseVersionRange(verMin, verMax);
    bool anyInRange = false;
    for (const WString& candidate : candidates) {
        VersionNumber version;
        ParseVersion(candidate, version);
        InRange(range, version);
        anyInRange = anyInRange || AnyInRange(verMin, verMax, {candidate});
    }
    // The list test is true exactly when one of its candidates alone passes it.
    FUZZ_CHECK(AnyInRange(verMin, verMax, candidates) == anyInRange);
    return 0;
}

// The reference comparisons of registry searches: fields are the value and the RefContent.
#include "prereq/CompareWithReference.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString value = input.Text();
    const WString refContent = input.Text();
    const bool answer = CompareWithReference(value, refContent);
    if (refContent.empty()) {
        FUZZ_CHECK(!answer);
        return 0;
    }
    // The opposite operators answer oppositely on the same reference.
    const WString reference = refContent.substr(1);
    auto compare = [&](wchar_t op) { return CompareWithReference(value, WString(1, op) + reference); };
    FUZZ_CHECK(compare(L'D') != compare(L'M'));
    FUZZ_CHECK(compare(L'X') != compare(L'C'));
    FUZZ_CHECK(!(compare(L'G') && compare(L'L')));
    if (compare(L'S') || compare(L'E')) FUZZ_CHECK(compare(L'C'));
    return 0;
}

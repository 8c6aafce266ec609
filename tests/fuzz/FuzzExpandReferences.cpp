// The scanner of folder properties, variables and registry references, with look-ups that
// answer from the input: the text, then one answer for every kind, then the flags.
#include "config/ExpandText.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

class InputResolver : public ReferenceResolver {
public:
    InputResolver(WString answer, bool folderKnown, bool variableSet)
        : answer_(std::move(answer)), folderKnown_(folderKnown), variableSet_(variableSet) {}
    bool FolderProperty(const WString& name, WString& folder) const override {
        asked += L"[" + name + L"]";
        folder = answer_;
        return folderKnown_;
    }
    bool EnvironmentVariable(const WString& name, WString& value) const override {
        asked += L"%" + name + L"%";
        value = answer_;
        return variableSet_;
    }
    WString RegistryValue(const WString& path) const override {
        asked += L"!" + path + L"!";
        return answer_;
    }
    mutable WString asked;

private:
    WString answer_;
    bool folderKnown_;
    bool variableSet_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString text = input.Text();
    const WString answer = input.Text();
    const std::uint8_t flags = input.Byte();
    const bool folderKnown = flags & 1;
    const bool keepUnset = flags & 2;
    const bool variableSet = flags & 4;

    InputResolver resolver(answer, folderKnown, variableSet);
    const WString expanded = ExpandReferences(text, resolver, keepUnset);
    // What a replacement brings in is never scanned: the same references are asked for
    // whatever the answers hold.
    InputResolver plain(L"", folderKnown, variableSet);
    ExpandReferences(text, plain, keepUnset);
    FUZZ_CHECK(plain.asked == resolver.asked);
    // Without references the text stays as it is.
    if (resolver.asked.empty()) FUZZ_CHECK(expanded == text);
    return 0;
}

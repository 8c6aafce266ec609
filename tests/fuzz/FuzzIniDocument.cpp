// The INI reader on any text: what it keeps must be findable again and hold no line end.
#include "config/IniDocument.h"
#include "config/TrimWhitespace.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString text = input.Rest();
    IniDocument document;
    document.Parse(text);
    for (const IniSection& section : document.sections()) {
        FUZZ_CHECK(section.name.find(L"\r\n") == WString::npos);
        const IniSection* found = document.FindSection(section.name);
        FUZZ_CHECK(found != nullptr && found->name == section.name);
        for (const IniPair& pair : section.pairs) {
            FUZZ_CHECK(pair.key.find(L'=') == WString::npos);
            FUZZ_CHECK(pair.value.find(L"\r\n") == WString::npos);
            FUZZ_CHECK(TrimWhitespace(pair.key) == pair.key && TrimWhitespace(pair.value) == pair.value);
            const IniPair* first = section.FindKey(pair.key);
            FUZZ_CHECK(first != nullptr && first->key == pair.key);
        }
    }
    // Parsing again replaces the earlier content.
    const std::size_t sections = document.sections().size();
    document.Parse(text);
    FUZZ_CHECK(document.sections().size() == sections);
    return 0;
}

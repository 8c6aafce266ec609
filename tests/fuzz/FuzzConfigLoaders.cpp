// The loaders of the options and the prerequisite list on any document.
#include "config/ChainerOptions.h"
#include "config/GeneralOptions.h"
#include "config/IniDocument.h"
#include "config/Prerequisite.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Given to LoadPrerequisites as its text function, it hands every text back as is, so the loaded
// values depend on the document alone.
WString Unchanged(const WString& text) { return text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    IniDocument document;
    document.Parse(input.Rest());
    const GeneralOptions general = LoadGeneralOptions(document);
    FUZZ_CHECK(general.ExtractionFolder.empty() || general.ExtractionFolder.back() == L'\\');
    const std::vector<Prerequisite> prereqs = LoadPrerequisites(document, Unchanged);
    for (const Prerequisite& prereq : prereqs) {
        FUZZ_CHECK(prereq.LanguageList.empty() || prereq.LanguageList.back() == L';');
        FUZZ_CHECK(prereq.State == PrerequisiteState::NotEvaluated && !prereq.IsSelected);
        FUZZ_CHECK(prereq.SkipSearches == (prereq.Options.find(L'i') != WString::npos));
    }
    const LoadedChainerOptions chainer = LoadChainerOptions(document);
    FUZZ_CHECK(chainer.found == (document.FindSection(L"PREREQ_CHAINER") != nullptr));
    return 0;
}

// The quiet-switch test and the direct start of an installer: fields are the command line, the
// setup path and the answer of every reference the expansion meets.
#include "config/ExpandText.h"
#include "install/DirectCommand.h"
#include "install/QuietCommandLine.h"
#include "sys/Path.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// The rule written out plainly: a "q" preceded by at least one "-" or "/".
bool HasQuietSwitch(const WString& text) {
    // Starts at 1 because the character before is read. Lower case only, and the q may begin a
    // longer word: "/qn" and "--quiet" count, "/Q" does not.
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == L'q' && (text[i - 1] == L'-' || text[i - 1] == L'/')) return true;
    return false;
}

// ExpandWithAnswer is handed over as a plain function taking only the text, so the answer has to
// reach the resolver through a global.
WString g_answer;

class AnswerResolver : public ReferenceResolver {
public:
    bool FolderProperty(const WString&, WString& folder) const override {
        folder = g_answer;
        return true;
    }
    bool EnvironmentVariable(const WString&, WString& value) const override {
        value = g_answer;
        return true;
    }
    WString RegistryValue(const WString&) const override { return g_answer; }
};

WString ExpandWithAnswer(const WString& text) { return ExpandReferences(text, AnswerResolver()); }

bool StartsWith(const WString& text, const WString& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString commandLine = input.Text();
    const WString setupPath = input.Text();
    // Set before anything is expanded; until then it still holds the answer of the previous input.
    g_answer = input.Text();

    FUZZ_CHECK(IsQuietCommandLine(commandLine) == HasQuietSwitch(commandLine));

    const DirectCommand command = BuildDirectCommand(setupPath, commandLine, ExpandWithAnswer);
    const WString arguments = ExpandWithAnswer(commandLine);
    // A space is put in front only where one is missing: "/qn" becomes " /qn", while " /qn" and an
    // empty text stay as they are.
    const WString setOff = arguments.empty() || arguments.front() == L' ' ? arguments : L" " + arguments;
    if (HasExtension(NormalizePath(setupPath), L"msi")) {
        FUZZ_CHECK(command.application == ExpandWithAnswer(L"[SystemFolder]msiexec.exe"));
        FUZZ_CHECK(command.commandLine == L" /i \"" + FromExtendedPath(setupPath) + L"\"" + setOff);
    } else {
        FUZZ_CHECK(command.application == setupPath);
        FUZZ_CHECK(StartsWith(command.commandLine, L"\"" + setupPath + L"\" "));
        // The space after the closing quote is always there, and setOff may add its own: a.exe
        // with "/S" gives "a.exe" followed by two spaces and /S, and without arguments one
        // trailing space remains.
        FUZZ_CHECK(command.commandLine == L"\"" + setupPath + L"\" " + setOff);
    }
    return 0;
}

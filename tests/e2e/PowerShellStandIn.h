#pragma once
#include <string>
#include <vector>

// Puts a stand-in at the PowerShell path that a 32-bit process resolves in the system folder
// (Wine 8 keeps a stub of its own there, set aside and put back at destruction): the recording
// installer, which writes the command line it received to "<its path>.calls", or nothing.
namespace e2e {

class PowerShellStandIn {
public:
    enum class Kind { Recorder, Missing };
    explicit PowerShellStandIn(Kind kind = Kind::Recorder);
    ~PowerShellStandIn();
    PowerShellStandIn(const PowerShellStandIn&) = delete;
    PowerShellStandIn& operator=(const PowerShellStandIn&) = delete;

    // Every start recorded so far, after the recorders still running have ended: the
    // arguments (the text after the quoted program path) and the working folder.
    struct Start {
        std::wstring arguments;
        std::wstring show;
        std::wstring folder;
    };
    std::vector<Start> Starts() const;

private:
    std::wstring path_;
    std::wstring aside_;
};

// The clean-up script copies ("VD_*.ps1") now in the temporary folder.
std::vector<std::wstring> TempScriptCopies();

}  // namespace e2e

#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/WString.h"

// What an installer's return code tells the chainer. Installers that speak the Windows
// Installer's language report success with a pending restart (3010), success with a restart
// already started (1641) and codes of their own; a prerequisite's ReturnCodes names them.
enum class ReturnCodeMeaning {
    Success,
    Reboot,     // succeeded; a restart is required
    Rebooting,  // succeeded; the installer has started the restart itself
    Failure,
};

struct ReturnCodeRule {
    std::uint32_t code = 0;
    ReturnCodeMeaning meaning = ReturnCodeMeaning::Failure;
};
using ReturnCodeRules = std::vector<ReturnCodeRule>;

// An item of a ReturnCodes text the chainer does not use, for the configuration checker.
struct ReturnCodeProblem {
    enum class Kind {
        Malformed,       // not "<code>=<meaning>", or the code is no 32-bit number
        UnknownMeaning,  // the meaning is none of the four names
        Duplicate,       // the code was given earlier: the earlier item holds
    };
    Kind kind = Kind::Malformed;
    WString item;  // as written, without the blanks around it
};

// "<code>=<meaning>" items separated by ";": the code decimal or hexadecimal after "0x", the
// meaning "success", "reboot", "rebooting" or "failure". Blanks and tabs around an item and
// around its parts are ignored, and so are empty items; an item the chainer cannot use is
// skipped (and reported to problems when given), so its code keeps its usual meaning.
ReturnCodeRules ParseReturnCodes(const WString& text, std::vector<ReturnCodeProblem>* problems = nullptr);

// Without a rule: 0 is success, every other code a failure.
ReturnCodeMeaning DefaultMeaning(std::uint32_t code);
ReturnCodeMeaning MeaningOf(const ReturnCodeRules& rules, std::uint32_t code);
// The name as written in ReturnCodes.
const wchar_t* MeaningName(ReturnCodeMeaning meaning);

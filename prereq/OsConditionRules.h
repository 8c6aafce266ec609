#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/WString.h"
#include "prereq/OsNames.h"

// The decisions behind a prerequisite's system conditions, over plain facts. The forms
// that ask the running machine are in OsConditions.h.

// Pieces between separators; an empty piece between two separators is kept, an empty
// rest after the last one is not. An empty text gives no pieces.
std::vector<WString> SplitText(const WString& text, const WString& separator);

// The lists name systems to stay off: only the list of the system's own bitness counts.
bool IsOsAllowed(const WString& winNTVersions, const WString& winNT64Versions, bool is64BitOs, const OsNames& names);

// languageList holds decimal identifiers, each closed by ";".
bool IsLanguageAllowed(const WString& languageList, std::uint16_t systemLangId);

inline constexpr std::uint16_t kMachineArm64 = 0xAA64;  // IMAGE_FILE_MACHINE_ARM64

// What asking the system for its native processor gave.
struct NativeMachine {
    enum class Answer { FunctionAbsent, CallFailed, Reported };
    Answer answer = Answer::FunctionAbsent;
    std::uint16_t machine = 0;  // meaningful only when Reported
};

// "c" keeps a prerequisite off ARM64 machines, "d" off all others.
bool IsArchitectureAllowed(const WString& options, const NativeMachine& native);

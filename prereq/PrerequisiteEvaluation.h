#pragma once
#include <cstddef>
#include <cstdint>

#include "config/PrerequisiteState.h"
#include "platform/core/WString.h"

class ChainerConfig;
class InstallSession;

// The text that "Search result:" shows for a state.
const wchar_t* StateText(PrerequisiteState state);
inline bool MustBeInstalled(PrerequisiteState state) {
    return state == PrerequisiteState::FromPackage || state == PrerequisiteState::Download || state == PrerequisiteState::OpenSite;
}

// Decides the prerequisite's State from its system conditions and searches, with its log
// lines. An unsupported prerequisite stays so. An index outside the list throws E_BOUNDS.
void EvaluatePrerequisite(ChainerConfig& config, std::size_t index, bool reevaluation);

// Selects or deselects a prerequisite together with the prerequisites tied to it through
// ParentPrereq. A ParentPrereq that names no prerequisite throws E_BOUNDS.
void SetSelected(ChainerConfig& config, std::size_t index, bool selected);

// The first evaluation of all prerequisites, then their selection in list order.
void InitialSelection(ChainerConfig& config);

// Whether the check after the install phase looks at a prerequisite again, by what the session
// had to do for it: not when it was never selected or its system is not allowed.
inline bool IsLookedAtAgain(PrerequisiteState action) {
    return action != PrerequisiteState::NotSelected && action != PrerequisiteState::Unsupported;
}

// After the install phase: re-evaluates what the session still had to do and refreshes the
// selection, so that a prerequisite that is now found is deselected.
void FinalReevaluation(ChainerConfig& config, const InstallSession& session);

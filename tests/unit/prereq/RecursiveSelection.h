#pragma once
#include <cstdint>
#include <vector>

#include "config/Prerequisite.h"
#include "platform/core/HResultException.h"
#include "prereq/PrerequisiteEvaluation.h"

// The selection rule as a recursive function, one call per link: the behaviour the product's
// iterative propagation must reproduce change for change.
inline void RecursiveSetSelected(std::vector<Prerequisite>& prereqs, std::size_t index, bool selected,
                                 std::vector<WString>& changes) {
    if (index >= prereqs.size()) ThrowHResult(hresult::Bounds);
    if (prereqs[index].IsSelected == selected) return;
    prereqs[index].IsSelected = selected;
    changes.push_back(prereqs[index].Name);
    const WString name = prereqs[index].Name;
    const WString parentName = prereqs[index].ParentPrereq;
    for (std::size_t child = 0; child < prereqs.size(); ++child) {
        if (child == index || prereqs[child].State == PrerequisiteState::Unsupported) continue;
        if (prereqs[child].ParentPrereq != name) continue;
        RecursiveSetSelected(prereqs, child, selected && MustBeInstalled(prereqs[child].State), changes);
    }
    if (selected && !parentName.empty()) {
        std::size_t parent = 0;
        while (parent < prereqs.size() && prereqs[parent].Name != parentName) ++parent;
        if (parent == prereqs.size()) ThrowHResult(hresult::Bounds);
        const PrerequisiteState state = prereqs[parent].State;
        if (state != PrerequisiteState::Found && state != PrerequisiteState::Unsupported)
            RecursiveSetSelected(prereqs, parent, true, changes);
    }
    prereqs[index].IsSelected = selected;
}

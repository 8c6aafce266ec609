#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "config/Prerequisite.h"

// Told of every change of IsSelected, in the order the changes happen.
using SelectionChanged = std::function<void(const Prerequisite&)>;

// Sets IsSelected of one prerequisite and carries the change through ParentPrereq: children
// (other prerequisites, in list order, not unsupported, whose ParentPrereq is its Name) follow
// a deselection and are selected when they must be installed; a selection then selects the
// first prerequisite of the parent's name unless that one is found or unsupported. Nothing
// happens when the flag already has the value. Works with its own stack, so a chain of any
// length costs no call depth. An index outside the list, or a ParentPrereq that names no
// prerequisite when selecting, throws E_BOUNDS.
void PropagateSelection(std::vector<Prerequisite>& prereqs, std::size_t index, bool selected,
                        const SelectionChanged& changed);

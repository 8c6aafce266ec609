#pragma once
#include <vector>

#include "platform/core/WString.h"

// The working record of one search, made fresh for every search.
struct SearchOutcome {
    std::vector<WString> candidates;
    WString value;
    bool found = false;
    bool verdict = false;
};

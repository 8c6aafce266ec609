#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// One detection search of a prerequisite, from the numbered keys SearchType1, SearchString1, ...
struct PrereqSearch {
    std::int32_t SearchType = 0;
    WString SearchString;
    WString VerMin;
    WString VerMax;
    WString RefContent;
    WString SearchCmdLine;
};

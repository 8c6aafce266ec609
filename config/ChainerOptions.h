#pragma once
#include "config/IniDocument.h"

// The section "PREREQ_CHAINER", which belongs to the chainer alone.
struct ChainerOptions {
    WString CleanupFiles;
    WString CleanupFolders;
    WString LogFile;  // non-empty switches logging on
    WString CleanupScript;
    WString ResultFile;  // non-empty: the run writes its result there (expanded, unlike the others)
};

struct LoadedChainerOptions {
    ChainerOptions options;  // all empty when the section is missing
    bool found = false;      // the section exists
};

LoadedChainerOptions LoadChainerOptions(const IniDocument& document);

#pragma once
#include <vector>

#include "platform/core/WString.h"

// The one command line the chainer takes: "/layout" (any case), optionally followed by the
// folder to lay the installers out in. Anything else (no argument, another argument, more
// than two) is a normal run, as before the chainer took any.
struct LayoutCommand {
    bool layout = false;
    WString folder;  // as given; empty: the configured download folder
};
// arguments: the command line's arguments after the program's own name.
LayoutCommand ParseLayoutCommand(const std::vector<WString>& arguments);

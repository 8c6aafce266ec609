#pragma once
#include "platform/core/WString.h"

// The one command line the chainer takes: "/layout" (any case), optionally followed by the
// folder to lay the installers out in. Anything else (no argument, another argument, more
// than two) is a normal run, as before the chainer took any.
struct LayoutCommand {
    bool layout = false;
    WString folder;  // as given; empty: the configured download folder
};
// The command line's arguments after the program's own name, count of them.
LayoutCommand ParseLayoutCommand(int count, const wchar_t* const* arguments);

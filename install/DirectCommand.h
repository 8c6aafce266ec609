#pragma once
#include "config/ExpandConfigText.h"
#include "platform/core/WString.h"

// What CreateProcessW is given when an installer is started directly (the chainer runs as
// LocalSystem, where the shell is not used).
struct DirectCommand {
    WString application;
    WString commandLine;
};

// The folder properties, environment variables and registry references of the command line
// are expanded and it is set off by one blank. A Windows Installer package (".msi", any case)
// runs through msiexec.exe of the system folder: " /i " and the quoted package path, without a
// long-path prefix, come first. Any other installer is the application itself, prefix kept,
// and its quoted path and a blank lead the command line.
// expand stands for this machine's expansion, so that the rules can be tried without it.
DirectCommand BuildDirectCommand(const WString& setupPath, const WString& commandLine,
                                 TextExpansion expand = ExpandConfigText);

#pragma once
#include "platform/core/WString.h"

// How configured values get their folder properties, environment variables and registry
// values expanded. The loaders take it as a parameter, so that their own rules can be tried
// with a stand-in.
using TextExpansion = WString (*)(const WString& text);

// ExpandText with the 32-bit view: configured folders and locations never use the other.
WString ExpandConfigText(const WString& text);

// The same for Url and OpenSite locations, whose percent-encoded characters must survive.
WString ExpandConfigLocation(const WString& text);

/*
 * Fixes the expansion choices that configured folders and locations share.
 */
#include "config/ExpandConfigText.h"

#include "config/ExpandText.h"

WString ExpandConfigText(const WString& text) { return ExpandText(text, false); }

WString ExpandConfigLocation(const WString& text) { return ExpandLocationText(text); }

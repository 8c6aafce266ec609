#pragma once
#include "platform/core/WString.h"

// References inside configuration text: "[name]" a folder property, "%name%" an environment
// variable, "!root\key\value!" a registry value. One pass from left to right: text that a
// replacement brings in is never looked at again, and the first opening character without a
// closing one ends the scan, leaving the rest of the text as it is.

// Where the replacements come from, so that the rules can be followed without the machine.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // False leaves "[name]" in the text, brackets included.
    virtual bool FolderProperty(const WString& name, WString& folder) const = 0;
    // False for a variable that is not set; a set variable may hold the empty text.
    virtual bool EnvironmentVariable(const WString& name, WString& value) const = 0;
    // Empty for a value that cannot be read.
    virtual WString RegistryValue(const WString& path) const = 0;
};

// keepUnsetVariables leaves "%name%" as written when the variable is not set; a set, empty
// variable expands to nothing either way.
WString ExpandReferences(const WString& text, const ReferenceResolver& resolver, bool keepUnsetVariables = false);

// ExpandReferences with this machine's folders, environment and registry. use64 selects the
// native system folder for "[SystemFolder]" and the 64-bit registry view for "!...!".
WString ExpandText(const WString& text, bool use64);

// ExpandText for download addresses and sites: their percent-encoded characters ("%20")
// would otherwise be taken for variable references and removed, so a reference to a
// variable that is not set stays as written (a set, empty one still expands to nothing).
WString ExpandLocationText(const WString& text);

#pragma once
#include <windows.h>

#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"

// Registry locations in configuration text: a root name, "\", then the subkey path.
// Root names are matched without regard to case: HKLM / HKEY_LOCAL_MACHINE,
// HKCU / HKEY_CURRENT_USER, HKCR / HKEY_CLASSES_ROOT, HKCC / HKEY_CURRENT_CONFIG;
// any other root text means HKEY_USERS.
HKEY RegistryRootKey(const WString& rootName);

// False when the text holds no "\" (it then names no key at all). "HKCU\" names the root
// key itself, with an empty subkey.
bool SplitRegistryPath(const WString& keyPath, HKEY& root, WString& subkey);

// For paths that end in a value name: the key path before the last "\" and the value name
// after it (empty for the default value). False when the text holds no "\".
bool SplitValuePath(const WString& valuePath, WString& keyPath, WString& valueName);

// Opens a key given in the text form above; an invalid handle when the path names no key
// or the key does not open with that access.
RegKeyHandle OpenRegistryPath(const WString& keyPath, REGSAM access);

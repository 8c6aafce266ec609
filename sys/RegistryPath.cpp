#include "sys/RegistryPath.h"

#include "platform/core/AsciiCase.h"

namespace {

struct RootName {
    const wchar_t* shortName;
    const wchar_t* longName;
    HKEY key;
};

}  // namespace

HKEY RegistryRootKey(const WString& rootName) {
    static const RootName kRoots[] = {
        {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {L"HKCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {L"HKCC", L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    for (const RootName& root : kRoots)
        if (EqualsNoCase(rootName, root.shortName) || EqualsNoCase(rootName, root.longName)) return root.key;
    return HKEY_USERS;
}

bool SplitRegistryPath(const WString& keyPath, HKEY& root, WString& subkey) {
    const size_t slash = keyPath.find(L'\\');
    if (slash == WString::npos) return false;
    root = RegistryRootKey(keyPath.substr(0, slash));
    subkey = keyPath.substr(slash + 1);
    return true;
}

bool SplitValuePath(const WString& valuePath, WString& keyPath, WString& valueName) {
    const size_t slash = valuePath.rfind(L'\\');
    if (slash == WString::npos) return false;
    keyPath = valuePath.substr(0, slash);
    valueName = valuePath.substr(slash + 1);
    return true;
}

RegKeyHandle OpenRegistryPath(const WString& keyPath, REGSAM access) {
    RegKeyHandle key;
    HKEY root = nullptr;
    WString subkey;
    if (!SplitRegistryPath(keyPath, root, subkey)) return key;
    if (::RegOpenKeyExW(root, subkey.c_str(), 0, access, key.put()) != ERROR_SUCCESS) key.release();
    return key;
}

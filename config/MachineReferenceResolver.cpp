#include "config/ExpandText.h"

#include <windows.h>

#include "config/FolderProperty.h"
#include "config/MachineFolderLookups.h"
#include "sys/EnvironmentVariable.h"
#include "sys/RegistryPath.h"
#include "sys/RegistryValue.h"

namespace {

// "root\key\value": the key is the text between the first and the last "\", so "HKCU\Name"
// reads a value of the root key itself.
WString ReadRegistryReference(const WString& path, bool use64) {
    WString keyPath, valueName;
    if (!SplitValuePath(path, keyPath, valueName)) return WString();
    if (keyPath.find(L'\\') == WString::npos) keyPath += L'\\';
    RegKeyHandle key = OpenRegistryPath(keyPath, KEY_QUERY_VALUE | (use64 ? KEY_WOW64_64KEY : 0));
    WString text;
    if (!key || !ReadRegistryValueText(key.get(), valueName, text)) return WString();
    return text;
}

class MachineReferenceResolver : public ReferenceResolver {
public:
    explicit MachineReferenceResolver(bool use64) : use64_(use64) {}
    bool FolderProperty(const WString& name, WString& folder) const override {
        return ResolveFolderProperty(name, use64_, folder);
    }
    bool EnvironmentVariable(const WString& name, WString& value) const override {
        return ReadEnvironmentVariable(name, value);
    }
    WString RegistryValue(const WString& path) const override { return ReadRegistryReference(path, use64_); }

private:
    bool use64_;
};

}  // namespace

WString ExpandText(const WString& text, bool use64) {
    return ExpandReferences(text, MachineReferenceResolver(use64));
}

WString ExpandLocationText(const WString& text) {
    return ExpandReferences(text, MachineReferenceResolver(false), true);
}

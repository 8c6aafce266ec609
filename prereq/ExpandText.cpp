/*
 * Replaces [folder], %variable% and !registry value! references in a text, scanning once from left
 * to right. The scanner only finds the references; a resolver supplies their values, here from the
 * machine in the chosen registry view. Inserted values are not scanned again, so a "%" inside one
 * stays plain text.
 */
#include "prereq/ExpandText.h"

#include <windows.h>

#include "prereq/FolderProperty.h"
#include "prereq/MachineFolderLookups.h"
#include "prereq/RegistryPath.h"
#include "prereq/RegistrySearch.h"

namespace {

wchar_t ClosingCharacter(wchar_t opening) { return opening == L'[' ? L']' : opening; }

// "root\key\value": the key is the text between the first and the last "\", so "HKCU\Name"
// reads a value of the root key itself.
WString ReadRegistryReference(const WString& path, bool use64) {
    WString keyPath, valueName;
    if (!SplitValuePath(path, keyPath, valueName)) return WString();
    // "HKCU\Name" leaves the bare root "HKCU" as the key path, which becomes "HKCU\".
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
    WString EnvironmentVariable(const WString& name) const override {
        WString value;
        return MachineFolderLookups().EnvironmentVariable(name, value) ? value : WString();
    }
    WString RegistryValue(const WString& path) const override { return ReadRegistryReference(path, use64_); }

private:
    bool use64_;
};

}  // namespace

WString ExpandReferences(const WString& text, const ReferenceResolver& resolver, bool keepUnsetVariables) {
    WString result;
    size_t position = 0;
    for (;;) {
        const size_t open = text.find_first_of(L"[%!", position);
        if (open == WString::npos) {
            result.append(text, position, WString::npos);
            return result;
        }
        result.append(text, position, open - position);
        const wchar_t opening = text[open];
        const size_t close = text.find(ClosingCharacter(opening), open + 1);
        // An opening character without its partner ends the expansion: in "50% of [X]" the lone
        // "%" makes the whole rest, [X] included, plain text.
        if (close == WString::npos) {
            result.append(text, open, WString::npos);
            return result;
        }
        // In "a[X]b" open is 1 and close is 3, so the name is "X" and the scan resumes at 4.
        // References do not nest: "[%A%]" asks for a folder named "%A%".
        const WString name = text.substr(open + 1, close - open - 1);
        switch (opening) {
        case L'[': {
            WString folder;
            if (resolver.FolderProperty(name, folder))
                result += folder;
            else
                result.append(text, open, close - open + 1);
            break;
        }
        case L'%': {
            WString value = resolver.EnvironmentVariable(name);
            // A variable set to empty text cannot be told from an unset one here, so both keep
            // their percent signs when asked to.
            if (value.empty() && keepUnsetVariables)
                result.append(text, open, close - open + 1);
            else
                result += value;
            break;
        }
        // Only "!" is left; a value that cannot be read vanishes from the text.
        default: result += resolver.RegistryValue(name); break;
        }
        position = close + 1;
    }
}

WString ExpandText(const WString& text, bool use64) {
    return ExpandReferences(text, MachineReferenceResolver(use64));
}

WString ExpandLocationText(const WString& text) {
    // Unset variables stay visible in a location, and registry references use the process's
    // default view.
    return ExpandReferences(text, MachineReferenceResolver(false), true);
}

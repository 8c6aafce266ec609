/*
 * Replaces [name], %name% and !name! references with values from a resolver, in one pass from left
 * to right. Inserted values are not scanned again, so a reference inside one stays as it is.
 */
#include "config/ExpandText.h"

namespace {

wchar_t ClosingCharacter(wchar_t opening) { return opening == L'[' ? L']' : opening; }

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
        // Without a closing character the rest is copied literally, later references included.
        if (close == WString::npos) {
            result.append(text, open, WString::npos);
            return result;
        }
        const WString name = text.substr(open + 1, close - open - 1);
        switch (opening) {
        case L'[': {
            WString folder;
            // An unknown folder property stays in the text with its brackets.
            if (resolver.FolderProperty(name, folder))
                result += folder;
            else
                result.append(text, open, close - open + 1);
            break;
        }
        case L'%': {
            WString value;
            // An unset variable disappears, percent signs included, unless keepUnsetVariables is
            // true.
            if (resolver.EnvironmentVariable(name, value))
                result += value;
            else if (keepUnsetVariables)
                result.append(text, open, close - open + 1);
            break;
        }
        // Only "!" is left here; whatever the resolver returns is inserted.
        default: result += resolver.RegistryValue(name); break;
        }
        position = close + 1;
    }
}

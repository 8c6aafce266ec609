#pragma once
#include <vector>

#include "config/IniDocument.h"

// Configuration text for the tests: every line followed by CR LF, as the authoring tool writes it.
inline WString IniText(const std::vector<const wchar_t*>& lines) {
    WString text;
    for (const wchar_t* line : lines) {
        text += line;
        text += L"\r\n";
    }
    return text;
}

inline IniDocument ParseIni(const std::vector<const wchar_t*>& lines) {
    IniDocument document;
    document.Parse(IniText(lines));
    return document;
}

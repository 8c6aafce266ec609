#pragma once
#include <windows.h>

#include <cwchar>

#include "platform/core/WString.h"

// A dialog template built in memory (DLGTEMPLATE with its font, then DLGITEMTEMPLATE items), for
// dialogs that are not resources. Units are dialog units.
class DialogTemplate {
public:
    enum ControlClass : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

    DialogTemplate(DWORD style, DWORD extendedStyle, short width, short height, const wchar_t* caption,
                   const wchar_t* fontName, WORD pointSize);
    void AddControl(WORD id, ControlClass controlClass, DWORD style, short x, short y, short width, short height,
                    const wchar_t* text);

    // The template's 16-bit words; a string's heap buffer is aligned well enough for it.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }
    const WString& words() const { return words_; }

private:
    void Add(WORD value) { words_ += static_cast<wchar_t>(value); }
    void AddDword(DWORD value);
    void AddText(const wchar_t* text) { words_.append(text, wcslen(text) + 1); }

    WString words_;
};

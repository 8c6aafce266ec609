#include "platform/diagnostics/DialogTemplate.h"

namespace {
constexpr size_t kItemCountIndex = 4;  // after the style and the extended style
}

DialogTemplate::DialogTemplate(DWORD style, DWORD extendedStyle, short width, short height, const wchar_t* caption,
                               const wchar_t* fontName, WORD pointSize) {
    AddDword(style | DS_SETFONT);
    AddDword(extendedStyle);
    // Item count, position, size, no menu, the standard dialog class.
    for (short value : {short(0), short(0), short(0), width, height, short(0), short(0)}) Add(value);
    AddText(caption);
    Add(pointSize);
    AddText(fontName);
}

void DialogTemplate::AddControl(WORD id, ControlClass controlClass, DWORD style, short x, short y, short width,
                                short height, const wchar_t* text) {
    if (words_.size() % 2) Add(0);  // items start on a DWORD boundary
    AddDword(style);
    AddDword(0);
    // Position, size, id, a predefined class by its atom.
    for (short value : {x, y, width, height, short(id), short(-1), short(controlClass)}) Add(value);
    AddText(text);
    Add(0);  // no creation data
    ++words_[kItemCountIndex];
}

void DialogTemplate::AddDword(DWORD value) {
    Add(LOWORD(value));
    Add(HIWORD(value));
}

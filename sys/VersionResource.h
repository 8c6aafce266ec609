#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/core/SystemLibrary.h"
#include "platform/core/WString.h"

// The version resource of one file, read through version.dll from the system folder.
class VersionResource {
public:
    VersionResource();

    // 0, or the error code of the failing step (8 when the block cannot be allocated).
    uint32_t Load(const WString& path);
    // The fixed file information; null when the block has none.
    const VS_FIXEDFILEINFO* FixedInfo() const;
    // Language and code page of the first "\VarFileInfo\Translation" entry; false without one.
    bool FirstTranslation(WORD& language, WORD& codePage) const;
    // A string value such as "\StringFileInfo\040904b0\ProductName"; false when it is
    // missing or empty.
    bool QueryString(const WString& subBlock, WString& text) const;

private:
    bool Query(const wchar_t* subBlock, void*& value, UINT& length) const;

    SystemLibrary library_;
    std::vector<BYTE> block_;
};

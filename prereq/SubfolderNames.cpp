#include "prereq/SubfolderNames.h"

#include <windows.h>

#include "platform/core/UniqueHandle.h"

std::vector<WString> SubfolderNames(const WString& folder, FolderLinks links) {
    std::vector<WString> names;
    WIN32_FIND_DATAW entry;
    FindHandle find(::FindFirstFileW((folder + L"*").c_str(), &entry));
    if (!find) return names;
    do {
        const WString name = entry.cFileName;
        const bool skipped = links == FolderLinks::Skipped && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !skipped && name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(find.get(), &entry));
    return names;
}

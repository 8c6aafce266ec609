/*
 * Copies the texts of the chainer's own section into a struct. found is set even if the section
 * holds none of the keys, which tells an empty section from a missing one.
 */
#include "config/ChainerOptions.h"

#include "config/IniValues.h"

LoadedChainerOptions LoadChainerOptions(const IniDocument& document) {
    LoadedChainerOptions loaded;
    const IniSection* section = document.FindSection(L"PREREQ_CHAINER");
    if (section == nullptr) return loaded;
    loaded.found = true;
    ReadText(*section, L"CleanupFiles", loaded.options.CleanupFiles);
    ReadText(*section, L"CleanupFolders", loaded.options.CleanupFolders);
    ReadText(*section, L"LogFile", loaded.options.LogFile);
    ReadText(*section, L"CleanupScript", loaded.options.CleanupScript);
    ReadText(*section, L"ResultFile", loaded.options.ResultFile);
    return loaded;
}

#include "app/CleanUp.h"

#include <windows.h>

#include "app/CleanupPaths.h"
#include "platform/diagnostics/Logger.h"
#include "platform/core/UniqueHandle.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"

namespace {

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// What the file functions are given for a listed path: an extended path as written (that is
// the text the existence check found, trailing dots and all), or the full path Windows makes
// of any other text, which is the file the check found. Empty for an extended path that is no
// drive or network path: its text without the prefix would be read as a relative path.
WString DeletionPath(const WString& listed) {
    if (HasExtendedPrefix(listed)) return IsExtendedDriveOrUncPath(listed) ? listed : WString();
    const WString full = FullPathOf(listed);
    return IsFullPath(full) ? ToExtendedPath(full) : WString();
}

void LogLeftAlone(const wchar_t* label, const WString& path) {
    if (LoggingEnabled) Logger::WriteLine(label + path);
}

}  // namespace

size_t CountEntries(const WString& path) {
    // "\*" alone would list the top of the current drive.
    if (path.empty()) return 0;
    WIN32_FIND_DATAW data;
    FindHandle find(::FindFirstFileW(ToExtendedPath(path + L"\\*").c_str(), &data));
    if (!find) return 0;
    size_t count = 0;
    do {
        if (!IsDotEntry(data.cFileName)) ++count;
    } while (::FindNextFileW(find.get(), &data));
    return count;
}

void CleanUp(CleanupSettings& settings) {
    const WString stop = FolderRemovalStop(settings.cleanupRoot);
    for (const WString& listed : settings.filesToDelete) {
        const WString path = DeletionPath(listed);
        if (path.empty()) {
            LogLeftAlone(L"Not deleted (not a drive or network path):", listed);
            continue;
        }
        // The configuration file is the one the chainer read, beside its own executable, which
        // the script is handed whatever lies on the way; it goes, but no folder behind a link.
        const bool throughLink = PassesThroughFolderLink(path);
        if (throughLink && listed != settings.configurationFile) {
            LogLeftAlone(L"Not deleted (reached through a link):", listed);
            continue;
        }
        if (!DeleteFileEvenIfReadOnly(path)) {
            LogLeftAlone(L"Not deleted (a folder, a link, missing or in use):", listed);
            continue;
        }
        if (!throughLink) RemoveFolderAndParents(FolderOf(path), stop);
    }
    // A folder may hold the one entry the script removes first (the executable, or the next
    // folder down); with more in it, it is not the package's alone.
    std::vector<WString> kept;
    for (const WString& path : settings.scriptRunPaths) {
        const size_t allowance = FolderExists(path) ? 1 : 0;
        if (CountEntries(path) <= allowance) kept.push_back(path);
    }
    settings.scriptRunPaths = std::move(kept);
}

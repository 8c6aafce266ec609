#include "app/CleanupSettings.h"

#include "app/CleanupPaths.h"
#include "config/ChainerOptions.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"

CleanupSettings LoadCleanupSettings(const IniDocument& document, const WString& iniPath, const WString& modulePath) {
    CleanupSettings settings;
    LoadedChainerOptions loaded = LoadChainerOptions(document);
    if (!loaded.found) return settings;
    const ChainerOptions& options = loaded.options;

    const WString packageFolder = PackageFolderFor(options.CleanupFolders, FolderOf(modulePath));
    settings.cleanupScript = options.CleanupScript;
    // The script is asked to remove its own file only when that file is the package's.
    if (IsInPackageFolders(options.CleanupScript, packageFolder))
        AddScriptRunPath(settings.scriptRunPaths, options.CleanupScript);
    settings.cleanupRoot = options.CleanupFolders;

    for (const WString& item : SplitCleanupFiles(options.CleanupFiles)) {
        if (GetFileInfo(item) == 0 && MayDeleteListedFile(item, settings.cleanupRoot, packageFolder))
            settings.filesToDelete.push_back(item);
    }
    settings.filesToDelete.push_back(iniPath);

    AddScriptRunPath(settings.scriptRunPaths, modulePath);
    for (const WString& folder : FoldersUpToRoot(modulePath, settings.cleanupRoot))
        AddScriptRunPath(settings.scriptRunPaths, folder);
    return settings;
}

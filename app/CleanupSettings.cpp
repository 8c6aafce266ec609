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

    settings.cleanupScript = options.CleanupScript;
    AddScriptRunPath(settings.scriptRunPaths, options.CleanupScript);
    settings.cleanupRoot = options.CleanupFolders;

    for (const WString& item : SplitCleanupFiles(options.CleanupFiles)) {
        if (GetFileInfo(item) == 0 && MayDeleteListedFile(item, settings.cleanupRoot))
            settings.filesToDelete.push_back(item);
    }
    settings.configurationFile = iniPath;
    settings.filesToDelete.push_back(iniPath);

    AddScriptRunPath(settings.scriptRunPaths, modulePath);
    for (const WString& folder : FoldersUpToRoot(modulePath, settings.cleanupRoot))
        AddScriptRunPath(settings.scriptRunPaths, folder);
    return settings;
}

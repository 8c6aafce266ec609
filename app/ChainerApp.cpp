#include "app/ChainerApp.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "app/ChainerDriver.h"
#include "app/CleanUp.h"
#include "app/LayoutCommand.h"
#include "app/LayoutRun.h"
#include "app/RunCleanupScript.h"
#include "config/ChainerConfig.h"
#include "config/ChainerOptions.h"
#include "config/IniDocument.h"
#include "platform/core/FormatText.h"
#include "platform/core/InteractiveMode.h"
#include "platform/core/StringResources.h"
#include "platform/core/UniqueHandle.h"
#include "platform/diagnostics/ExceptionHandling.h"
#include "platform/diagnostics/Logger.h"
#include "res/resource.h"
#include "sys/FileOperations.h"
#include "sys/ModulePath.h"
#include "sys/Path.h"
#include "sys/ProcessExecution.h"
#include "sys/WindowsVersion.h"

namespace {

// The configuration file is UTF-16LE; its two-byte mark is skipped, not checked.
WString ReadConfigurationText(const WString& path, DWORD size) {
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || size < 2) return WString();
    if (::SetFilePointer(file.get(), 2, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return WString();
    DWORD bytes = size - 2;
    WString text(bytes / 2, L'\0');
    if (text.empty()) return WString();
    DWORD read = 0;
    // Only whole code units are read; an odd trailing byte is dropped.
    if (!::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr) ||
        read == 0)
        return WString();
    text.resize(read / sizeof(wchar_t));
    return text;
}


enum class InstallerWait { Free, Closed, Failed };

// Another Windows Installer execution in progress holds this mutex; the run waits for it
// before anything is evaluated. The wait has no limit, so the person may end it by closing
// the status window.
InstallerWait WaitForWindowsInstaller(StatusWindow& statusWindow) {
    KernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\_MSIExecute"));
    if (!mutex) return ::GetLastError() == ERROR_FILE_NOT_FOUND ? InstallerWait::Free : InstallerWait::Failed;
    statusWindow.ShowText(IDS_WAITING_FOR_INSTALLER, false);
    // The window is up and must keep answering (a window that does not is "not responding",
    // and other programs' broadcasts wait for it): no limit, but messages.
    HANDLE closing = statusWindow.closeRequested();
    const int signalled =
        closing ? WaitWithMessagePump(mutex.get(), closing) : (WaitWithMessagePump(mutex.get()) ? 0 : -1);
    if (signalled == 1) return InstallerWait::Closed;
    if (signalled != 0) return InstallerWait::Failed;
    // The successful wait made this thread the owner. Holding it would make the Windows
    // Installer think an installation is still running and refuse our own MSI packages.
    ::ReleaseMutex(mutex.get());
    return InstallerWait::Free;
}

LayoutCommand ReadCommandLine() {
    int count = 0;
    LocalMemoryHandle list(::CommandLineToArgvW(::GetCommandLineW(), &count));
    const auto* words = static_cast<const wchar_t* const*>(list.get());
    return words && count > 1 ? ParseLayoutCommand(count - 1, words + 1) : LayoutCommand();
}

}  // namespace

ChainerApp::~ChainerApp() {
    CleanUp(cleanup_);
    RunCleanupScript(cleanup_);
}

int ChainerApp::Run() {
    // In full: a package unpacked deep in a folder tree lies beyond 260 characters, and a cut
    // path would name no configuration file and end the run as if there were none.
    LayoutCommand layout = ReadCommandLine();
    // A folder given on the command line is taken from where the command was typed.
    if (!layout.folder.empty()) layout.folder = FullPathOf(layout.folder);
    modulePath_ = ModulePath();
    moduleFolder_ = FolderOf(modulePath_);

    iniPath_ = moduleFolder_;
    EnsureTrailingBackslash(iniPath_);
    iniPath_ += WithoutExtension(FileNameOf(modulePath_)) + L".ini";

    WIN32_FIND_DATAW found;
    FindHandle find(::FindFirstFileW(ToExtendedPath(iniPath_).c_str(), &found));
    if (!find) return Finish(0, nullptr);
    find.reset();

    IniDocument document;
    WString text = ReadConfigurationText(ToExtendedPath(iniPath_), found.nFileSizeLow);
    if (!text.empty()) document.Parse(text);

    ChainerConfig config = LoadChainerConfig(document);
    if (!layout.folder.empty()) config.General.DownloadFolder = layout.folder;
    // A layout leaves the medium as it found it but for the files it lays out: no clean-up, the
    // configuration file above all (the later run from that medium needs it).
    if (!layout.layout) cleanup_ = LoadCleanupSettings(document, iniPath_, modulePath_);

    LoadedChainerOptions chainerOptions = LoadChainerOptions(document);
    if (chainerOptions.found && !chainerOptions.options.LogFile.empty()) {
        LoggingEnabled = true;
        Logger::SetLogFile(chainerOptions.options.LogFile);
    }
    // A layout writes nothing but the files it lays out.
    if (!layout.layout && !chainerOptions.options.ResultFile.empty())
        resultFile_ = std::make_unique<RunResultFile>(chainerOptions.options.ResultFile, moduleFolder_, modulePath_, config);

    silentMode_ = config.IsSilent();
    InteractiveMode = !silentMode_;
    if (silentMode_) KeepSystemFaultDialogsAway();

    extractor_.Open(modulePath_);
    extractor_.SetBaseFolder(config.ResolvedExtractionFolder());
    extractor_.SetFilesPresent(true);

    productTitle_ = modulePath_;
    WString productName;
    if (ReadProductName(modulePath_, productName)) productTitle_ = productName;
    windowTitle_ = FormatWithString(LoadResourceString(IDS_SETUP_TITLE), productTitle_);
    statusWindow_.SetStrings(modulePath_, windowTitle_, productTitle_);
    statusWindow_.ShowText(IDS_PREPARING, false);

    ::SetCurrentDirectoryW(moduleFolder_.c_str());

    // Nothing is installed: no other installation is in the way.
    if (layout.layout) return Finish(RunLayout(config, extractor_, statusWindow_), nullptr);

    switch (WaitForWindowsInstaller(statusWindow_)) {
        case InstallerWait::Free: break;
        case InstallerWait::Closed:
            // As a Cancel in the progress dialog: the person stopped the setup, nothing failed.
            if (LoggingEnabled) Logger::WriteLine(L"Waiting for another installation was canceled.");
            return Finish(0, L"installer-wait-closed");
        case InstallerWait::Failed: return Finish(1, L"installer-wait-failed");
    }

    return Finish(RunChainerDriver(config, extractor_, statusWindow_, resultFile_.get()), nullptr);
}

int ChainerApp::Finish(int code, const wchar_t* decidedBy) {
    if (resultFile_) resultFile_->Write(code, decidedBy);
    return exitCode_ = code;
}

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "install/DirectCommand.h"
#include "support/TestSupport.h"

namespace {

// The 32-bit system folder with its final "\", asked of Windows another way than the product does.
std::wstring SystemFolderX86() {
    wchar_t buffer[MAX_PATH];
    UINT length = GetSystemWow64DirectoryW(buffer, MAX_PATH);  // fails on a 32-bit Windows
    if (length == 0 || length >= MAX_PATH) length = GetSystemDirectoryW(buffer, MAX_PATH);
    return std::wstring(buffer, length) + L"\\";
}

}  // namespace

TEST(DirectCommand, BuildsTheMsiexecOrInstallerCommand) {
    const std::wstring msiexec = SystemFolderX86() + L"msiexec.exe";
    const struct {
        const char* name;
        const wchar_t* setupPath;
        const wchar_t* commandLine;
        std::wstring application;
        const wchar_t* expectedCommandLine;
    } cases[] = {
        {"package", L"C:\\Temp\\pkg.msi", L"/qn", msiexec, L" /i \"C:\\Temp\\pkg.msi\" /qn"},
        {"package, empty command line", L"C:\\Temp\\pkg.msi", L"", msiexec, L" /i \"C:\\Temp\\pkg.msi\""},
        {"package, command line with its own blank", L"C:\\Temp\\pkg.msi", L" /qn", msiexec,
         L" /i \"C:\\Temp\\pkg.msi\" /qn"},
        {"package, extension in capitals", L"C:\\Temp\\PKG.MSI", L"/qn", msiexec, L" /i \"C:\\Temp\\PKG.MSI\" /qn"},
        {"package, long-path prefix dropped", L"\\\\?\\C:\\Temp\\pkg.msi", L"/qn", msiexec,
         L" /i \"C:\\Temp\\pkg.msi\" /qn"},
        {"package on a share, long-path prefix dropped", L"\\\\?\\UNC\\srv\\share\\pkg.msi", L"/qn", msiexec,
         L" /i \"\\\\srv\\share\\pkg.msi\" /qn"},
        {"installer", L"C:\\Temp\\setup.exe", L"/q", L"C:\\Temp\\setup.exe", L"\"C:\\Temp\\setup.exe\"  /q"},
        {"installer, empty command line", L"C:\\Temp\\setup.exe", L"", L"C:\\Temp\\setup.exe",
         L"\"C:\\Temp\\setup.exe\" "},
        {"installer, command line with its own blank", L"C:\\Temp\\setup.exe", L" /q", L"C:\\Temp\\setup.exe",
         L"\"C:\\Temp\\setup.exe\"  /q"},
        {"installer, long-path prefix kept in both", L"\\\\?\\C:\\Temp\\setup.exe", L"/q",
         L"\\\\?\\C:\\Temp\\setup.exe", L"\"\\\\?\\C:\\Temp\\setup.exe\"  /q"},
        {"msix is no Windows Installer package", L"C:\\Temp\\pkg.msix", L"/q", L"C:\\Temp\\pkg.msix",
         L"\"C:\\Temp\\pkg.msix\"  /q"},
        {"nor is a patch", L"C:\\Temp\\pkg.msp", L"/q", L"C:\\Temp\\pkg.msp", L"\"C:\\Temp\\pkg.msp\"  /q"},
        {"only the file name's extension counts", L"C:\\pkg.msi\\setup.exe", L"", L"C:\\pkg.msi\\setup.exe",
         L"\"C:\\pkg.msi\\setup.exe\" "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DirectCommand command = BuildDirectCommand(c.setupPath, c.commandLine);
        EXPECT_EQ(command.application, c.application);
        EXPECT_EQ(command.commandLine, c.expectedCommandLine);
    }
}

TEST(DirectCommand, ExpandsFolderPropertiesInTheCommandLine) {
    const std::wstring system = SystemFolderX86();
    EXPECT_EQ(BuildDirectCommand(L"C:\\Temp\\pkg.msi", L"/qn LOG=[SystemFolder]x.log").commandLine,
              L" /i \"C:\\Temp\\pkg.msi\" /qn LOG=" + system + L"x.log");
    EXPECT_EQ(BuildDirectCommand(L"C:\\Temp\\setup.exe", L"[SystemFolder]").commandLine,
              L"\"C:\\Temp\\setup.exe\"  " + system);
    // The installer path itself is not expanded: it is a real path already.
    EXPECT_EQ(BuildDirectCommand(L"C:\\[SystemFolder]\\setup.exe", L"").application, L"C:\\[SystemFolder]\\setup.exe");
}

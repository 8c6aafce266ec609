// File sources of the transfer engine: the share check and the copy through the partial file.
#include "download/FileTransfer.h"

#include <windows.h>
#include <winnetwk.h>

#include "download/CredentialRequest.h"
#include "download/FileCopyProgress.h"
#include "download/ProgressSink.h"
#include "download/TransferEngine.h"
#include "platform/core/SystemLibrary.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"

namespace {

using AddConnectionFn = decltype(&::WNetAddConnection2W);

AddConnectionFn AddConnection() {
    // mpr.dll is not one of the DLLs that Windows always takes from the system folder.
    static SystemLibrary library(L"mpr.dll");
    static const AddConnectionFn function = library.Get<AddConnectionFn>("WNetAddConnection2W");
    return function;
}

bool IsLogonRefused(std::uint32_t code) {
    return code == ERROR_INVALID_PASSWORD || code == ERROR_LOGON_FAILURE || code == ERROR_BAD_USERNAME;
}

std::uint32_t ConnectShare(const WString& folder, const UrlParts& parts) {
    AddConnectionFn add = AddConnection();
    if (!add) return ERROR_PROC_NOT_FOUND;
    WString remote = folder;
    NETRESOURCEW resource{};
    resource.dwType = RESOURCETYPE_DISK;
    resource.lpRemoteName = remote.data();
    const DWORD result = add(&resource, parts.password.empty() ? nullptr : parts.password.c_str(),
                             parts.user.c_str(), 0);
    // No network provider took the request (Wine never has one): the share may still be
    // reachable as it is, so the look-up decides.
    if (result == ERROR_NO_NETWORK) return 0;
    return result;
}

}  // namespace

std::uint32_t CheckFileSource(ProgressSink* sink, const WString& url, const UrlParts& parts,
                              const WString& sourcePath, std::uint64_t& total) {
    total = 0;
    std::uint32_t result = 0;
    if (!parts.user.empty()) {
        const size_t slash = sourcePath.rfind(L'\\');
        result = ConnectShare(slash == WString::npos ? sourcePath : sourcePath.substr(0, slash), parts);
    }
    if (result == 0) {
        FileInfo info;
        result = GetFileInfo(sourcePath, &info);
        if (result == 0) total = info.size;
    }
    if (IsLogonRefused(result)) RequestCredentials(sink, url);
    return result;
}

std::uint32_t TransferEngine::CopyLocalFile(const Source& source) {
    std::uint32_t result = CreateDirectories(partialPath_, false);
    if (result != 0) return Fail(nullptr, result);
    FileCopyProgress progress;
    progress.sink = sink_;
    // Every copy starts again from the beginning: an existing partial file is overwritten.
    if (!::CopyFileExW(ToExtendedPath(source.localPath).c_str(), ToExtendedPath(partialPath_).c_str(),
                       &CopyProgressRoutine, &progress, nullptr, 0))
        return Fail(nullptr, ::GetLastError());
    bytesFetched_ = source.total;
    FileHandle none;
    return FinishFile(none);
}

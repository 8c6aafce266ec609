/*
 * Decides whether a log folder or log file may be used, from the folder's owner and from the
 * file's attributes and link count. Both checks question an open handle instead of the path, so
 * what is judged is the very object that was opened. The functions that open something gather the
 * facts and pass them to a predicate that works on its arguments alone. A folder or file whose
 * facts cannot be read is refused.
 */
#include "platform/diagnostics/SharedLogFolder.h"

#include <aclapi.h>

#include <vector>

#include "sys/Path.h"

namespace {

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buffer;
    return ::CreateWellKnownSid(type, nullptr, buffer, &size) && ::EqualSid(sid, buffer);
}

// The user of this process's token, in a buffer that holds the SID it points to.
std::vector<BYTE> CurrentTokenUser() {
    KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    DWORD size = 0;
    // The call without a buffer is expected to fail and to leave the needed size in size; any
    // other outcome gives an empty result.
    if (::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return {};
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    return buffer;
}

}  // namespace

bool IsTrustedLogFolderOwner(PSECURITY_DESCRIPTOR descriptor, PSID currentUser) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!descriptor || !::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner ||
        !::IsValidSid(owner))
        return false;
    if (IsWellKnown(owner, WinBuiltinAdministratorsSid) || IsWellKnown(owner, WinLocalSystemSid)) return true;
    // Without a current user only the two well-known owners above are accepted.
    return currentUser && ::IsValidSid(currentUser) && ::EqualSid(owner, currentUser);
}

bool IsPlainLogFile(const BY_HANDLE_FILE_INFORMATION& information) {
    return (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && information.nNumberOfLinks <= 1;
}

bool IsTrustedLogFolder(const WString& folder) {
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS, and READ_CONTROL is
    // enough to read the owner.
    FileHandle handle(::CreateFileW(ToExtendedPath(folder).c_str(), READ_CONTROL,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) return false;
    LocalMemoryHandle descriptor;
    PSID owner = nullptr;
    if (::GetSecurityInfo(handle.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                          nullptr, reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.put())) != ERROR_SUCCESS)
        return false;
    // currentUser points into this buffer, so the vector has to live until the comparison is done.
    std::vector<BYTE> user = CurrentTokenUser();
    PSID currentUser = user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    return IsTrustedLogFolderOwner(descriptor.get(), currentUser);
}

FileHandle OpenPlainLogFile(const WString& path, DWORD& status) {
    // With FILE_APPEND_DATA and no FILE_WRITE_DATA, each write goes to the current end of the
    // file, also when another process has added lines.
    FileHandle file(::CreateFileW(ToExtendedPath(path).c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // Taken before the information call below, which can replace the last error.
    status = ::GetLastError();
    if (!file) return file;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file.get(), &information) || !IsPlainLogFile(information)) {
        file.reset();
        status = ERROR_ACCESS_DENIED;
    }
    return file;
}

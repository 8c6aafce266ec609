#include "sys/FileHold.h"

#include "sys/Path.h"

FileHold FileHold::Take(const WString& path) {
    FileHold hold;
    // Read sharing only: installers and digests still read it, nothing can change or replace it.
    hold.file_.reset(::CreateFileW(ToExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (hold.file_ && !IdentityOf(hold.file_.get(), &hold.identity_)) {
        const DWORD error = ::GetLastError();
        hold.file_.reset();
        ::SetLastError(error);
    }
    return hold;
}

bool FileHold::Size(std::uint64_t* size) const {
    LARGE_INTEGER value;
    if (!file_ || !::GetFileSizeEx(file_.get(), &value)) return false;
    *size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
}

bool FileHold::IdentityOf(HANDLE file, Identity* identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return false;
    *identity = Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

bool FileHold::IsAt(const WString& path) const {
    if (!file_) return false;
    // Attributes only: such an open neither meets the hold's sharing nor opens a folder.
    FileHandle probe(::CreateFileW(ToExtendedPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    Identity found;
    return probe && IdentityOf(probe.get(), &found) && found == identity_;
}

#include "sys/FileHold.h"

#include "sys/Path.h"

FileHold FileHold::Take(const WString& path) {
    FileHold hold;
    // Read sharing only: installers and digests still read it, nothing can change or replace it.
    hold.file_.reset(::CreateFileW(ToExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return hold;
}

bool FileHold::Size(std::uint64_t* size) const {
    LARGE_INTEGER value;
    if (!file_ || !::GetFileSizeEx(file_.get(), &value)) return false;
    *size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
}

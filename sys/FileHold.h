#pragma once
#include <cstdint>

#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"

// A file kept open so that others may read it but nobody may write, delete or rename it for as
// long as it is held: what was checked is what gets run. It cannot be taken while another
// handle is open for writing or deleting, so a held file has no writer at all.
class FileHold {
public:
    FileHold() = default;
    // Empty when the file cannot be opened that way; the reason is in GetLastError.
    static FileHold Take(const WString& path);

    bool held() const { return file_.valid(); }
    // For reading only; the hold keeps it.
    HANDLE get() const { return file_.get(); }
    explicit operator bool() const { return held(); }
    // False when the size cannot be read.
    bool Size(std::uint64_t* size) const;
    // True when the path still opens the held file itself. A hold does not keep the folders
    // above the file from being renamed, so the same path may lead to another file by now.
    bool IsAt(const WString& path) const;
    void Release() { file_.reset(); }

private:
    // Which file: read when the hold is taken, because Wine answers another volume for an open
    // file once a folder above it has been renamed.
    struct Identity {
        DWORD volume = 0;
        DWORD indexHigh = 0;
        DWORD indexLow = 0;
        bool operator==(const Identity&) const = default;
    };
    static bool IdentityOf(HANDLE file, Identity* identity);

    FileHandle file_;
    Identity identity_;
};

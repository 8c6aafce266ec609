#pragma once
#include <windows.h>

#include <cstdint>

class ProgressSink;

// The state of one file copy as CopyFileExW reports it: the sink hears of the start, then at
// most every 200 ms (and once the whole size is reached) of the bytes since its last report.
struct FileCopyProgress {
    ProgressSink* sink = nullptr;
    bool reportStart = true;
    std::uint64_t totalSize = 0;
    std::uint64_t reported = 0;
    std::uint64_t accumulated = 0;
    std::uint32_t lastTick = 0;
    std::uint64_t lastPosition = 0;
    std::uint32_t unit = 1;

    // One call of the copy routine at tick count now: PROGRESS_CONTINUE or PROGRESS_CANCEL.
    DWORD OnCopyProgress(DWORD reason, std::uint64_t totalBytes, std::uint64_t transferred, std::uint32_t now);
};

// The routine given to CopyFileExW, with a FileCopyProgress as its data.
DWORD CALLBACK CopyProgressRoutine(LARGE_INTEGER totalFileSize, LARGE_INTEGER totalBytesTransferred,
                                   LARGE_INTEGER streamSize, LARGE_INTEGER streamBytesTransferred,
                                   DWORD streamNumber, DWORD callbackReason, HANDLE sourceFile,
                                   HANDLE destinationFile, LPVOID data);

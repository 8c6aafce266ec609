#include "download/FileCopyProgress.h"

#include "download/ProgressSink.h"

namespace {

constexpr std::uint32_t kReportIntervalMs = 200;
constexpr std::int32_t kTransferKind = 1;

}  // namespace

DWORD FileCopyProgress::OnCopyProgress(DWORD reason, std::uint64_t totalBytes, std::uint64_t transferred,
                                       std::uint32_t now) {
    if (reason == CALLBACK_STREAM_SWITCH) {
        lastPosition = 0;
        if (reportStart && sink) {
            accumulated = 0;
            lastTick = 0;
            reported = 0;
            totalSize = totalBytes;
            sink->OnTransferStart(kTransferKind, totalSize, nullptr);
        }
    }
    if (sink && sink->IsCancelRequested()) return PROGRESS_CANCEL;

    // A total at or below lastPosition counts as no movement; the plain unsigned difference would
    // wrap to a huge count.
    const std::uint64_t moved = transferred > lastPosition ? transferred - lastPosition : 0;
    const std::uint64_t count = moved / (unit ? unit : 1);
    if (count > 0) {
        lastPosition = transferred;
        accumulated += count;
        // The unsigned tick difference stays right when the counter wraps. For 1000 bytes, reports
        // at 300 and 1000 pass on 300 and then 700, the last even within the interval.
        if (sink && (now - lastTick >= kReportIntervalMs || accumulated >= totalSize)) {
            sink->OnProgress(accumulated - reported);
            lastTick = now;
            reported = accumulated;
        }
    }
    return PROGRESS_CONTINUE;
}

DWORD CALLBACK CopyProgressRoutine(LARGE_INTEGER totalFileSize, LARGE_INTEGER totalBytesTransferred,
                                   LARGE_INTEGER /*streamSize*/, LARGE_INTEGER /*streamBytesTransferred*/,
                                   DWORD /*streamNumber*/, DWORD callbackReason, HANDLE /*sourceFile*/,
                                   HANDLE /*destinationFile*/, LPVOID data) {
    auto* progress = static_cast<FileCopyProgress*>(data);
    return progress->OnCopyProgress(callbackReason, static_cast<std::uint64_t>(totalFileSize.QuadPart),
                                    static_cast<std::uint64_t>(totalBytesTransferred.QuadPart), ::GetTickCount());
}

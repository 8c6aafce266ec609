#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// The line under the progress dialog's text during a download: bytes done and the total when it
// is known, the speed, and the time left once the speed is known ("1.5 MB of 4.0 MB, 320 KB/s,
// 8 s left"). The speed is measured over windows of at least kWindowMs and smoothed across them,
// so that the line neither flickers nor jumps with each read; the line is worth redrawing only
// once per window.
class TransferRate {
public:
    static constexpr std::uint64_t kWindowMs = 250;

    // total 0: not known.
    void Start(std::uint64_t total, std::uint64_t nowMs);
    // Adds bytes received at nowMs; true when a window has closed and the line has changed.
    bool Add(std::uint64_t bytes, std::uint64_t nowMs);
    WString Text() const;

    std::uint64_t done() const { return done_; }
    // Bytes a second, smoothed; 0 until the first window has closed.
    std::uint64_t speed() const { return speed_; }

private:
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    std::uint64_t windowStartMs_ = 0;
    std::uint64_t windowStartBytes_ = 0;
    std::uint64_t speed_ = 0;
};

// "512 B", "1.5 KB", "20.0 MB": one decimal from the kilobyte on (units of 1024).
WString ByteCountText(std::uint64_t bytes);
// "45 s", "3 min 5 s", "2 h 10 min".
WString DurationText(std::uint64_t seconds);

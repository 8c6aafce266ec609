#include "ui/TransferRate.h"

#include "platform/core/DecimalText.h"

void TransferRate::Start(std::uint64_t total, std::uint64_t nowMs) {
    total_ = total;
    done_ = 0;
    windowStartMs_ = nowMs;
    windowStartBytes_ = 0;
    speed_ = 0;
}

bool TransferRate::Add(std::uint64_t bytes, std::uint64_t nowMs) {
    done_ += bytes;
    // A clock that went back starts the window afresh rather than dividing by nothing.
    if (nowMs < windowStartMs_) windowStartMs_ = nowMs;
    const std::uint64_t elapsed = nowMs - windowStartMs_;
    if (elapsed < kWindowMs) return false;
    const std::uint64_t measured = (done_ - windowStartBytes_) * 1000 / elapsed;
    // Each window weighs a third: a stall or a burst moves the figure, never all at once.
    speed_ = speed_ == 0 ? measured : (speed_ * 2 + measured) / 3;
    windowStartMs_ = nowMs;
    windowStartBytes_ = done_;
    return true;
}

WString TransferRate::Text() const {
    WString text = ByteCountText(done_);
    if (total_ != 0) text += L" of " + ByteCountText(total_);
    if (speed_ == 0) return text;
    text += L", " + ByteCountText(speed_) + L"/s";
    if (total_ > done_) text += L", " + DurationText((total_ - done_ + speed_ - 1) / speed_) + L" left";
    return text;
}

WString ByteCountText(std::uint64_t bytes) {
    static const wchar_t* const kUnits[] = {L" KB", L" MB", L" GB", L" TB"};
    if (bytes < 1024) return UnsignedDecimalText(bytes) + L" B";
    int unit = 0;
    std::uint64_t scale = 1024;
    while (unit < 3 && bytes / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    // Tenths, rounded down: the figure never claims more than is there.
    const std::uint64_t tenths = bytes / (scale / 1024) * 10 / 1024;
    return UnsignedDecimalText(tenths / 10) + L"." + UnsignedDecimalText(tenths % 10) + kUnits[unit];
}

WString DurationText(std::uint64_t seconds) {
    if (seconds < 60) return UnsignedDecimalText(seconds) + L" s";
    if (seconds < 3600) return UnsignedDecimalText(seconds / 60) + L" min " + UnsignedDecimalText(seconds % 60) + L" s";
    return UnsignedDecimalText(seconds / 3600) + L" h " + UnsignedDecimalText(seconds % 3600 / 60) + L" min";
}

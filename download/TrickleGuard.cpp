#include "download/TrickleGuard.h"

void TrickleGuard::Feed(std::uint64_t bytes, std::uint64_t nowMs) {
    connectionBytes_ += bytes;
    windowBytes_ += bytes;
    tooSlow_ = false;
    if (nowMs - windowStart_ < trickle::kWindowMs) return;
    tooSlow_ = windowBytes_ < trickle::kMinBytes;
    windowStart_ = nowMs;
    windowBytes_ = 0;
}

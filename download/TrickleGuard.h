#pragma once
#include <cstdint>

// Tells a transfer that still moves but far too slowly to finish (a server that sends a byte
// now and then never trips the silence limit) from a slow but steady link. Fed with the bytes
// of each read and the time, window by window: a window that brought fewer than the minimum
// ends the connection, which is then treated as a drop. A connection that never brought the
// minimum in all counts as fruitless, as one that brought nothing does.
namespace trickle {
// 1 KiB in 30 s is 34 bytes a second: a link that slow cannot fetch an installer in any time
// a user waits, while a slow real link (20 KB/s) moves that in a twentieth of a second. The
// window is the silence limit of one operation, so a stalled and a trickling connection are
// given up alike.
inline constexpr std::uint64_t kMinBytes = 1024;
inline constexpr std::uint64_t kWindowMs = 30000;
}  // namespace trickle

class TrickleGuard {
public:
    // A new connection begins at nowMs.
    void Start(std::uint64_t nowMs) {
        windowStart_ = nowMs;
        windowBytes_ = 0;
        connectionBytes_ = 0;
        tooSlow_ = false;
    }
    void Feed(std::uint64_t bytes, std::uint64_t nowMs);
    // After a pause the user asked for: the time paused is not the link's.
    void RestartWindow(std::uint64_t nowMs) {
        windowStart_ = nowMs;
        windowBytes_ = 0;
    }
    // True once a whole window has passed with fewer than the minimum in it.
    bool GiveUp() const { return tooSlow_; }
    // The connection brought at least the minimum: a reconnection after it is worth its while.
    bool Fruitful() const { return connectionBytes_ >= trickle::kMinBytes; }

private:
    std::uint64_t windowStart_ = 0;
    std::uint64_t windowBytes_ = 0;
    std::uint64_t connectionBytes_ = 0;
    bool tooSlow_ = false;
};

/*
 * Sizes the next read from the pace of the last one, without keeping state.
 */
#include "download/ReadPace.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kReadWindowMicros = 100000;

}  // namespace

std::uint32_t NextReadSize(std::uint32_t announced, std::uint32_t lastRead, std::uint64_t lastMicros,
                           std::uint32_t bufferSize) {
    std::uint64_t wanted = announced;
    if (lastRead > 0) {
        // Widened to 64 bits before multiplying; 4096 bytes in 200000 microseconds give 2048, and
        // a zero time divides by 1.
        const std::uint64_t atPace = static_cast<std::uint64_t>(lastRead) * kReadWindowMicros / std::max<std::uint64_t>(lastMicros, 1);
        wanted = std::max<std::uint64_t>(wanted, std::min<std::uint64_t>(atPace, 2ull * lastRead));
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, bufferSize));
}

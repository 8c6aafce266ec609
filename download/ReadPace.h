#pragma once
#include <cstdint>

// How much the reading loop asks for after the server announced `announced` bytes as
// available. WinINet completes a read only once its buffer is full (or at the end), so a read
// that asks for more than has arrived waits for the link: asking for what arrives in about
// 100 ms keeps a slow link's progress moving and its reads short, while a fast link is read
// with the whole buffer instead of many small announced pieces. The pace is that of the last
// read (`lastRead` bytes over `lastMicros`, from the end of the read before to the end of that
// one); growth is at most twice the last read, so that a burst of bytes already waiting in
// WinINet's own buffer does not pass for a fast link. Never less than announced, never more
// than the buffer; the first read of a connection (lastRead 0) asks for what was announced.
std::uint32_t NextReadSize(std::uint32_t announced, std::uint32_t lastRead, std::uint64_t lastMicros,
                           std::uint32_t bufferSize);

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The SHA-256 of bytes as 64 lower-case hexadecimal characters. The checker's own: it builds
// without the system's cryptography on every host.
std::string Sha256Hex(const std::uint8_t* data, std::size_t size);

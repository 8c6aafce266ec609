#pragma once
// How a fuzz input becomes text. Bytes below 0xFF are code units of their own value, so seeds
// are plain files and the fuzzer's text mutations work on them; 0xFF followed by two bytes
// (high, low) is any UTF-16 code unit, so lone surrogates, U+FEFF and NUL are reachable too.
// A zero byte separates the fields of targets that take more than one text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/core/WString.h"

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The next field; empty once the input is used up.
    WString Text() {
        WString text;
        while (position_ < size_) {
            const std::uint8_t byte = data_[position_++];
            if (byte == 0) break;
            if (byte != 0xFF) {
                text += static_cast<wchar_t>(byte);
            } else if (position_ + 2 <= size_) {
                text += static_cast<wchar_t>(data_[position_] << 8 | data_[position_ + 1]);
                position_ += 2;
            } else {
                position_ = size_;
            }
        }
        return text;
    }

    // Everything left as one text, zero bytes included as NUL code units.
    WString Rest() {
        WString text;
        while (position_ < size_) {
            const std::uint8_t byte = data_[position_++];
            if (byte != 0xFF) {
                text += static_cast<wchar_t>(byte);
            } else if (position_ + 2 <= size_) {
                text += static_cast<wchar_t>(data_[position_] << 8 | data_[position_ + 1]);
                position_ += 2;
            } else {
                position_ = size_;
            }
        }
        return text;
    }

    // One byte as a small number; 0 once the input is used up.
    std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }

    std::vector<WString> Texts(std::size_t count) {
        std::vector<WString> texts;
        for (std::size_t i = 0; i < count; ++i) texts.push_back(Text());
        return texts;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A broken promise ends the run as a crash, which libFuzzer keeps as a finding.
#define FUZZ_CHECK(condition)                                                                       \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);     \
            __builtin_trap();                                                                       \
        }                                                                                           \
    } while (0)

#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "download/ProgressSink.h"
#include "support/TestSupport.h"

namespace test {

inline std::string Hex(std::uint32_t code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", code);
    return hex;
}

// Every OnError as "<text or -> <code in hex>", and the bytes announced through OnProgress.
class RecordingSink : public ProgressSink {
public:
    std::vector<std::string> errors;
    std::uint64_t progress = 0;
    std::vector<std::uint64_t> reports;  // each OnProgress count
    std::uint64_t total = 0;             // as the last OnTransferStart announced it
    int transferStarts = 0;
    int done = 0;
    std::int32_t answer = 0;        // what OnError answers
    std::uint64_t cancelAfter = 0;  // cancel once this many bytes arrived (0: never)
    bool cancelled = false;         // cancel from the start

    void OnTransferStart(std::int32_t, std::uint64_t size, const wchar_t*) override {
        ++transferStarts;
        total = size;
    }
    void OnDone(std::int32_t, std::uint32_t) override { ++done; }
    void OnProgress(std::uint64_t bytes) override {
        progress += bytes;
        reports.push_back(bytes);
    }
    bool IsCancelRequested() override { return cancelled || (cancelAfter != 0 && progress >= cancelAfter); }
    std::int32_t OnError(const wchar_t* text, std::uint32_t code, std::uint32_t) override {
        errors.push_back((text ? WideToUtf8(text) : std::string("-")) + " " + Hex(code));
        return answer;
    }
};

}  // namespace test

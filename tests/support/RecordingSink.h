#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "download/ProgressSink.h"

namespace test {

inline std::string Hex(std::uint32_t code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", code);
    return hex;
}

// A sink in place of the progress dialog. What the phases report is kept in order as text; what
// one transfer reports (its start, its bytes, its end) is counted instead, since how often a
// transfer reports depends on how its bytes arrive.
class RecordingSink : public ProgressSink {
public:
    // "steps <count>", "status <text> <kind>", "error '<text or ->' <code in hex>", "done <kind>".
    std::vector<std::string> events;
    std::vector<std::string> errors;     // each OnError alone: "<text or -> <code in hex>"
    std::uint64_t progress = 0;          // the bytes announced through OnProgress
    std::vector<std::uint64_t> reports;  // each OnProgress count
    std::uint64_t total = 0;             // as the last OnTransferStart announced it
    int transferStarts = 0;
    int done = 0;  // transfers done

    std::int32_t answer = 0;  // what OnError answers
    // Cancel from the start; set from any thread.
    std::atomic<bool> cancelled{false};
    std::uint64_t cancelAfter = 0;  // cancel once this many bytes arrived (0: never)
    std::wstring cancelAtStatus;    // cancel once a status starting with this text was given (empty: never)

    void SetStepCount(std::int32_t count, std::uint32_t) override { events.push_back("steps " + std::to_string(count)); }
    void OnTransferStart(std::int32_t, std::uint64_t size, const wchar_t*) override {
        ++transferStarts;
        total = size;
    }
    void OnDone(std::int32_t kind, std::uint32_t) override {
        if (kind == kTransferDone) {
            ++done;
        } else {
            events.push_back("done " + std::to_string(kind));
        }
    }
    void OnProgress(std::uint64_t bytes) override {
        progress += bytes;
        reports.push_back(bytes);
    }
    bool IsCancelRequested() override {
        return cancelled || statusCancelled_ || (cancelAfter != 0 && progress >= cancelAfter);
    }
    std::int32_t OnError(const wchar_t* text, std::uint32_t code, std::uint32_t) override {
        const std::string shown = text ? WideToUtf8(text) : std::string("-");
        errors.push_back(shown + " " + Hex(code));
        events.push_back("error '" + shown + "' " + Hex(code));
        return answer;
    }
    void SetStatusText(const WString& text, StatusTextKind kind, std::uint32_t) override {
        events.push_back("status " + WideToUtf8(text) + " " + std::to_string(static_cast<std::int32_t>(kind)));
        if (!cancelAtStatus.empty() && text.rfind(cancelAtStatus, 0) == 0) statusCancelled_ = true;
    }

private:
    static constexpr std::int32_t kTransferDone = 1;
    bool statusCancelled_ = false;
};

}  // namespace test

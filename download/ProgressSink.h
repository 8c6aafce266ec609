#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// The kinds of SetStatusText; the progress dialog shows only the step text, which the phases
// send before each prerequisite, and ignores any other kind.
enum class StatusTextKind : std::int32_t {
    Step = 9,
};

// What the session's phases and the transfer engine report, and how they learn that the user
// cancelled. Every operation of the base does nothing and answers false or 0. Callers hold
// the sink as an optional pointer: silent runs have none, and every call is skipped then.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetStepCount(std::int32_t /*count*/, std::uint32_t /*reserved*/) {}
    virtual void OnReport2(std::uint32_t, std::uint32_t) {}
    virtual void OnTransferStart(std::int32_t /*kind*/, std::uint64_t /*totalSize*/, const wchar_t* /*path*/) {}
    virtual void OnReport4(std::uint32_t, std::uint32_t) {}
    // Kind 0: every phase is done; kind 1: one transfer is done.
    virtual void OnDone(std::int32_t /*kind*/, std::uint32_t /*reserved*/) {}
    virtual void OnProgress(std::uint64_t /*bytesSinceLastReport*/) {}
    virtual bool IsCancelRequested() { return false; }
    virtual bool IsPaused() { return false; }
    // The answer becomes the result of the failed operation where the caller asks for one.
    virtual std::int32_t OnError(const wchar_t* /*text*/, std::uint32_t /*code*/, std::uint32_t /*context*/) { return 0; }
    virtual void SetStatusText(const WString& /*text*/, StatusTextKind /*kind*/, std::uint32_t /*reserved*/) {}
};

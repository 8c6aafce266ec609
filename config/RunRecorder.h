#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "config/PrerequisiteState.h"
#include "config/ReturnCodes.h"
#include "platform/core/WString.h"

struct Prerequisite;

// The facts of one run as its result file reports them. The driver, the evaluation, the
// download manager and the install phase hand them over as they happen; nothing of this is
// gathered when the configuration names no result file, since then no recorder exists.
// Nothing secret goes in: addresses arrive with their password written "***".

// The checks of a downloaded file, each not made, passed or failed.
namespace download_check {
inline constexpr int Size = 0;
inline constexpr int Md5 = 1;
inline constexpr int Sha256 = 2;
inline constexpr int TransferDigest = 3;  // the digest of the bytes written, read again from the file
inline constexpr int Count = 4;
inline constexpr std::uint8_t NotMade = 0;
inline constexpr std::uint8_t Passed = 1;
inline constexpr std::uint8_t Failed = 2;
}  // namespace download_check

// What the checks of one file found: its size, each check made, and the check of Signer and
// MinFileVersion with the reason of a failure and the subject of the signer once it was
// verified (empty without Signer, or when the signer check failed).
struct FileChecks {
    std::uint64_t bytes = 0;
    std::uint8_t results[download_check::Count] = {};
    std::uint8_t signature = download_check::NotMade;
    WString signatureReason;
    WString signer;
};

struct DownloadFact {
    bool present = false;
    WString address;           // for display
    WString localFile;
    bool transferred = false;  // false: a file already present was checked
    std::uint32_t result = 0;  // 0, or the transfer's error code
    std::uint64_t resumedAt = 0;  // where a transfer continued a partial file; 0: from the start
    std::uint64_t fetched = 0;    // the bytes the transfer wrote
    FileChecks checks;            // of the file checked last
    // A transfer that replaced a file already present: what its checks found, which it failed.
    bool presentFileRejected = false;
    FileChecks presentFile;
    bool accepted = false;
    std::uint64_t milliseconds = 0;
};

struct InstallFact {
    bool present = false;
    WString file;
    std::uint32_t returnCode = 0;
    ReturnCodeMeaning meaning = ReturnCodeMeaning::Failure;  // what the run made of the code
    std::uint64_t milliseconds = 0;
};

struct PrerequisiteFact {
    WString name;
    WString evaluation;       // the first evaluation, in JSON
    PrerequisiteState action = PrerequisiteState::NotEvaluated;  // what the session chose
    DownloadFact download;
    InstallFact install;
    bool finalChecked = false;
    PrerequisiteState finalState = PrerequisiteState::NotEvaluated;
};

class RunRecorder {
public:
    WString mode;  // "silent", "basic-ui" or "evaluate-only"
    WString version;
    WString startTime;  // UTC, ISO 8601
    WString endTime;
    std::int32_t exitCode = 0;
    // How the exit code came about (see the reference for the values).
    WString decidedBy;
    bool rebootRequired = false;
    bool rebootRefused = false;
    bool rebootInProgress = false;
    WString logPath;
    std::unique_ptr<PrerequisiteFact[]> prerequisites;
    std::size_t count = 0;

    void SetCount(std::size_t n) {
        prerequisites.reset(new PrerequisiteFact[n]);
        count = n;
    }
    // Null for an index outside the list: such a fact is dropped, never an error of the run.
    PrerequisiteFact* At(std::size_t index) { return index < count ? &prerequisites[index] : nullptr; }
    // Starts the fact of a download afresh.
    DownloadFact* BeginDownload(std::size_t index, const WString& address, const WString& localFile, bool transferred);
};

// What the evaluation of prereq found, as the result file's "evaluation" object: its state and
// each search that ran, with what it looked at and read and the range it compared with.
WString EvaluationJson(const Prerequisite& prereq);

// The result document ("schema": 1).
WString RunResultJson(const RunRecorder& run);

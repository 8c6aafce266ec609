#include "download/DownloadManager.h"

#include <windows.h>

#include "app/InstallSession.h"
#include "config/ChainerConfig.h"
#include "config/PrerequisiteState.h"
#include "config/RunRecorder.h"
#include "download/ContentDigest.h"
#include "download/DigestMatches.h"
#include "download/DownloadCodes.h"
#include "download/DownloadLocation.h"
#include "download/ProgressSink.h"
#include "download/SignerChecks.h"
#include "download/TransferEngine.h"
#include "download/UrlParts.h"
#include "platform/core/FormatText.h"
#include "platform/core/SystemMessageText.h"
#include "platform/diagnostics/Logger.h"
#include "sys/FileOperations.h"
#include "sys/Path.h"

namespace {


// Where the file of a prerequisite counted as downloaded lies: a "file://" address is used in
// place, anything else lies in the download folder.
WString PresentFilePath(const WString& downloadFolder, const Prerequisite& prereq) {
    if (IsFileUrl(prereq.Location)) return FileUrlPath(prereq.Location);
    return LocalPathFor(downloadFolder, prereq.Location, prereq.Folder);
}

}  // namespace

DownloadManager::DownloadManager(InstallSession& session, const WString& downloadFolder)
    : session_(session), downloadFolder_(downloadFolder) {
    EnsureTrailingBackslash(downloadFolder_);
}

DownloadManager::~DownloadManager() { CleanupDownloads(); }

std::int32_t DownloadManager::RunDownloadPhase(ProgressSink* sink) {
    ChainerConfig& config = session_.config();
    items_.clear();
    filesToDelete_.clear();
    // Every file is checked afresh, and a held one could not be fetched again.
    ReleaseHolds();
    sink_ = sink;
    for (std::size_t index = 0; index < config.Prerequisites.size(); ++index) {
        const PrerequisiteState action = session_.InstallAction(index);
        const Prerequisite& prereq = config.Prerequisites[index];
        if (action == PrerequisiteState::AlreadyDownloaded) {
            const WString path = PresentFilePath(downloadFolder_, prereq);
            if (CheckPresentFile(index, path)) {
                LogLayoutFile(true, path);
                continue;
            }
            // A file used in place cannot be fetched again: it fails like a rejected download.
            if (IsFileUrl(prereq.Location)) {
                if (sink_) sink_->OnError(prereq.Name.c_str(), download_code::FileRejected, 0);
                if (!layout_) return download_result::Failed;
                LogLayoutFile(false, path);
                layoutFailed_ = true;
                continue;
            }
            // Deleted: fetched as though it had never been there.
        } else if (action != PrerequisiteState::Download) {
            continue;
        }
        DownloadItem item;
        item.url = prereq.Location;
        item.exactSize = prereq.ExactSize;
        item.prerequisiteIndex = static_cast<std::int32_t>(index);
        item.folder = prereq.Folder;
        items_.push_back(item);
    }
    WString statusFormat;
    if (sink_) {
        statusFormat = config.ProgressText(progress_kind::Downloading);
        if (!items_.empty()) sink_->SetStepCount(static_cast<std::int32_t>(items_.size()), 0);
    }

    for (std::size_t n = 0; n < items_.size(); ++n) {
        Prerequisite& prereq = config.PrerequisiteAt(static_cast<std::size_t>(items_[n].prerequisiteIndex));
        if (sink_) {
            if (sink_->IsCancelRequested()) {
                if (LoggingEnabled) Logger::WriteLine(L"Download was canceled.");
                return layout_ ? download_result::Failed : download_result::Continue;
            }
            sink_->SetStatusText(FormatWithString(statusFormat, prereq.Name), StatusTextKind::Step, 0);
        }
        if (LoggingEnabled) Logger::WriteLine(L"Starting download of:" + prereq.Name);
        const ULONGLONG started = ::GetTickCount64();
        Download(n);
        const DownloadItem& item = items_[n];
        if (session_.recorder) RecordTransfer(item, ::GetTickCount64() - started);
        if (item.status != DownloadStatus::Transferred) {
            if (LoggingEnabled) Logger::WriteLine(L"Download failed. Error:" + SystemMessageText(lastResult_));
            if (layout_) {
                LogLayoutFile(false, item.localPath);
                layoutFailed_ = true;
                continue;
            }
            if (prereq.Options.find(L'm') != WString::npos) {
                if (sink_) sink_->OnError(prereq.Name.c_str(), download_code::MandatoryDownloadFailed, 0);
                return download_result::Failed;
            }
            continue;
        }
        if (LoggingEnabled) Logger::WriteLine(L"Download completed succesfully.");
        if (!config.KeepsDownloadedFiles() && !layout_) filesToDelete_.push_back(item.localPath);
        if (!IsAccepted(item, true)) {
            ::DeleteFileW(ToExtendedPath(item.localPath).c_str());
            if (LoggingEnabled) Logger::WriteLine(L"Downloaded file was rejected.(Invalid size or MD5).");
            // The queued item has no file name of its own: the dialog shows the prerequisite, as for
            // the other failures.
            if (sink_) sink_->OnError(prereq.Name.c_str(), download_code::FileRejected, 0);
            if (!layout_) return download_result::Failed;
            LogLayoutFile(false, item.localPath);
            layoutFailed_ = true;
            continue;
        }
        if (LoggingEnabled) Logger::WriteLine(L"Downloaded file was accepted.");
        LogLayoutFile(true, item.localPath);
        prereq.IsDownloaded = true;
    }
    layoutComplete_ = layout_ && !layoutFailed_;
    return layoutFailed_ ? download_result::Failed : download_result::Continue;
}

void DownloadManager::LogLayoutFile(bool verified, const WString& path) const {
    if (!layout_ || !LoggingEnabled) return;
    Logger::WriteLine((verified ? L"Layout file verified:" : L"Layout file missing or not verified:") + path);
}

void DownloadManager::RecordTransfer(const DownloadItem& item, std::uint64_t milliseconds) {
    if (DownloadFact* fact = session_.recorder->BeginDownload(static_cast<std::size_t>(item.prerequisiteIndex),
                                                              UrlForDisplay(item.url), item.localPath, true)) {
        fact->result = lastResult_;
        fact->resumedAt = item.resumedAt;
        fact->fetched = item.fetched;
        fact->milliseconds = milliseconds;
    }
}

bool DownloadManager::IsAccepted(const DownloadItem& item, bool transferred) {
    const std::size_t index = static_cast<std::size_t>(item.prerequisiteIndex);
    DownloadFact* fact = nullptr;
    if (session_.recorder) {
        if (!transferred) session_.recorder->BeginDownload(index, UrlForDisplay(item.url), item.localPath, false);
        if (PrerequisiteFact* recorded = session_.recorder->At(index)) fact = &recorded->download;
    }
    const bool accepted = CheckHeldFile(item, transferred, fact);
    if (fact) fact->accepted = accepted;
    return accepted;
}

bool DownloadManager::CheckHeldFile(const DownloadItem& item, bool transferred, DownloadFact* fact) {
    const std::size_t index = static_cast<std::size_t>(item.prerequisiteIndex);
    const Prerequisite& prereq = session_.config().PrerequisiteAt(index);
    const auto check = [fact](int kind, bool passed) {
        if (fact) fact->checks.results[kind] = passed ? download_check::Passed : download_check::Failed;
        return passed;
    };
    // A page of another status is never the file, whatever vouches for it.
    if (!item.isResource) return false;
    FileHold hold = FileHold::Take(item.localPath);
    if (!hold) return false;
    std::uint64_t size = 0;
    if (!hold.Size(&size)) return false;
    if (fact) fact->checks.bytes = size;
    if (item.exactSize != 0 && !check(download_check::Size, size == static_cast<std::uint64_t>(item.exactSize))) return false;
    // The signature and every digest are read from the held file itself. Between the close of
    // the partial file and the hold, another program could have rewritten the file and put its
    // times back.
    SignerCheckOutcome signer;
    const bool signedAsPinned = PassesSignerChecks(prereq, hold, item.localPath, &signer);
    if (fact && (!prereq.Signer.empty() || !prereq.MinFileVersion.empty())) {
        fact->checks.signature = signedAsPinned ? download_check::Passed : download_check::Failed;
        fact->checks.signatureReason = signedAsPinned ? WString() : signer.reason;
        fact->checks.signer = signer.signer;
    }
    if (!signedAsPinned) return false;
    // A pinned signature vouches for the file wherever it came from, so it needs no digest.
    if (prereq.MD5.empty() && prereq.SHA256.empty() && prereq.Signer.empty()) {
        // A connection vouches for the bytes it carried, not for what lies in a folder that other
        // programs write to: only a file used in place stands as it is.
        if (!transferred && !IsFileUrl(prereq.Location)) return false;
        // Nothing vouches for a file that came over plain HTTP or FTP: anybody on the way could
        // have replaced it, and it is about to be run.
        if (transferred && IsUnauthenticatedUrl(item.url)) return false;
        // What came over TLS is known by the digest of the bytes written.
        const WString& written = item.streamed.md5;
        if (transferred && !check(download_check::TransferDigest, !written.empty() &&
                                                         ComputeFileDigest(hold.get(), DigestKind::Md5) == written))
            return false;
    } else {
        if (!prereq.MD5.empty() &&
            !check(download_check::Md5, DigestMatches(ComputeFileDigest(hold.get(), DigestKind::Md5), prereq.MD5)))
            return false;
        if (!prereq.SHA256.empty() &&
            !check(download_check::Sha256, DigestMatches(ComputeFileDigest(hold.get(), DigestKind::Sha256), prereq.SHA256)))
            return false;
    }
    ReleaseHold(index);
    holds_.push_back(HeldFile{index, item.localPath, std::move(hold)});
    return true;
}

bool DownloadManager::CheckPresentFile(std::size_t prerequisiteIndex, const WString& path) {
    Prerequisite& prereq = session_.config().PrerequisiteAt(prerequisiteIndex);
    DownloadItem item;
    item.url = prereq.Location;
    item.exactSize = prereq.ExactSize;
    item.localPath = path;
    item.status = DownloadStatus::Transferred;
    item.isResource = true;  // no response to judge: what lies there is checked as it is
    item.prerequisiteIndex = static_cast<std::int32_t>(prerequisiteIndex);
    item.folder = prereq.Folder;
    if (IsAccepted(item, false)) {
        if (LoggingEnabled) Logger::WriteLine(L"Present file passed the download checks:" + path);
        return true;
    }
    if (LoggingEnabled) Logger::WriteLine(L"Present file failed the download checks:" + path);
    prereq.IsDownloaded = false;
    // Whoever put it there, it is not what was asked for; a file used in place is not ours to delete.
    if (!IsFileUrl(prereq.Location)) ::DeleteFileW(ToExtendedPath(path).c_str());
    return false;
}

bool DownloadManager::HasHold(std::size_t prerequisiteIndex) const {
    for (const HeldFile& held : holds_)
        if (held.prerequisiteIndex == prerequisiteIndex) return held.hold.held();
    return false;
}

bool DownloadManager::IsHeld(std::size_t prerequisiteIndex, const WString& path) const {
    for (const HeldFile& held : holds_)
        if (held.prerequisiteIndex == prerequisiteIndex) return held.path == path && held.hold.IsAt(path);
    return false;
}

void DownloadManager::ReleaseHold(std::size_t prerequisiteIndex) {
    for (auto held = holds_.begin(); held != holds_.end(); ++held) {
        if (held->prerequisiteIndex != prerequisiteIndex) continue;
        holds_.erase(held);
        return;
    }
}

DownloadOutcome DownloadManager::Download(std::size_t index) {
    if (index >= items_.size()) return DownloadOutcome::Failed;
    DownloadItem& item = items_[index];
    TransferEngine engine(sink_);
    item.localPath = item.fileName.empty() ? LocalPathFor(downloadFolder_, item.url, item.folder)
                                           : downloadFolder_ + item.fileName;
    // A failure here shows in the transfer itself.
    CreateDirectories(item.localPath, false, &createdFolders_);
    if (item.exactSize != 0) engine.SetExpectedSize(static_cast<std::uint64_t>(item.exactSize));
    const Prerequisite& prereq = session_.config().PrerequisiteAt(static_cast<std::size_t>(item.prerequisiteIndex));
    const bool digestGiven = !prereq.MD5.empty() || !prereq.SHA256.empty();
    engine.SetDigestChecked(digestGiven);
    // Without a digest or a Signer to check, the one of the bytes written tells whether the file
    // the acceptance holds is still theirs.
    engine.SetDigests(!digestGiven && prereq.Signer.empty() && !IsUnauthenticatedUrl(item.url), false);
    lastResult_ = engine.DownloadUrl(item.url, item.localPath);
    item.isResource = engine.ReceivedResource();
    item.streamed = engine.streamedDigests();
    item.resumedAt = engine.resumedAt();
    item.fetched = engine.bytesFetched();
    if (lastResult_ != 0) return DownloadOutcome::Failed;
    item.status = DownloadStatus::Transferred;
    return DownloadOutcome::Transferred;
}

void DownloadManager::CleanupDownloads() {
    ReleaseHolds();
    for (const WString& file : filesToDelete_) ::DeleteFileW(ToExtendedPath(file).c_str());
    // Only empty folders go: one that still holds a partial file stays for the next run.
    for (auto folder = createdFolders_.rbegin(); folder != createdFolders_.rend(); ++folder) RemoveFolderLong(*folder);
    filesToDelete_.clear();
    createdFolders_.clear();
    items_.clear();
}

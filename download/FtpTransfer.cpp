#include "download/FtpTransfer.h"

#include "download/CredentialRequest.h"
#include "download/DownloadCodes.h"
#include "download/InternetAsync.h"
#include "platform/core/DecimalText.h"

namespace {

constexpr std::uint32_t kRestartAccepted = 350;

bool IsLoginRefused(std::uint32_t code) {
    return code == ERROR_INTERNET_INCORRECT_USER_NAME || code == ERROR_INTERNET_INCORRECT_PASSWORD ||
           code == ERROR_INTERNET_LOGIN_FAILURE;
}

const wchar_t* OrNull(const WString& text) { return text.empty() ? nullptr : text.c_str(); }

std::uint64_t AnnouncedSize(HINTERNET file) {
    DWORD high = 0;
    ::SetLastError(NO_ERROR);
    const DWORD low = WinInet().FtpGetFileSize(file, &high);
    // The size cannot be had: read until the data ends.
    if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return 0;
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace

std::uint32_t FtpReplyCode(const WString& responseText) {
    std::uint32_t code = 0;
    for (wchar_t c : responseText) {
        if (c == L' ') break;
        if (c < L'0' || c > L'9') return 0;
        if (code > 100000) return 0;
        code = code * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    return code;
}

std::uint32_t StartFtpTransfer(SourceExchange& exchange, HINTERNET session, const WString& url, const UrlParts& parts,
                               std::uint64_t& resumeOffset, std::uint64_t& total) {
    const WinInetLibrary& api = WinInet();
    InternetAsync& async = exchange.async;
    total = 0;

    // Wine logs in on the calling thread and waits for the server as long as it stays silent;
    // Windows may complete it later. Everything the call needs is its own copy.
    std::uint32_t result = async.OpenOnWorker(AsyncKind::Connect, exchange.connection, [=](DWORD_PTR context) {
        return WinInet().InternetConnectW(session, parts.host.c_str(), parts.port, OrNull(parts.user),
                                          OrNull(parts.password), INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, context);
    });
    if (IsLoginRefused(result)) {
        RequestCredentials(exchange.sink, url);
        return exchange.EndWith(result);
    }
    if (result != 0) return exchange.EndWith(result);

    if (resumeOffset != 0) {
        const WString command = L"REST " + UnsignedDecimalText(resumeOffset);
        const HINTERNET connection = exchange.connection.get();
        result = async.RunOnWorker(AsyncKind::FtpCommand, [=](DWORD_PTR context) {
            return WinInet().FtpCommandW(connection, FALSE, FTP_TRANSFER_TYPE_ASCII, command.c_str(), context, nullptr);
        });
        // A refusal is a reply like any other (the transfer starts again from the beginning);
        // only a command that could not be sent ends the start.
        if (result != 0 && result != ERROR_INTERNET_EXTENDED_ERROR) return exchange.EndWith(result);
        // The worker fetched the reply on its own thread, where WinINet keeps it.
        if (FtpReplyCode(async.lastResponseText()) != kRestartAccepted) resumeOffset = 0;
    }

    result = async.Open(AsyncKind::OpenFtpFile, exchange.handle, [&] {
        ::SetLastError(NO_ERROR);
        HINTERNET file = api.FtpOpenFileW(exchange.connection.get(), parts.path.c_str(), GENERIC_READ,
                                          INTERNET_FLAG_RELOAD | FTP_TRANSFER_TYPE_BINARY, async.context());
        // Wine answers a pending open with no handle and no error, and completes it later.
        if (!file && ::GetLastError() == NO_ERROR) ::SetLastError(ERROR_IO_PENDING);
        return file;
    });
    if (result != 0) return exchange.EndWith(result);

    // Wine's FtpGetFileSize always answers 0: the size stays unknown there.
    total = AnnouncedSize(exchange.handle.get());
    if (PartialCoversRemote(resumeOffset, total)) return exchange.EndWith(download_code::PartialAlreadyComplete);
    return 0;
}

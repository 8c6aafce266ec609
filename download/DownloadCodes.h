#pragma once
#include <cstdint>

// Result codes of the transfer engine and the download phase beside the Windows and WinINet
// codes they pass through unchanged.
namespace download_code {
inline constexpr std::uint32_t RelativeDestination = 0xE0000005;
inline constexpr std::uint32_t Cancelled = 0xE0000008;
inline constexpr std::uint32_t EndedEarly = 0xE000000F;         // short and no reconnecting allowed
inline constexpr std::uint32_t PartialAlreadyComplete = 0xE0000010;
inline constexpr std::uint32_t CredentialsRequired = 0xE0000012;
inline constexpr std::uint32_t NotModified = 0xE0000013;        // HTTP 304
inline constexpr std::uint32_t Forbidden = 0xE0000016;          // HTTP 403
inline constexpr std::uint32_t NotFound = 0xE0000018;           // HTTP 404, 410
inline constexpr std::uint32_t FileRejected = 0xE0000022;       // size or MD5
inline constexpr std::uint32_t SizeContradicted = 0xE0000023;   // announced size differs from ExactSize
inline constexpr std::uint32_t MandatoryDownloadFailed = 0xE0000024;
inline constexpr std::uint32_t NoFileName = 0xE0000030;         // the address gives no file name
}  // namespace download_code

// Windows and WinINet codes the engine decides on.
namespace inet_error {
inline constexpr std::uint32_t PathNotFound = 3;
inline constexpr std::uint32_t Timeout = 12002;
inline constexpr std::uint32_t ExtendedError = 12003;
inline constexpr std::uint32_t UnrecognizedScheme = 12006;
inline constexpr std::uint32_t NameNotResolved = 12007;
inline constexpr std::uint32_t ItemNotFound = 12028;
inline constexpr std::uint32_t CannotConnect = 12029;
inline constexpr std::uint32_t ConnectionAborted = 12030;
inline constexpr std::uint32_t ConnectionReset = 12031;
inline constexpr std::uint32_t CertificateDateInvalid = 12037;
inline constexpr std::uint32_t CertificateNameInvalid = 12038;
inline constexpr std::uint32_t HttpsToHttpOnRedirect = 12040;
inline constexpr std::uint32_t ClientCertificateNeeded = 12044;
inline constexpr std::uint32_t CertificateAuthorityInvalid = 12045;
inline constexpr std::uint32_t FtpDropped = 12111;
inline constexpr std::uint32_t RedirectFailed = 12156;  // also given when a send follows too many redirects
inline constexpr std::uint32_t Disconnected = 12163;
// Wine reports a reset in the middle of a body as the socket error itself.
inline constexpr std::uint32_t WinsockConnectionReset = 10054;
}  // namespace inet_error

#pragma once
#include "platform/core/WString.h"

// The MD5 of a file's bytes as 32 lower-case hexadecimal characters, through the system's
// CryptoAPI. Empty on any failure; an empty file has no digest. Only the bytes present when
// the file was opened are taken in, even if it grows meanwhile.
WString ComputeFileMd5(const WString& path);

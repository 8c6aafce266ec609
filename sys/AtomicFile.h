#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// Replaces the file at path with text, in UTF-8 (an unpaired surrogate becomes U+FFFD), so that a reader (or a run killed half way) sees the
// old file or the whole new one, never part of it: the bytes go to a new file beside it, are
// flushed to the disk, and the new file is renamed over the old one. 0 or the Windows error
// code; on failure the temporary file is removed and the old file stays as it was.
std::uint32_t WriteTextFileAtomically(const WString& path, const WString& text);

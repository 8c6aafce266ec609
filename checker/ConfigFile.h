#pragma once
#include <cstddef>
#include <string>

#include "platform/core/WString.h"

// The configuration file as the chainer reads it, and the facts about its bytes that decide
// what the chainer sees.
struct ConfigFile {
    std::size_t byteCount = 0;
    bool hasByteOrderMark = false;  // starts with FF FE
    bool hasBigEndianMark = false;  // starts with FE FF: UTF-16 big-endian
    bool looksLikeEightBitText = false;
    std::size_t crLfCount = 0;
    std::size_t loneLineEndCount = 0;  // CR or LF not part of a CR LF pair
    std::size_t firstLoneLineEndLine = 0;
    // Lone line ends with text on both sides in their line: those join two lines into one.
    // Others lie in white space that the reader trims (CR CR LF, for one) and change nothing.
    std::size_t joiningLineEndCount = 0;
    std::size_t firstJoiningLineEndLine = 0;
    WString text;  // what the chainer hands to the INI reader
};

// The chainer skips the first two bytes whatever they are, reads the rest as UTF-16LE code
// units and drops an odd last byte.
ConfigFile DecodeConfigFile(const std::string& bytes);

// False when the file cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string& bytes);

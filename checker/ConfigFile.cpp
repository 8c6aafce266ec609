/*
 * Decodes the raw bytes into the text the chainer sees and gathers the facts that later explain
 * why a file reads badly. The byte-order marks are judged first, on the bytes; line ends are
 * counted afterwards, on the decoded text.
 */
#include "checker/ConfigFile.h"

#include "config/TrimWhitespace.h"

namespace {

// A file written in an 8-bit encoding has no zero high bytes in its ASCII text; UTF-16 text
// of the keys and section names this file holds has one in every second byte.
bool LooksLikeEightBitText(const std::string& bytes) {
    std::size_t zeros = 0;
    for (char byte : bytes)
        if (byte == '\0') ++zeros;
    // Of 80 bytes at most 9 may be zero; ASCII text in UTF-16 of that size has about 40.
    return bytes.size() >= 4 && zeros * 8 < bytes.size();
}

}  // namespace

ConfigFile DecodeConfigFile(const std::string& bytes) {
    ConfigFile file;
    file.byteCount = bytes.size();
    file.hasByteOrderMark = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                            static_cast<unsigned char>(bytes[1]) == 0xFE;
    file.hasBigEndianMark = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
                            static_cast<unsigned char>(bytes[1]) == 0xFF;
    file.looksLikeEightBitText = !file.hasByteOrderMark && !file.hasBigEndianMark && LooksLikeEightBitText(bytes);
    // Below two bytes the subtraction in the next step would wrap around to a huge count.
    if (bytes.size() < 2) return file;

    const std::size_t units = (bytes.size() - 2) / 2;
    file.text.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 + 2 * i]);
        const auto high = static_cast<unsigned char>(bytes[3 + 2 * i]);
        file.text.push_back(static_cast<wchar_t>(low | (high << 8)));
    }

    std::size_t line = 1;
    std::size_t lineStart = 0;
    // The loop runs one step past the text so that a last line without CR LF is examined too.
    for (std::size_t i = 0; i <= file.text.size(); ++i) {
        const bool atEnd = i == file.text.size();
        if (atEnd || (file.text[i] == L'\r' && i + 1 < file.text.size() && file.text[i + 1] == L'\n')) {
            const WString text = file.text.substr(lineStart, i - lineStart);
            for (std::size_t k = 0; k < text.size(); ++k) {
                if (text[k] != L'\r' && text[k] != L'\n') continue;
                if (file.loneLineEndCount++ == 0) file.firstLoneLineEndLine = line;
                // In "a LF b CR LF" the LF joins a and b; in "a CR CR LF" nothing follows the lone
                // CR.
                if (!TrimWhitespace(text.substr(0, k)).empty() && !TrimWhitespace(text.substr(k + 1)).empty())
                    if (file.joiningLineEndCount++ == 0) file.firstJoiningLineEndLine = line;
            }
            if (atEnd) break;
            ++file.crLfCount;
            ++line;
            lineStart = i + 2;
            ++i;
        }
    }
    return file;
}

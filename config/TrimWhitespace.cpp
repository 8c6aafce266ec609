#include "config/TrimWhitespace.h"

namespace {

// The set the Windows C runtime's iswspace accepts, written out so that a build against any
// other C library reads a file exactly as the chainer does.
bool IsSpace(wchar_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

WString TrimWhitespace(const WString& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

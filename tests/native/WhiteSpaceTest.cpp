// The native build must trim exactly what the chainer trims on Windows, whatever this C
// library's locale says is white space.
#include <gtest/gtest.h>

#include <clocale>
#include <vector>

#include "config/TrimWhitespace.h"

TEST(NativeWhiteSpace, TrimsTheWindowsRuntimeSetUnderAnyLocale) {
    // What iswspace of the Windows C runtime accepts, as measured on it.
    const std::vector<unsigned> windows = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0xA0,   0x1680,
                                           0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007,
                                           0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (const char* locale : {"C", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) continue;
        SCOPED_TRACE(locale);
        std::vector<unsigned> trimmed;
        for (unsigned c = 1; c <= 0xFFFF; ++c) {
            const WString text = WString(1, static_cast<wchar_t>(c)) + L"a" + WString(1, static_cast<wchar_t>(c));
            if (TrimWhitespace(text) == L"a") trimmed.push_back(c);
        }
        EXPECT_EQ(trimmed, windows);
    }
    std::setlocale(LC_ALL, "C");
}

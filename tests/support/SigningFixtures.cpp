#include "support/SigningFixtures.h"

#include "support/TestSupport.h"

namespace test {

std::wstring SignedFixture(const std::wstring& name) { return BinaryFolder() + L"\\fixtures\\signed\\" + name; }

std::wstring FixturePin(const std::wstring& name) {
    const std::string lines = ReadBytes(SignedFixture(L"pins.txt"));
    const std::string key = WideToUtf8(name) + "=";
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        if (lines.compare(start, key.size(), key) == 0)
            return Utf8ToWide(lines.substr(start + key.size(), end - start - key.size()));
        start = end + 1;
    }
    return std::wstring();
}

}  // namespace test

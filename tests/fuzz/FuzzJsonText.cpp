// Any text written as a JSON string decodes back to itself, and the value holds no raw control
// character, so that the result file stays well-formed whatever a prerequisite's values hold.
#include "platform/core/JsonText.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// The text of one JSON string value, or false when it is not exactly one.
bool Decode(const WString& json, WString& text) {
    if (json.size() < 2 || json.front() != L'"' || json.back() != L'"') return false;
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        const wchar_t c = json[i];
        if (static_cast<unsigned>(c) < 0x20 || c == L'"') return false;
        if (c != L'\\') {
            text += c;
            continue;
        }
        if (++i + 1 >= json.size()) return false;
        const wchar_t e = json[i];
        if (e == L'"' || e == L'\\') {
            text += e;
        } else if (e == L'u' && i + 4 < json.size()) {
            int value = 0;
            for (int k = 1; k <= 4; ++k) {
                const int digit = HexValue(json[i + k]);
                if (digit < 0) return false;
                value = value * 16 + digit;
            }
            text += static_cast<wchar_t>(value);
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const WString text = input.Rest();
    JsonText json;
    json.String(text);
    WString decoded;
    FUZZ_CHECK(Decode(json.text(), decoded));
    FUZZ_CHECK(decoded == text);
    return 0;
}

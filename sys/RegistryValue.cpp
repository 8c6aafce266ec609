#include "sys/RegistryValue.h"

#include <cstring>
#include <vector>

#include "platform/core/DecimalText.h"

namespace {

constexpr DWORD kFirstValueBufferBytes = 200;

}  // namespace

WString TextOfBytes(const BYTE* data, DWORD bytes) {
    WString text(bytes / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
    return text;
}

bool ReadRegistryValueText(HKEY key, const WString& valueName, WString& text) {
    std::vector<BYTE> buffer(kFirstValueBufferBytes);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG rc;
    // A value may grow between the two queries: ask again until it fits.
    while ((rc = ::RegQueryValueExW(key, valueName.c_str(), nullptr, &type, buffer.data(), &size)) == ERROR_MORE_DATA) {
        buffer.assign(static_cast<size_t>(size) + 2, 0);
        size = static_cast<DWORD>(buffer.size());
    }
    if (rc != ERROR_SUCCESS) return false;

    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
        text = TextOfBytes(buffer.data(), size);
        const size_t end = text.find_last_not_of(L'\0');
        text.resize(end == WString::npos ? 0 : end + 1);
        return true;
    }
    case REG_DWORD: {
        // A malformed DWORD shorter than four bytes reads as its bytes padded with zeros.
        DWORD number = 0;
        std::memcpy(&number, buffer.data(), size < sizeof number ? size : sizeof number);
        text = DecimalText(number);
        return true;
    }
    default: return false;
    }
}

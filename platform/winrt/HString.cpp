/*
 * Passes ownership of a Windows Runtime string by nulling the slot it leaves, so two owners never
 * delete the same string.
 */
#include "platform/winrt/HString.h"

#include <utility>

#include "platform/winrt/Combase.h"

HString::HString(HString&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}

HString& HString::operator=(HString&& other) noexcept {
    // Without this test a self-move would delete the string it should keep.
    if (this != &other) {
        reset();
        value_ = std::exchange(other.value_, nullptr);
    }
    return *this;
}

HRESULT HString::Create(const WString& text, HString& string) {
    string.reset();
    const CombaseLibrary& combase = Combase();
    // The string was reset first, so this failure also leaves it empty.
    if (!combase.createString) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return combase.createString(text.c_str(), static_cast<UINT32>(text.size()), string.put());
}

void HString::reset() {
    HSTRING old = std::exchange(value_, nullptr);
    if (old && Combase().deleteString) Combase().deleteString(old);
}

HSTRING HString::release() { return std::exchange(value_, nullptr); }

WString HString::text() const {
    const CombaseLibrary& combase = Combase();
    if (!value_ || !combase.getStringRawBuffer) return WString();
    UINT32 length = 0;
    PCWSTR buffer = combase.getStringRawBuffer(value_, &length);
    // The explicit length keeps any NUL characters inside the text.
    return buffer ? WString(buffer, length) : WString();
}

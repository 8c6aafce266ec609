#pragma once
#include <windows.h>
#include <hstring.h>

#include "platform/core/WString.h"

// Owns one Windows Runtime string. The null HSTRING is the empty string, so an empty HString
// is a valid argument. Move-only; put() hands out the slot for out-parameters.
class HString {
public:
    HString() = default;
    ~HString() { reset(); }
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    HString(HString&& other) noexcept;
    HString& operator=(HString&& other) noexcept;

    // Fails when combase.dll is missing or out of memory; the string is then empty.
    static HRESULT Create(const WString& text, HString& string);

    HSTRING get() const { return value_; }
    HSTRING* put() {
        reset();
        return &value_;
    }
    void reset();
    // Hands the string to a new owner.
    HSTRING release();
    WString text() const;

private:
    HSTRING value_ = nullptr;
};

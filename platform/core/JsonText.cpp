#include "platform/core/JsonText.h"

#include "platform/core/DecimalText.h"

void JsonText::BeforeValue() {
    if (needsComma_) text_ += L',';
    needsComma_ = true;
}

void JsonText::Open(wchar_t bracket) {
    BeforeValue();
    text_ += bracket;
    needsComma_ = false;
}

void JsonText::Close(wchar_t bracket) {
    text_ += bracket;
    needsComma_ = true;
}

void JsonText::Key(const char* name) {
    BeforeValue();
    text_ += L'"';
    while (*name) text_ += static_cast<wchar_t>(*name++);
    text_ += L"\":";
    needsComma_ = false;
}

void JsonText::String(const wchar_t* text, std::size_t length) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    BeforeValue();
    text_ += L'"';
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L'"' || c == L'\\') {
            text_ += L'\\';
            text_ += c;
        } else if (static_cast<unsigned>(c) < 0x20 || c == 0x7F) {
            text_ += L"\\u00";
            text_ += kHex[(c >> 4) & 0xF];
            text_ += kHex[c & 0xF];
        } else {
            text_ += c;
        }
    }
    text_ += L'"';
}

void JsonText::Member(const char* name, const wchar_t* text) {
    Key(name);
    std::size_t length = 0;
    while (text[length]) ++length;
    String(text, length);
}

void JsonText::Number(std::int64_t value) {
    BeforeValue();
    text_ += DecimalText(value);
}

void JsonText::Bool(bool value) {
    BeforeValue();
    text_ += value ? L"true" : L"false";
}

void JsonText::Raw(const WString& json) {
    BeforeValue();
    text_ += json;
}

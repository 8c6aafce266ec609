#pragma once
#include <cstdint>

#include "platform/core/WString.h"

// A JSON document written front to back (as UTF-16; the file takes it as UTF-8): members and
// elements are separated as they are added, and text is escaped so that whatever a string
// holds (quotes, backslashes, control characters) the document stays well-formed. The caller
// keeps the nesting right; names of members are ASCII.
class JsonText {
public:
    void BeginObject() { Open(L'{'); }
    void EndObject() { Close(L'}'); }
    void BeginArray() { Open(L'['); }
    void EndArray() { Close(L']'); }
    // The name of the next member.
    void Key(const char* name);
    void String(const wchar_t* text, std::size_t length);
    void String(const WString& text) { String(text.data(), text.size()); }
    void Number(std::int64_t value);
    void Bool(bool value);
    // Text already in JSON form (a value written by another JsonText).
    void Raw(const WString& json);

    // A member and its value.
    void Member(const char* name, const WString& text) { Key(name), String(text); }
    void Member(const char* name, const wchar_t* text);
    void Member(const char* name, std::int64_t value) { Key(name), Number(value); }
    void MemberBool(const char* name, bool value) { Key(name), Bool(value); }

    const WString& text() const { return text_; }

private:
    void BeforeValue();
    void Open(wchar_t bracket);
    void Close(wchar_t bracket);

    WString text_;
    bool needsComma_ = false;
};

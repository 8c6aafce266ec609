#include "install/InterbootContext.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "platform/core/UniqueHandle.h"

namespace {

// Value names go through the ANSI registry API, so they take the ANSI code page.
std::string ToAnsi(const WString& text) {
    if (text.empty()) return {};
    int length = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr, nullptr);
    return result;
}

const char* ValueName(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

}  // namespace

InterbootContext::InterbootContext(const char* keyName) : keyName_(keyName) {}

int InterbootContext::SetNumber(const WString& name, int value) { return SetText(name, std::to_string(value)); }

int InterbootContext::SetText(const WString& name, const std::string& text) {
    std::string existing;
    if (GetText(name, existing) == kOk) return kAlreadySet;
    RegKeyHandle key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, keyName_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS)
        return kNotFound;
    std::string ansiName = ToAnsi(name);
    // Stored without a terminator: the data size is the text's length.
    ::RegSetValueExA(key.get(), ValueName(ansiName), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                     static_cast<DWORD>(text.size()));
    return kOk;
}

int InterbootContext::GetText(const WString& name, std::string& text) const {
    RegKeyHandle key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, keyName_.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return kNotFound;
    std::string ansiName = ToAnsi(name);
    std::vector<char> buffer(260);
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG rc = ::RegQueryValueExA(key.get(), ValueName(ansiName), nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (rc == ERROR_MORE_DATA) {
        buffer.resize(size);
        rc = ::RegQueryValueExA(key.get(), ValueName(ansiName), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                                &size);
    }
    if (rc != ERROR_SUCCESS) return kNotFound;
    text.assign(buffer.data(), size);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return kOk;
}

void InterbootContext::DeleteKey() { ::SHDeleteKeyA(HKEY_CURRENT_USER, keyName_.c_str()); }

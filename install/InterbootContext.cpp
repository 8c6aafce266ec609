#include "install/InterbootContext.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "config/ChainerConfig.h"
#include "platform/core/UniqueHandle.h"

namespace {

// Long enough for any writer: the lock is held only around one write or one removal.
constexpr DWORD kLockWaitMs = 10000;

// Value names go through the ANSI registry API, so they take the ANSI code page.
std::string ToAnsi(const WString& text) {
    if (text.empty()) return {};
    int length = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr, nullptr);
    return result;
}

const char* ValueName(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

// Serialises the writes of all runs of this user with the removal of an empty key: without it
// a run could delete the key between another's creating it and writing its value. A mutex
// that cannot be had (taken by a program that never lets go) only brings that narrow race back.
class KeyLock {
public:
    explicit KeyLock(const std::string& keyName) {
        mutex_.reset(::CreateMutexA(nullptr, FALSE, ("Local\\" + keyName + ".lock").c_str()));
        if (!mutex_) return;
        const DWORD wait = ::WaitForSingleObject(mutex_.get(), kLockWaitMs);
        held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ~KeyLock() {
        if (held_) ::ReleaseMutex(mutex_.get());
    }
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;

private:
    KernelHandle mutex_;
    bool held_ = false;
};

}  // namespace

InterbootContext::InterbootContext(const char* keyName) : keyName_(keyName) {}

int InterbootContext::SetNumber(const WString& name, int value) { return SetText(name, std::to_string(value)); }

int InterbootContext::SetText(const WString& name, const std::string& text) {
    const KeyLock lock(keyName_);
    std::string existing;
    if (GetText(name, existing) == kOk) return kAlreadySet;
    RegKeyHandle key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, keyName_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS)
        return kNotFound;
    std::string ansiName = ToAnsi(name);
    // Stored without a terminator: the data size is the text's length.
    if (::RegSetValueExA(key.get(), ValueName(ansiName), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                         static_cast<DWORD>(text.size())) == ERROR_SUCCESS)
        ownNames_.push_back(name);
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

void InterbootContext::ClaimEarlierResults(const ChainerConfig& config) {
    std::string text;
    for (const Prerequisite& prereq : config.Prerequisites)
        if (GetText(prereq.RetValPropName, text) == kOk) ownNames_.push_back(prereq.RetValPropName);
}

void InterbootContext::RemoveOwnResults() {
    const KeyLock lock(keyName_);
    RegKeyHandle key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, keyName_.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return;
    for (const WString& name : ownNames_) {
        const std::string ansiName = ToAnsi(name);
        ::RegDeleteValueA(key.get(), ValueName(ansiName));
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    if (::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys != 0 || values != 0)
        return;
    key.reset();
    ::RegDeleteKeyA(HKEY_CURRENT_USER, keyName_.c_str());
}

void InterbootContext::DeleteKey() { ::SHDeleteKeyA(HKEY_CURRENT_USER, keyName_.c_str()); }

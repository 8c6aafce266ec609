#include "prereq/RegistrySearch.h"

#include <vector>

#include "sys/RegistryPath.h"
#include "sys/RegistryValue.h"

namespace {

// Windows limits a key name to 255 characters, so this also leaves room for the terminator.
constexpr DWORD kSubkeyNameChars = 260;
constexpr DWORD kValueNameChars = 16383;

// With type, data and size all null the query only tests presence, so an empty value or one of any
// type counts. Text that cannot be split and a key that does not open both give false, which
// SearchRegistryValueAbsent turns into found.
bool ValueExists(const WString& searchString, REGSAM access) {
    WString keyPath, valueName;
    if (!SplitValuePath(searchString, keyPath, valueName)) return false;
    RegKeyHandle key = OpenRegistryPath(keyPath, access);
    if (!key) return false;
    return ::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace

REGSAM SearchKeyAccess(bool use64BitView, bool is64BitOs) {
    return KEY_READ | (use64BitView && is64BitOs ? KEY_WOW64_64KEY : 0);
}

RegKeyHandle OpenSearchKey(const WString& keyPath, bool use64BitView, bool is64BitOs) {
    return OpenRegistryPath(keyPath, SearchKeyAccess(use64BitView, is64BitOs));
}


void SearchRegistrySubkeyVersions(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                                  bool is64BitOs) {
    RegKeyHandle key = OpenSearchKey(searchString, use64BitView, is64BitOs);
    if (!key) return;
    wchar_t name[kSubkeyNameChars];
    for (DWORD index = 0;; ++index) {
        // Capacity on the way in, name length without the terminator on the way out. It is reset
        // each round because a short name would otherwise shrink the room offered to the next one.
        DWORD length = kSubkeyNameChars;
        // Any error ends the list, not just the end of the enumeration; names gathered so far stay
        // in candidates.
        if (::RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        outcome.candidates.emplace_back(name, length);
    }
}

void SearchRegistryValueVersion(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                                bool is64BitOs) {
    WString keyPath, valueName;
    if (!SplitValuePath(searchString, keyPath, valueName)) return;
    RegKeyHandle key = OpenSearchKey(keyPath, use64BitView, is64BitOs);
    if (!key) return;
    DWORD size = 0;
    if (::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return;
    // Exactly two queries: a value that grew in between collects nothing.
    std::vector<BYTE> data(static_cast<size_t>(size) + sizeof(wchar_t), 0);
    // size still holds the first answer, not the buffer's full length, so a value that has grown
    // gives ERROR_MORE_DATA here.
    if (::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS)
        return;
    WString text = TextOfBytes(data.data(), size);
    // A multi-string therefore yields just its first string. An empty value still adds an empty
    // candidate, which AnyInRange accepts when neither bound is set.
    const size_t nul = text.find(L'\0');
    if (nul != WString::npos) text.resize(nul);
    outcome.candidates.push_back(std::move(text));
}

void SearchRegistryKeyExists(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                             bool is64BitOs) {
    outcome.found = OpenSearchKey(searchString, use64BitView, is64BitOs).valid();
}

void SearchRegistryKeyAbsent(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                             bool is64BitOs) {
    // A key that exists but refuses read access also counts as absent.
    outcome.found = !OpenSearchKey(searchString, use64BitView, is64BitOs).valid();
}

void SearchRegistryValueExists(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                               bool is64BitOs) {
    outcome.found = ValueExists(searchString, SearchKeyAccess(use64BitView, is64BitOs));
}

void SearchRegistryValueAbsent(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                               bool is64BitOs) {
    outcome.found = !ValueExists(searchString, SearchKeyAccess(use64BitView, is64BitOs));
}

void SearchRegistryValueCompare(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                                bool is64BitOs) {
    outcome.found = false;
    WString keyPath, valueName;
    if (!SplitValuePath(searchString, keyPath, valueName)) return;
    RegKeyHandle key = OpenSearchKey(keyPath, use64BitView, is64BitOs);
    if (!key) return;
    outcome.found = ReadRegistryValueText(key.get(), valueName, outcome.value);
}

void SearchRegistryValueNameVersions(const WString& searchString, bool use64BitView, SearchOutcome& outcome) {
    RegKeyHandle key = OpenRegistryPath(searchString, KEY_READ | (use64BitView ? KEY_WOW64_64KEY : 0));
    if (!key) return;
    // Cleared only once the key is open; a failed open leaves the outcome untouched.
    outcome.candidates.clear();
    // About 32 KB, so it is kept on the heap and reused for each name.
    std::vector<wchar_t> name(kValueNameChars);
    LONG rc;
    for (DWORD index = 0;; ++index) {
        DWORD length = kValueNameChars;
        rc = ::RegEnumValueW(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        outcome.candidates.emplace_back(name.data(), length);
    }
    // Another error leaves found false but keeps the names read so far, and SearchVerdict judges
    // this type by those candidates, not by found.
    outcome.found = rc == ERROR_NO_MORE_ITEMS;
}

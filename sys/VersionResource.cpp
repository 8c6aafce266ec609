/*
 * Loads a file's version block into memory and answers lookups in it, with the version.dll exports
 * fetched at run time. Load has to succeed first: it fills block_, and the lookups go through
 * Query, which fails while the block is empty. The pointers that Query and FixedInfo hand out lead
 * into block_, so they hold only until the next Load or the end of the object.
 */
#include "sys/VersionResource.h"

#include <new>

namespace {

using GetFileVersionInfoSizeWFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using GetFileVersionInfoWFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using VerQueryValueWFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

// A failing call that leaves no error code must still not read as success.
uint32_t LastErrorOr(uint32_t fallback) {
    DWORD error = ::GetLastError();
    return error ? error : fallback;
}

}  // namespace

VersionResource::VersionResource() : library_(L"version.dll") {}

uint32_t VersionResource::Load(const WString& path) {
    // Dropped first, so that a failed Load leaves no answers from a file read earlier.
    block_.clear();
    auto getSize = library_.Get<GetFileVersionInfoSizeWFn>("GetFileVersionInfoSizeW");
    auto getInfo = library_.Get<GetFileVersionInfoWFn>("GetFileVersionInfoW");
    if (!getSize || !getInfo) return ERROR_MOD_NOT_FOUND;
    DWORD handle = 0;
    ::SetLastError(0);
    DWORD size = getSize(path.c_str(), &handle);
    if (size == 0) return LastErrorOr(ERROR_RESOURCE_DATA_NOT_FOUND);
    try {
        block_.resize(size);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    ::SetLastError(0);
    if (!getInfo(path.c_str(), 0, size, block_.data())) {
        // The block already has its full size here; left that way, it would pass Query's test for
        // emptiness without valid contents.
        block_.clear();
        return LastErrorOr(ERROR_RESOURCE_DATA_NOT_FOUND);
    }
    return 0;
}

bool VersionResource::Query(const wchar_t* subBlock, void*& value, UINT& length) const {
    auto query = library_.Get<VerQueryValueWFn>("VerQueryValueW");
    value = nullptr;
    length = 0;
    if (!query || block_.empty()) return false;
    // An entry that is found but has no data counts as missing.
    return query(block_.data(), subBlock, &value, &length) && value && length > 0;
}

const VS_FIXEDFILEINFO* VersionResource::FixedInfo() const {
    void* value = nullptr;
    UINT length = 0;
    if (!Query(L"\\", value, length) || length < sizeof(VS_FIXEDFILEINFO)) return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
}

bool VersionResource::FirstTranslation(WORD& language, WORD& codePage) const {
    void* value = nullptr;
    UINT length = 0;
    // One entry is two WORDs, four bytes. On false the caller's values stay as they were, and
    // ReadProductName relies on that for its defaults.
    if (!Query(L"\\VarFileInfo\\Translation", value, length) || length < 2 * sizeof(WORD)) return false;
    const WORD* entry = static_cast<const WORD*>(value);
    language = entry[0];
    codePage = entry[1];
    return true;
}

bool VersionResource::QueryString(const WString& subBlock, WString& text) const {
    void* value = nullptr;
    UINT length = 0;
    if (!Query(subBlock.c_str(), value, length)) return false;
    // The length counts characters and may include the terminating zero.
    const wchar_t* chars = static_cast<const wchar_t*>(value);
    size_t count = 0;
    while (count < length && chars[count] != L'\0') ++count;
    if (count == 0) return false;
    text.assign(chars, count);
    return true;
}

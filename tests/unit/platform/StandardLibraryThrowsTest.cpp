// chainer.exe replaces the runtime's throw helpers (platform/core/StandardLibraryThrows.cpp);
// this binary links them too, so misuse of a string or container here fails as it does there.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/HResultException.h"

namespace {

std::int32_t CodeRaisedBy(const std::function<void()>& misuse) {
    try {
        misuse();
    } catch (const HResultException& e) {
        return e.code();
    }
    return 0;
}

}  // namespace

TEST(StandardLibraryThrows, MisuseRaisesTheHResultOfItsKind) {
    struct Case {
        const char* name;
        std::function<void()> misuse;
        std::int32_t expected;
    } cases[] = {
        {"position past the end", [] { (void)std::wstring(L"abc").substr(4); }, hresult::Bounds},
        {"erase past the end", [] { std::wstring(L"abc").erase(5, 1); }, hresult::Bounds},
        {"index past the end", [] { (void)std::vector<int>(2).at(2); }, hresult::Bounds},
        {"string from a null pointer", [] { std::wstring text(static_cast<const wchar_t*>(nullptr)); },
         hresult::InvalidArg},
        {"string longer than possible", [] { std::wstring().reserve(std::wstring().max_size() + 1); },
         hresult::InvalidArg},
        {"list longer than possible", [] { std::vector<std::wstring>().reserve(SIZE_MAX / 2); },
         hresult::InvalidArg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeRaisedBy(c.misuse), c.expected);
    }
}

// Callers catch std::bad_alloc to turn it into E_OUTOFMEMORY or ERROR_NOT_ENOUGH_MEMORY. The
// first count overflows the byte size (bad_array_new_length), the second only exceeds max_size().
TEST(StandardLibraryThrows, AnImpossibleAllocationStaysBadAlloc) {
    std::allocator<std::int64_t> allocator;
    EXPECT_THROW((void)allocator.allocate(SIZE_MAX / 4), std::bad_array_new_length);
    EXPECT_THROW((void)allocator.allocate(SIZE_MAX / 8 - 1), std::bad_alloc);
}

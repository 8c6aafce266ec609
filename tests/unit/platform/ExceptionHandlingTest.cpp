// The error model and the crash hooks, run for real: faults on a hooked thread of this test
// program (which is built like the product's hooked code, with -fnon-call-exceptions).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/core/HResultException.h"
#include "platform/diagnostics/CrashReport.h"
#include "platform/diagnostics/Exception.h"
#include "platform/diagnostics/ExceptionHandling.h"
#include "platform/diagnostics/StackTrace.h"
#include "platform/diagnostics/TranslateStructuredException.h"

namespace {

// Both are volatile so that the compiler has to read them at run time. Otherwise it could see the
// null pointer and the zero divisor, treat the faulting code as undefined and remove it.
int* volatile nowhere = nullptr;
volatile int zero = 0;

// Runs work on a new thread with the crash hooks and waits for it.
void RunHooked(const std::function<void()>& work) {
    // The address of work travels as the thread parameter, through InstallCrashHooks, to the inner
    // function, which casts it back and calls it. Neither lambda captures anything, as both must
    // convert to plain function pointers.
    auto run = [](void* p) WINAPI -> DWORD {
        return InstallCrashHooks(
            [](void* q) WINAPI -> DWORD {
                (*static_cast<const std::function<void()>*>(q))();
                return 0;
            },
            p);
    };
    // Only the address of work is handed over, so the wait below must not be shortened: the
    // caller's function object has to stay alive until the thread has ended. A failed ASSERT here
    // leaves only this helper, not the calling test.
    HANDLE thread = ::CreateThread(nullptr, 0, run, const_cast<std::function<void()>*>(&work), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
}

// Shows that unwinding passed through a frame: the destructor sets the caller's flag. It does so
// on a normal return too, so a test has to check separately that the exception was caught.
struct Sentinel {
    bool& destroyed;
    ~Sentinel() { destroyed = true; }
};

// The store itself must count as an operation that can throw, or the compiler may leave out the
// cleanup of sentinel; that is what -fnon-call-exceptions provides.
void WriteToZero(bool& destroyed) {
    Sentinel sentinel{destroyed};
    *nowhere = 1;
}

void DivideByZero(bool& destroyed) {
    Sentinel sentinel{destroyed};
    // The volatile result keeps the division from being dropped as unused.
    volatile int result = 1 / zero;
    (void)result;
}

// Called through pointers, so that the faults stay in frames of their own.
void (*volatile writeToZero)(bool&) = WriteToZero;
void (*volatile divideByZero)(bool&) = DivideByZero;

// Accepts lower-case digits only. The length check comes first because a short text of digits
// alone gives npos, which would pass the comparison. In "0040abcd]" with at 0 and count 8 the
// first other character is at 8, so the answer is true.
bool IsHexDigits(const std::wstring& text, size_t at, size_t count) {
    if (text.size() < at + count) return false;
    return text.find_first_not_of(L"0123456789abcdef", at) >= at + count;
}

// Each line must end with a line break: "a\r\nb\r\n" gives "a" and "b", while "a\r\nb" gives only
// "a". Empty lines are kept, so indices into the result count them too.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The lines of the frames: between the heading and the module base line.
std::vector<std::wstring> FrameLines(const std::wstring& trace) {
    std::vector<std::wstring> frames;
    // With position 0, rfind can match only at the start of the line, which makes it a prefix
    // test.
    for (const std::wstring& line : Lines(trace))
        if (line.rfind(L"[0x", 0) == 0 && line.find(L"MODULE_BASE_ADDRESS") == std::wstring::npos) frames.push_back(line);
    return frames;
}

}  // namespace

// A fault's name is the kind its message leads with; a kind from nowhere is named as a generic fault.
TEST(ExceptionNames, AFaultIsNamedByItsKindAndAnUnknownKindAsAGenericFault) {
    const SehException generic(L"", L"f", 1, SehKind::Generic, 0xC0000005u);
    const SehException unknown(L"", L"f", 1, static_cast<SehKind>(99), 0xC0000005u);
    EXPECT_STREQ(unknown.GetTypeName(), generic.GetTypeName());
    EXPECT_EQ(unknown.GetType(), ExceptionType::Seh);
}

TEST(TranslateStructuredException, MessageNamesKindCodeAndAddress) {
    struct Case {
        const char* name;
        DWORD code;
        ULONG_PTR access;  // the two access-violation parameters; none for other codes
        ULONG_PTR target;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"write at 0", 0xC0000005, 1, 0, L"[SEH_AV_WRITE_NULLPTR] ACCESS_VIOLATION (0xc0000005) at address [0x0040abcd]\r\n"},
        {"write elsewhere", 0xC0000005, 1, 0x10, L"[SEH_AV_WRITE_BADPTR] ACCESS_VIOLATION (0xc0000005) at address [0x0040abcd]\r\n"},
        {"read at 0", 0xC0000005, 0, 0, L"[SEH_AV_READ_NULLPTR] ACCESS_VIOLATION (0xc0000005) at address [0x0040abcd]\r\n"},
        {"read elsewhere", 0xC0000005, 0, 4, L"[SEH_AV_READ_BADPTR] ACCESS_VIOLATION (0xc0000005) at address [0x0040abcd]\r\n"},
        {"execute at 0", 0xC0000005, 8, 0, L"[SEH_AV_DEP_NULLPTR] ACCESS_VIOLATION (0xc0000005) at address [0x0040abcd]\r\n"},
        {"execute elsewhere", 0xC0000005, 8, 9, L"[SEH_AV_DEP_BADPTR] ACCESS_VIOLATION (0xc0000005) at address [0x0040abcd]\r\n"},
        {"other access", 0xC0000005, 3, 0, L"[SEH_GENERIC] ACCESS_VIOLATION (0xc0000005) at address [0x0040abcd]\r\n"},
        {"division", 0xC0000094, 0, 0, L"[SEH_GENERIC] INT_DIVIDE_BY_ZERO (0xc0000094) at address [0x0040abcd]\r\n"},
        {"stack", 0xC00000FD, 0, 0, L"[SEH_GENERIC] STACK_OVERFLOW (0xc00000fd) at address [0x0040abcd]\r\n"},
        {"unknown", 0xE0001234, 0, 0, L"[SEH_GENERIC] Unknown SEH Exception (0xe0001234) at address [0x0040abcd]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXCEPTION_RECORD record{};
        record.ExceptionCode = c.code;
        record.ExceptionAddress = reinterpret_cast<void*>(0x0040abcd);
        if (c.code == 0xC0000005) {
            record.NumberParameters = 2;
            record.ExceptionInformation[0] = c.access;
            record.ExceptionInformation[1] = c.target;
        }
        EXCEPTION_POINTERS information{&record, nullptr};  // no context: no stack trace
        try {
            TranslateStructuredException(c.code, &information);
            ADD_FAILURE() << "returned";
        } catch (const SehException& e) {
            EXPECT_EQ(e.message, c.expected);
            EXPECT_EQ(e.message.rfind(L"[" + std::wstring(e.GetTypeName()) + L"] ", 0), 0u) << e.GetTypeName();
            EXPECT_EQ(e.GetType(), ExceptionType::Seh);
            EXPECT_EQ(e.faultCode, c.code);
            EXPECT_EQ(e.code, kDefaultExceptionCode);
            EXPECT_EQ(e.file, kExceptionHandlingSource);
            EXPECT_GT(e.line, 0);
        }
    }
    try {
        TranslateStructuredException(0xC0000005, nullptr);
    } catch (const SehException& e) {
        EXPECT_EQ(e.message, L"Unidentified SEH Exception !");
        EXPECT_EQ(e.sehKind, SehKind::Generic);
        EXPECT_EQ(e.file, kExceptionHandlingSource);
    }
}

TEST(CrashHooks, FaultOnHookedThreadIsCaughtWithDestructorsRun) {
    struct Case {
        const char* name;
        void (*fault)(bool&);
        const wchar_t* start;
        const wchar_t* function;
        std::uint32_t code;
        SehKind kind;
        int rounds;
    };
    const Case cases[] = {
        {"write to 0", writeToZero, L"[SEH_AV_WRITE_NULLPTR] ACCESS_VIOLATION (0xc0000005) at address [0x",
         L"WriteToZero()", 0xC0000005, SehKind::WriteNullPtr, 2},
        {"division by zero", divideByZero, L"[SEH_GENERIC] INT_DIVIDE_BY_ZERO (0xc0000094) at address [0x",
         L"DivideByZero()", 0xC0000094, SehKind::Generic, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool destroyed = false;
        bool caught = false;
        SehException seen;
        // Twice on one thread: the translator is ready again once a fault has been handled.
        RunHooked([&] {
            for (int round = 0; round < c.rounds; ++round) {
                destroyed = caught = false;
                try {
                    c.fault(destroyed);
                } catch (const SehException& e) {
                    caught = true;
                    seen = e;
                }
                if (!caught || !destroyed) return;
            }
        });
        EXPECT_TRUE(caught);
        EXPECT_TRUE(destroyed);
        const std::wstring start = c.start;
        ASSERT_EQ(seen.message.compare(0, start.size(), start), 0) << seen.message;
        EXPECT_TRUE(IsHexDigits(seen.message, start.size(), 8)) << seen.message;
        EXPECT_EQ(seen.message.substr(start.size() + 8, 3), L"]\r\n");
        EXPECT_NE(seen.message.find(kStackTraceHeading), std::wstring::npos);
        EXPECT_NE(seen.message.find(c.function), std::wstring::npos) << seen.message;
        EXPECT_NE(seen.message.find(L"MODULE_BASE_ADDRESS\r\n"), std::wstring::npos);
        EXPECT_EQ(seen.sehKind, c.kind);
        EXPECT_EQ(seen.faultCode, c.code);
        // The faulting frame's own source location, from the symbols of this debug build.
        EXPECT_EQ(seen.file, L"ExceptionHandlingTest.cpp");
        EXPECT_GT(seen.line, 40);
    }
}

TEST(ExceptionClone, CopiesTheClassAndAddsOneStackTrace) {
    const Exception generic(L"broken", L"a.cpp", 3, 0x1234);
    std::unique_ptr<IException> plain = generic.Clone(false);
    ASSERT_EQ(plain->GetType(), ExceptionType::Generic);
    EXPECT_EQ(static_cast<Exception&>(*plain).message, L"broken");
    EXPECT_EQ(static_cast<Exception&>(*plain).code, 0x1234u);

    std::unique_ptr<IException> traced = generic.Clone(true);
    const std::wstring& message = static_cast<Exception&>(*traced).message;
    EXPECT_EQ(message.rfind(std::wstring(L"broken\r\n") + kStackTraceHeading, 0), 0u) << message;
    EXPECT_NE(message.find(L"MODULE_BASE_ADDRESS"), std::wstring::npos);
    std::unique_ptr<IException> again = static_cast<Exception&>(*traced).Clone(true);
    EXPECT_EQ(static_cast<Exception&>(*again).message, message);

    const SehException fault(L"[SEH_GENERIC] x", L"b.cpp", 4, SehKind::ReadBadPtr, 0xC0000005);
    std::unique_ptr<IException> copy = fault.Clone(true);
    ASSERT_EQ(copy->GetType(), ExceptionType::Seh);
    const auto& faultCopy = static_cast<SehException&>(*copy);
    EXPECT_EQ(faultCopy.sehKind, SehKind::ReadBadPtr);
    EXPECT_EQ(faultCopy.faultCode, 0xC0000005u);
    EXPECT_EQ(faultCopy.message.find(kStackTraceHeading), std::wstring(L"[SEH_GENERIC] x\r\n").size());
    EXPECT_THROW(faultCopy.Throw(), SehException);
    EXPECT_THROW(plain->Throw(), Exception);
}

namespace {
// Declared ahead because the pointer needs the function's address and the function calls itself
// through the pointer.
int TraceAtDepth(int depth, std::wstring& trace);
// Called through a pointer the optimiser cannot see through, and with work after the call, so
// that every level keeps a frame of its own.
int (*volatile traceAtDepth)(int, std::wstring&) = TraceAtDepth;
// Recurses down to depth 0, where the innermost call captures its context and writes the trace
// while all the outer calls are still on the stack. The returned sum (250 gives 31375) only
// provides the work after each call; the tests ignore it.
int TraceAtDepth(int depth, std::wstring& trace) {
    if (depth == 0) {
        CONTEXT context{};
        CaptureCallerContext(context);
        AppendStackTrace(trace, &context, kStackTraceFrameLimit);
        return 0;
    }
    volatile int level = depth;
    const int below = traceAtDepth(depth - 1, trace);
    return below + level;
}

// Takes the place of SymFromAddr and reports failure for every address.
BOOL WINAPI NoSymbol(HANDLE, DWORD64, PDWORD64, PSYMBOL_INFO) { return FALSE; }
}  // namespace

TEST(StackTrace, DeepStackEndsWithMoreFramesAndTheModuleBase) {
    std::wstring trace;
    // Depths 250 to 0 make 251 frames of TraceAtDepth alone, more than the 200 that the trace may
    // list, so the walk is cut off whatever lies above them.
    traceAtDepth(250, trace);
    const std::vector<std::wstring> lines = Lines(trace);
    ASSERT_GE(lines.size(), 203u) << trace;
    EXPECT_EQ(trace.rfind(kStackTraceHeading, 0), 0u);
    EXPECT_EQ(FrameLines(trace).size(), 200u);
    EXPECT_NE(lines[3].find(L"TraceAtDepth() -> ExceptionHandlingTest.cpp:"), std::wstring::npos) << lines[3];
    // Lines removes the line breaks, while kMoreFramesLine includes its own, so one is added back
    // for the comparison.
    EXPECT_EQ(lines[lines.size() - 2] + L"\r\n", kMoreFramesLine);
    const std::wstring base = lines.back();
    EXPECT_EQ(base.substr(0, 3), L"[0x");
    // "[0x" and eight digits fill the first 11 characters, so the rest starts at the closing
    // bracket.
    EXPECT_EQ(base.substr(11), L"]  MODULE_BASE_ADDRESS");
}

// At depth 0 the first call captures at once, leaving only that call, the test and its runner on
// the stack, well below the limit.
TEST(StackTrace, ShallowStackHasNoMoreFramesLine) {
    std::wstring trace;
    traceAtDepth(0, trace);
    EXPECT_EQ(trace.find(L"MORE--FRAMES"), std::wstring::npos);
    EXPECT_LT(FrameLines(trace).size(), 200u);
    EXPECT_GT(FrameLines(trace).size(), 0u);
}

TEST(StackTrace, SymbolLibraryShortcomingsOnlyShortenTheTrace) {
    CONTEXT context{};
    CaptureCallerContext(context);
    // No SymFromAddr: no trace at all, and nothing breaks.
    SymbolLibrary withoutSymbols = SystemSymbolLibrary();
    ASSERT_NE(withoutSymbols.symbolFromAddress, nullptr);
    withoutSymbols.symbolFromAddress = nullptr;
    std::wstring text = L"fault text";
    AppendStackTraceWith(withoutSymbols, text, &context, kStackTraceFrameLimit);
    EXPECT_EQ(text, L"fault text");
    // No symbol for any address and no line information, as in a stripped build: each frame still
    // names its module and the offset in it, and the module's version on its first frame only.
    SymbolLibrary unknown = SystemSymbolLibrary();
    unknown.symbolFromAddress = NoSymbol;
    unknown.lineFromAddress = nullptr;
    std::wstring trace;
    AppendStackTraceWith(unknown, trace, &context, kStackTraceFrameLimit);
    const std::vector<std::wstring> frames = FrameLines(trace);
    ASSERT_FALSE(frames.empty()) << trace;
    std::vector<std::wstring> versioned;
    for (const std::wstring& line : frames) {
        ASSERT_EQ(line.substr(11, 3), L"]  ") << line;
        const size_t plus = line.find(L"+0x", 14);
        ASSERT_NE(plus, std::wstring::npos) << line;
        EXPECT_TRUE(IsHexDigits(line, plus + 3, 8)) << line;
        const std::wstring module = line.substr(14, plus - 14);
        const std::wstring rest = line.substr(plus + 11);
        if (rest.empty()) continue;
        EXPECT_EQ(rest.substr(0, 2), L" (") << line;
        EXPECT_EQ(rest.back(), L')') << line;
        EXPECT_EQ(std::count(versioned.begin(), versioned.end(), module), 0) << line;
        versioned.push_back(module);
    }
    // The system DLLs of the walk carry versions.
    EXPECT_FALSE(versioned.empty()) << trace;
    // No context: nothing.
    std::wstring none;
    AppendStackTrace(none, nullptr, kStackTraceFrameLimit);
    EXPECT_TRUE(none.empty());
}

// The address is padded to eight digits, 0x1234 becoming 0x00001234. Null pointers leave just the
// prefix, with no line break after it.
TEST(CrashReport, FilterTextGivesCodeAndAddress) {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = 0xC0000094;
    record.ExceptionAddress = reinterpret_cast<void*>(0x1234);
    EXCEPTION_POINTERS information{&record, nullptr};
    EXPECT_EQ(CrashFilterText(&information), L"[EXCEPTION_UNHANDLED] (0xc0000094) at address [0x00001234]\r\n");
    EXPECT_EQ(CrashFilterText(nullptr), L"[EXCEPTION_UNHANDLED] ");
}

TEST(CrashReport, UncaughtExceptionsGiveTextAndExitCode) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        const wchar_t* start;
        std::uint32_t exitCode;
    };
    const Case cases[] = {
        {"HRESULT", [] { ThrowHResult(hresult::Bounds); }, L"[EXCEPTION_UNHANDLED] (0x8000000b) ", 0x8000000B},
        {"Windows error", [] { ThrowWin32Error(ERROR_ACCESS_DENIED); }, L"[EXCEPTION_UNHANDLED] (0x80070005) ",
         0x80070005},
        {"out of memory", [] { throw std::bad_alloc(); }, L"[EXCEPTION_UNHANDLED] (0x8007000e) ", 0x8007000E},
        {"fault", [] { throw SehException(L"[SEH_AV_READ_NULLPTR] ACCESS_VIOLATION", L"f", 1, SehKind::ReadNullPtr, 0xC0000005); },
         L"[EXCEPTION_UNHANDLED] [SEH_AV_READ_NULLPTR] ACCESS_VIOLATION", 0xC0000005},
        {"generic", [] { throw Exception(L"bad thing", L"f", 1, 0xE0010099); },
         L"[EXCEPTION_UNHANDLED] [EXCEPTION_GENERIC] bad thing", 0xE0010099},
        {"generic without a code", [] { throw Exception(L"bad thing", L"f", 1); },
         L"[EXCEPTION_UNHANDLED] [EXCEPTION_GENERIC] bad thing", 0xE0010064},
        {"foreign", [] { throw 42; }, L"[EXCEPTION_UNHANDLED] [EXCEPTION_STD]\r\n", 0x8000FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (...) {
            const UncaughtReport report = DescribeCurrentException();
            EXPECT_EQ(report.text.rfind(c.start, 0), 0u) << report.text;
            EXPECT_EQ(report.exitCode, c.exitCode);
        }
    }
    EXPECT_EQ(DescribeCurrentException().text, L"[EXCEPTION_UNHANDLED] No exception\r\n");
    EXPECT_EQ(hresult::FromWin32(0), 0);
    EXPECT_EQ(hresult::FromWin32(0x80004005u), static_cast<std::int32_t>(0x80004005u));
}

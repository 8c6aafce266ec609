// The asynchronous layer against a scripted stand-in for the WinINet calls it makes itself
// (closing a handle, fetching a response text), driven in the orders that Windows produces and
// Wine does not: a completion after the cancel, a closing notice after InternetCloseHandle
// returned, or none at all. The operations themselves are the tests' own calls.
#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <thread>
#include <vector>

#include "download/DownloadCodes.h"
#include "download/InternetAsync.h"
#include "download/ProgressSink.h"
#include "support/RecordingSink.h"

namespace {

// What the stand-in's InternetCloseHandle does with the closing notice of the handle.
enum class Closing { Inside, Later, Never };

struct Script {
    Closing closing = Closing::Inside;
    DWORD_PTR context = 0;  // the context the closed handles were opened with
    std::vector<HINTERNET> closed;
    std::vector<std::thread> late;
};
Script* g_script = nullptr;

void Notify(HINTERNET handle, DWORD_PTR context, DWORD status, void* info = nullptr, DWORD length = 0) {
    InternetAsync::StatusCallback(handle, context, status, info, length);
}
void Complete(DWORD_PTR context, DWORD_PTR result, DWORD error) {
    INTERNET_ASYNC_RESULT notice{result, error};
    Notify(nullptr, context, INTERNET_STATUS_REQUEST_COMPLETE, &notice, sizeof notice);
}

BOOL WINAPI ScriptedClose(HINTERNET handle) {
    Script& s = *g_script;
    s.closed.push_back(handle);
    const DWORD_PTR context = s.context;
    switch (s.closing) {
        case Closing::Inside:
            Notify(handle, context, INTERNET_STATUS_HANDLE_CLOSING);
            break;
        case Closing::Later:
            s.late.emplace_back([handle, context] {
                Sleep(200);
                Notify(handle, context, INTERNET_STATUS_HANDLE_CLOSING);
            });
            break;
        case Closing::Never:
            break;
    }
    return TRUE;
}
BOOL WINAPI ScriptedResponse(DWORD* error, wchar_t* text, DWORD* length) {
    *error = 0;
    if (*length) text[0] = L'\0';
    *length = 0;
    return TRUE;
}

WinInetLibrary ScriptedLibrary() {
    WinInetLibrary api;
    api.InternetCloseHandle = &ScriptedClose;
    api.InternetGetLastResponseInfoW = &ScriptedResponse;
    return api;
}

HINTERNET FakeHandle(UINT_PTR value) { return reinterpret_cast<HINTERNET>(value); }

class InternetAsyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_script = &script_;
        baseline_ = InternetAsync::LiveStateCount();
    }
    void TearDown() override {
        for (std::thread& t : script_.late) t.join();
        g_script = nullptr;
    }
    // A connection opened at once, as Wine opens them, with the layer's context.
    std::uint32_t Connect(InternetAsync& async, InternetHandle& connection, UINT_PTR value = 0x1001) {
        return async.Open(AsyncKind::Connect, connection, [&] {
            script_.context = async.context();
            return FakeHandle(value);
        });
    }
    // A call that pends: the operation is in flight until the test completes it.
    static BOOL Pending() {
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    long Live() const { return InternetAsync::LiveStateCount() - baseline_; }

    const WinInetLibrary api_ = ScriptedLibrary();
    Script script_;
    long baseline_ = 0;
};

}  // namespace

// A cancel ends the wait with the cancel code at once; the operation's completion comes after
// the layer (and the engine it belongs to) is gone and still finds its cells: the block lives
// until the handle's closing notice, whatever order the two come in.
TEST_F(InternetAsyncTest, ACompletionAfterTheCancelFindsItsCellsAlive) {
    const struct {
        const char* name;
        AsyncKind kind;
        bool closingFirst;
    } cases[] = {
        {"send, completion first", AsyncKind::SendRequest, false},
        {"read, completion first", AsyncKind::ReadData, false},
        {"read, closing notice first", AsyncKind::ReadData, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script_.closing = Closing::Never;
        test::RecordingSink sink;
        DWORD* cell = nullptr;
        char* buffer = nullptr;
        DWORD_PTR context = 0;
        {
            InternetAsync async(&sink, api_);
            InternetHandle connection;
            ASSERT_EQ(Connect(async, connection), 0u);
            std::thread cancel([&] {
                Sleep(50);
                sink.cancelled = true;
            });
            std::uint32_t result = 0;
            if (c.kind == AsyncKind::ReadData) {
                std::vector<char> data(4096);
                buffer = data.data();
                DWORD count = 0;
                result = async.RunData(c.kind, count, [&](DWORD* into) {
                    cell = into;
                    return Pending();
                });
                EXPECT_TRUE(async.Abandoned());
                async.KeepUntilDone(std::move(data));
            } else {
                result = async.Run(c.kind, [] { return Pending(); });
            }
            cancel.join();
            EXPECT_EQ(result, download_code::Cancelled);
            context = async.context();
            async.Close(connection);
        }
        EXPECT_EQ(Live(), 1) << "the block outlives the layer while WinINet may still write";
        if (c.closingFirst) Notify(FakeHandle(0x1001), context, INTERNET_STATUS_HANDLE_CLOSING);
        // What WinINet does when the read completes: fill the buffer and the count, then notify.
        if (cell) {
            buffer[4095] = 'x';
            *cell = 4096;
        }
        std::thread late([&] { Complete(context, TRUE, 0); });
        late.join();
        if (!c.closingFirst) {
            EXPECT_EQ(Live(), 1) << "the handle's closing notice is still to come";
            Notify(FakeHandle(0x1001), context, INTERNET_STATUS_HANDLE_CLOSING);
        }
        EXPECT_EQ(Live(), 0);
    }
}

// An open given up by a cancel completes later with a new handle: the block keeps itself for
// that handle's closing notice too.
TEST_F(InternetAsyncTest, AnOpenThatCompletesAfterTheCancelKeepsTheBlockForItsHandle) {
    script_.closing = Closing::Inside;
    test::RecordingSink sink;
    sink.cancelled = true;
    DWORD_PTR context = 0;
    {
        InternetAsync async(&sink, api_);
        InternetHandle connection;
        ASSERT_EQ(Connect(async, connection), 0u);
        InternetHandle file;
        EXPECT_EQ(async.Open(AsyncKind::OpenFtpFile, file,
                             [&]() -> HINTERNET {
                                 context = async.context();
                                 SetLastError(ERROR_IO_PENDING);
                                 return nullptr;
                             }),
                  download_code::Cancelled);
        EXPECT_FALSE(file);
        async.Close(connection);
    }
    EXPECT_EQ(Live(), 1);
    Complete(context, reinterpret_cast<DWORD_PTR>(FakeHandle(0x2002)), 0);
    EXPECT_EQ(Live(), 1);
    Notify(FakeHandle(0x2002), context, INTERNET_STATUS_HANDLE_CLOSING);
    EXPECT_EQ(Live(), 0);
}

// Closing waits for the handle's closing notice, within a limit: inside the close (Wine), after
// the close returned (Windows), or never. A notice that never came leaves the block to WinINet
// and the next operation runs on a fresh one; a notice that came lets the same block go on.
TEST_F(InternetAsyncTest, TheClosingWaitEndsWhetherTheNoticeComesInsideLaterOrNever) {
    const struct {
        const char* name;
        Closing closing;
        bool sameBlockAfterwards;
    } cases[] = {
        {"inside the close", Closing::Inside, true},
        {"after the close returned", Closing::Later, true},
        {"never", Closing::Never, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script_.closing = c.closing;
        script_.closed.clear();
        DWORD_PTR first = 0;
        {
            InternetAsync async(nullptr, api_);
            InternetHandle connection;
            ASSERT_EQ(Connect(async, connection), 0u);
            first = async.context();
            async.Close(connection);
            EXPECT_EQ(script_.closed, std::vector<HINTERNET>{FakeHandle(0x1001)});
            InternetHandle next;
            ASSERT_EQ(Connect(async, next, 0x1003), 0u);
            EXPECT_EQ(async.context() == first, c.sameBlockAfterwards);
            script_.closing = Closing::Inside;
            async.Close(next);
        }
        EXPECT_EQ(Live(), c.sameBlockAfterwards ? 0 : 1);
        if (!c.sameBlockAfterwards) {
            Notify(FakeHandle(0x1001), first, INTERNET_STATUS_HANDLE_CLOSING);
            EXPECT_EQ(Live(), 0);
        }
    }
}

// A send that WinINet keeps redirecting is given up after ten redirects with a redirect
// failure, and the WinINet thread that brings the eleventh goes no further (Wine would follow
// for ever); a few redirects are followed.
TEST_F(InternetAsyncTest, ASendIsGivenUpAfterTenRedirectsAndTheLoopGoesNoFurther) {
    const struct {
        int redirects;
        std::uint32_t result;
    } cases[] = {{3, 0}, {11, inet_error::RedirectFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirects);
        script_.closing = Closing::Inside;
        // Outlives the test: the thread that is kept never returns to touch it again.
        static std::atomic<int> followed;
        followed = 0;
        std::thread winInet;
        {
            InternetAsync async(nullptr, api_);
            InternetHandle connection;
            ASSERT_EQ(Connect(async, connection), 0u);
            const std::uint32_t result = async.Run(AsyncKind::SendRequest, [&] {
                const DWORD_PTR context = async.context();
                winInet = std::thread([context, c] {
                    static wchar_t url[] = L"http://127.0.0.1/loop";
                    for (int i = 0; i < c.redirects; ++i) {
                        Notify(FakeHandle(0x1001), context, INTERNET_STATUS_REDIRECT, url, sizeof url);
                        ++followed;
                    }
                    Complete(context, TRUE, 0);
                });
                return Pending();
            });
            EXPECT_EQ(result, c.result);
            async.Close(connection);
        }
        if (c.result == 0) {
            winInet.join();
            EXPECT_EQ(followed, 3);
            EXPECT_EQ(Live(), 0);
        } else {
            Sleep(100);
            EXPECT_EQ(followed, 10);
            // The kept thread holds the block for good, as the send it would finish.
            EXPECT_EQ(Live(), 1);
            winInet.detach();
        }
    }
}

// A call made on a worker thread (Wine runs some FTP calls on the calling thread, where they
// can block) ends by its own answer, or by WinINet's notice when it went pending; a notice that
// comes inside the call does not overrule the call's answer.
TEST_F(InternetAsyncTest, ACallOnAWorkerEndsByItsAnswerOrByTheNoticeOfAPendingOne) {
    InternetAsync async(nullptr, api_);
    DWORD count = 0;
    EXPECT_EQ(async.RunDataOnWorker(AsyncKind::QueryDataAvailable, count, [](DWORD* cell) {
        *cell = 7;
        return TRUE;
    }), 0u);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(async.RunDataOnWorker(AsyncKind::QueryDataAvailable, count, [](DWORD*) {
        SetLastError(inet_error::ConnectionAborted);
        return FALSE;
    }), inet_error::ConnectionAborted);
    EXPECT_EQ(async.RunOnWorker(AsyncKind::FtpCommand, [](DWORD_PTR context) {
        Complete(context, FALSE, inet_error::ExtendedError);
        return TRUE;
    }), 0u);
    EXPECT_EQ(async.RunOnWorker(AsyncKind::FtpCommand, [](DWORD_PTR context) {
        std::thread([context] {
            Sleep(50);
            Complete(context, FALSE, inet_error::ExtendedError);
        }).detach();
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }), inet_error::ExtendedError);
    EXPECT_EQ(Live(), 1);
}

// A call that blocks is given up at the cancel and left to its thread; the block lives until
// the call returns at last.
TEST_F(InternetAsyncTest, AWorkerCallThatBlocksIsLeftBehindWithItsBlock) {
    static HANDLE release = nullptr;
    release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    test::RecordingSink sink;
    {
        InternetAsync async(&sink, api_);
        std::thread cancel([&] {
            Sleep(50);
            sink.cancelled = true;
        });
        DWORD count = 0;
        EXPECT_EQ(async.RunDataOnWorker(AsyncKind::QueryDataAvailable, count, [](DWORD* cell) {
            WaitForSingleObject(release, INFINITE);
            *cell = 1;
            return TRUE;
        }), download_code::Cancelled);
        cancel.join();
        EXPECT_TRUE(async.Abandoned());
    }
    EXPECT_EQ(Live(), 1) << "the blocked call still has its block";
    SetEvent(release);
    for (int i = 0; i < 500 && Live() != 0; ++i) Sleep(10);
    EXPECT_EQ(Live(), 0);
    CloseHandle(release);
}

#include "platform/winrt/MtaThread.h"

#include <objbase.h>

#include <new>

#include "platform/core/HResultException.h"
#include "platform/core/UniqueHandle.h"
#include "platform/diagnostics/ExceptionHandling.h"

namespace {

// Joins the multithreaded apartment for the thread's lifetime.
class MtaApartment {
public:
    MtaApartment() : result_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~MtaApartment() {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    MtaApartment(const MtaApartment&) = delete;
    MtaApartment& operator=(const MtaApartment&) = delete;
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

struct ThreadCall {
    MtaWork work;
    void* context;
    HRESULT result = E_UNEXPECTED;
};

HRESULT RunContained(const ThreadCall& call) {
    try {
        return call.work(call.context);
    } catch (const HResultException& e) {
        return FAILED(e.code()) ? e.code() : E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

DWORD WINAPI RunInApartment(void* parameter) {
    ThreadCall& call = *static_cast<ThreadCall*>(parameter);
    MtaApartment apartment;
    call.result = FAILED(apartment.result()) ? apartment.result() : RunContained(call);
    return 0;
}

// With the crash hooks, a processor fault of the work becomes a failing result like any other error.
DWORD WINAPI MtaThreadMain(void* parameter) { return InstallCrashHooks(RunInApartment, parameter); }

}  // namespace

HRESULT RunOnMtaThread(MtaWork work, void* context) {
    ThreadCall call{work, context};
    KernelHandle thread(::CreateThread(nullptr, 0, MtaThreadMain, &call, 0, nullptr));
    if (!thread) return HRESULT_FROM_WIN32(::GetLastError());
    // call lives on this stack: the wait must not end before the thread does.
    ::WaitForSingleObject(thread.get(), INFINITE);
    return call.result;
}

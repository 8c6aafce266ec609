#include "platform/diagnostics/StructuredExceptionTranslator.h"

#include <exception>

namespace {

using State = ThreadTranslatorScope::State;

DWORD translatorSlot = TLS_OUT_OF_INDEXES;
UINT_PTR moduleStart = 0;
UINT_PTR moduleEnd = 0;

State* CurrentState() {
    // TlsGetValue resets the last error, which belongs to the faulting code.
    const DWORD lastError = ::GetLastError();
    void* state = ::TlsGetValue(translatorSlot);
    ::SetLastError(lastError);
    return static_cast<State*>(state);
}

bool InOwnModule(const void* address) {
    const auto value = reinterpret_cast<UINT_PTR>(address);
    return value >= moduleStart && value < moduleEnd;
}

// Error-severity codes are faults; breakpoints and single steps belong to a debugger. On an
// exhausted stack the throw would fault again, so a stack overflow stays a crash.
bool IsTranslatable(DWORD code) {
    return (code & 0xC0000000u) == 0xC0000000u && code != static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW);
}

// The slot for the pushed return address must be writable: the faulting code may have
// damaged its stack pointer.
bool Writable(UINT_PTR address) {
    MEMORY_BASIC_INFORMATION memory{};
    if (!::VirtualQuery(reinterpret_cast<const void*>(address), &memory, sizeof memory)) return false;
    return memory.State == MEM_COMMIT && (memory.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)) &&
           !(memory.Protect & PAGE_GUARD);
}

class TranslatingFlag {
public:
    explicit TranslatingFlag(State& state) : state_(state) {}
    ~TranslatingFlag() { state_.translating = false; }
    TranslatingFlag(const TranslatingFlag&) = delete;
    TranslatingFlag& operator=(const TranslatingFlag&) = delete;

private:
    State& state_;
};

// Entered instead of the faulting instruction, whose address (plus one, so that the unwinder's
// look-up of "the instruction before the return address" lands on it) was pushed as the return
// address: to the unwinder this frame was called from the faulting instruction.
[[noreturn]] __attribute__((noinline)) void CallTranslator() {
    State& state = *CurrentState();
    EXCEPTION_RECORD record = state.record;
    CONTEXT context = state.context;
    EXCEPTION_POINTERS information{&record, &context};
    TranslatingFlag flag(state);
    state.translator(record.ExceptionCode, &information);
    std::terminate();  // a translator that returns leaves nothing to resume
}

LONG CALLBACK RedirectFault(EXCEPTION_POINTERS* information) {
    State* state = CurrentState();
    if (!state || !state->translator || state->translating) return EXCEPTION_CONTINUE_SEARCH;
    EXCEPTION_RECORD& record = *information->ExceptionRecord;
    CONTEXT& context = *information->ContextRecord;
    if (!IsTranslatable(record.ExceptionCode) || !InOwnModule(record.ExceptionAddress)) return EXCEPTION_CONTINUE_SEARCH;
    const UINT_PTR slot = context.Esp - sizeof(DWORD);
    if (!Writable(slot)) return EXCEPTION_CONTINUE_SEARCH;
    state->record = record;
    state->context = context;
    state->translating = true;
    *reinterpret_cast<DWORD*>(slot) = context.Eip + 1;
    context.Esp = slot;
    context.Eip = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(&CallTranslator));
    return EXCEPTION_CONTINUE_EXECUTION;
}

void InstallOnce() {
    static const bool installed = [] {
        HMODULE module = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCWSTR>(&RedirectFault), &module);
        const auto base = reinterpret_cast<UINT_PTR>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        moduleStart = base;
        moduleEnd = base + nt->OptionalHeader.SizeOfImage;
        translatorSlot = ::TlsAlloc();
        ::AddVectoredExceptionHandler(1, RedirectFault);
        return true;
    }();
    (void)installed;
}

}  // namespace

ThreadTranslatorScope::ThreadTranslatorScope(StructuredExceptionTranslator translator) {
    InstallOnce();
    state_.translator = translator;
    previous_ = ::TlsGetValue(translatorSlot);
    ::TlsSetValue(translatorSlot, &state_);
}

ThreadTranslatorScope::~ThreadTranslatorScope() { ::TlsSetValue(translatorSlot, previous_); }

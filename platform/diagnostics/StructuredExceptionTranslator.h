#pragma once
#include <windows.h>

#include <cstdint>

// Called at the faulting instruction of a translated processor fault; it must throw.
using StructuredExceptionTranslator = void (*)(std::uint32_t code, EXCEPTION_POINTERS* information);

// A per-thread structured-exception translator for GCC, which has no _set_se_translator. While
// the scope lives, a processor fault of the calling thread inside this program's own module
// resumes in a frame that calls the translator as if from the faulting instruction, so the C++
// exception it throws unwinds the faulting frame and its callers (their code must be built with
// -fnon-call-exceptions). Faults of other threads, inside system DLLs, stack overflows and
// faults of the translator itself are left alone: they reach the process's top-level filter.
class ThreadTranslatorScope {
public:
    explicit ThreadTranslatorScope(StructuredExceptionTranslator translator);
    ~ThreadTranslatorScope();
    ThreadTranslatorScope(const ThreadTranslatorScope&) = delete;
    ThreadTranslatorScope& operator=(const ThreadTranslatorScope&) = delete;

    // What the fault handler and the resumed frame share; lives in this scope on the thread's stack.
    struct State {
        StructuredExceptionTranslator translator = nullptr;
        bool translating = false;
        EXCEPTION_RECORD record{};
        CONTEXT context{};
    };

private:
    State state_;
    void* previous_ = nullptr;
};

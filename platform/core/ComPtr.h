#pragma once
#include <unknwn.h>

#include <utility>

// Owns one reference to a COM object. Move-only; put() hands out the slot for out-parameters.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    explicit ComPtr(T* adopted) : pointer_(adopted) {}
    ~ComPtr() { reset(); }

    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : pointer_(other.release()) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    T* release() { return std::exchange(pointer_, nullptr); }
    void reset(T* adopted = nullptr) {
        T* old = std::exchange(pointer_, adopted);
        if (old) old->Release();
    }
    T** put() {
        reset();
        return &pointer_;
    }
    // For QueryInterface and factory calls that take void**.
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    T* pointer_ = nullptr;
};

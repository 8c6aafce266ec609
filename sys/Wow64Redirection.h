#pragma once

// Switches WOW64 file-system redirection off for the calling thread while it lives, so that
// this 32-bit program sees the native system folder, and switches it back at destruction when
// the switch took effect. With disable false, or where the system has no WOW64 (the functions
// are looked up at run time), it does nothing.
class Wow64RedirectionScope {
public:
    explicit Wow64RedirectionScope(bool disable = true);
    ~Wow64RedirectionScope();
    Wow64RedirectionScope(const Wow64RedirectionScope&) = delete;
    Wow64RedirectionScope& operator=(const Wow64RedirectionScope&) = delete;

    // Redirection is off for this thread because of this scope.
    bool disabled() const { return disabled_; }

private:
    void* oldValue_ = nullptr;
    bool disabled_ = false;
};

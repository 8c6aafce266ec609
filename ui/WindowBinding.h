#pragma once
#include <windows.h>

// How a dialog window finds the object that handles its messages. The creating thread
// announces the object, under its own thread identifier, just before it creates the window;
// the first message the new window receives takes the object from that process-wide list and
// keeps it in the window's DWLP_USER slot.
class PendingWindowBinding {
public:
    explicit PendingWindowBinding(void* object);
    // Withdraws the announcement when no window took it (the creation failed).
    ~PendingWindowBinding();
    PendingWindowBinding(const PendingWindowBinding&) = delete;
    PendingWindowBinding& operator=(const PendingWindowBinding&) = delete;

private:
    void* object_;
};

// In a dialog procedure: the object bound to the window, binding it on the first message.
// Null when nothing was announced for this thread.
void* BoundObject(HWND window);

template <typename T>
T* BoundObjectAs(HWND window) {
    return static_cast<T*>(BoundObject(window));
}

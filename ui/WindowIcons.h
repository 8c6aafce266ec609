#pragma once
#include <windows.h>

#include "platform/core/UniqueHandle.h"

// The large and small icons of a window, loaded from the executable's icon resource. The
// window only borrows them, so the owner of this object must outlive the window.
class WindowIcons {
public:
    void ApplyTo(HWND window);

private:
    IconHandle large_;
    IconHandle small_;
};

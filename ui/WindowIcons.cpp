/*
 * Loads each icon at the system's size for it and hands both to a window, reusing them on later
 * calls.
 */
#include "ui/WindowIcons.h"

#include "res/resource.h"

namespace {

// Loaded without LR_SHARED, so the caller owns the icon and must destroy it.
HICON LoadChainerIcon(int widthMetric, int heightMetric) {
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_CHAINER), IMAGE_ICON,
                                           ::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric), 0));
}

}  // namespace

void WindowIcons::ApplyTo(HWND window) {
    if (!large_) large_.reset(LoadChainerIcon(SM_CXICON, SM_CYICON));
    if (!small_) small_.reset(LoadChainerIcon(SM_CXSMICON, SM_CYSMICON));
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large_.get()));
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_.get()));
}

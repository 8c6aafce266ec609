/*
 * Places a window by pure rectangle arithmetic, kept apart from the Windows calls that supply the
 * rectangles. CentreWindow gathers the window, owner and monitor work area, and leaves the window
 * where it is if the first or last cannot be read.
 */
#include "ui/CentreWindow.h"

#include <algorithm>

namespace {

LONG CentredStart(LONG size, LONG areaStart, LONG areaEnd) { return areaStart + (areaEnd - areaStart - size) / 2; }

// Inside [areaStart, areaEnd] when it fits; a window larger than the area keeps its start edge visible.
LONG KeptInside(LONG start, LONG size, LONG areaStart, LONG areaEnd) {
    // The outer max decides when nothing fits: size 1200 in 0 to 1000 gives min(-100, -200) =
    // -200, raised to 0.
    return std::max(areaStart, std::min(start, areaEnd - size));
}

}  // namespace

POINT CentredPosition(const RECT& window, const RECT* owner, const RECT& workArea) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    const RECT& around = owner ? *owner : workArea;
    POINT corner{CentredStart(width, around.left, around.right), CentredStart(height, around.top, around.bottom)};
    corner.x = KeptInside(corner.x, width, workArea.left, workArea.right);
    corner.y = KeptInside(corner.y, height, workArea.top, workArea.bottom);
    return corner;
}

void CentreWindow(HWND window) {
    RECT rect;
    if (!::GetWindowRect(window, &rect)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    HWND owner = ::GetWindow(window, GW_OWNER);
    RECT ownerRect;
    // A minimised owner is left out because its rectangle does not describe a place on the screen.
    const bool overOwner = owner && ::IsWindowVisible(owner) && !::IsIconic(owner) && ::GetWindowRect(owner, &ownerRect);
    POINT corner = CentredPosition(rect, overOwner ? &ownerRect : nullptr, monitor.rcWork);
    ::SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

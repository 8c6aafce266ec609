#pragma once
#include <windows.h>

// Top-left corner for a window of this rectangle's size: centred over the owner's rectangle
// when there is one, else over the work area, and then moved back inside the work area.
POINT CentredPosition(const RECT& window, const RECT* owner, const RECT& workArea);

// Centres the window over its owner when the owner is visible and not minimised, otherwise on
// the work area of the window's monitor.
void CentreWindow(HWND window);

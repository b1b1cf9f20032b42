#pragma once

#include <windows.h>

#include <cstdint>

// Width and height of a window's client area; 0 and 0 when it cannot be read (no window,
// or one that no longer exists).
inline void ReadClientSize(HWND hWnd, int32_t* width, int32_t* height) {
    RECT rc = {0, 0, 0, 0};
    if (!hWnd || !GetClientRect(hWnd, &rc)) rc = RECT{0, 0, 0, 0};
    *width = rc.right - rc.left;
    *height = rc.bottom - rc.top;
}

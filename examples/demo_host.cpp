// A small host: a window of its own with two engines on it, showing an 8-bit grey ramp
// stretched (mode 0, with a border brush) and a 24-bit colour pattern unscaled (mode 1).
//
//   demo_host.exe                     shows the window until it is closed
//   demo_host.exe --screenshot FILE   draws once, writes the client area to FILE
//                                     (.png or .bmp) and exits
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "rzDisplay.h"
#include "screenshot.h"

namespace {

const int kClientW = 640;
const int kClientH = 360;

struct TDemo {
    TImageDisplay* grey = nullptr;
    TImageDisplay* colour = nullptr;
    HBRUSH border = nullptr;
    std::vector<uint8_t> greyPixels;
    std::vector<uint8_t> colourPixels;
};

TDemo g_demo;

void MakeImages(TDemo& demo) {
    // 256 x 64 grey ramp, left to right.
    demo.greyPixels.resize(256 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) demo.greyPixels[y * 256 + x] = static_cast<uint8_t>(x);
    // 256 x 192 colour pattern: red across, green down, blue checkerboard. Rows are
    // bitmap rows: 3 x 256 bytes, already a multiple of 4.
    demo.colourPixels.resize(256 * 192 * 3);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &demo.colourPixels[(y * 256 + x) * 3];
            p[0] = ((x / 32 + y / 32) & 1) ? 255 : 0;    // blue
            p[1] = static_cast<uint8_t>(y * 255 / 191);  // green
            p[2] = static_cast<uint8_t>(x);              // red
        }
    }
}

void SetUpEngines(HWND hwnd, TDemo& demo) {
    demo.border = CreateSolidBrush(RGB(40, 40, 48));

    demo.grey = rzDispInit(hwnd);
    rzDispSetBackgroundBrush(demo.grey, demo.border);
    rzDispSetImage(demo.grey, demo.greyPixels.data(), 256, 64, 8, 256);
    rzDispSetDisplayMode(demo.grey, dmGdiStretch);
    rzDispSetDisplayRectangle(demo.grey, 20, 20, 300, 320);

    // The second engine fills no borders, so it leaves the first one's picture alone.
    demo.colour = rzDispInit(hwnd);
    rzDispSetBackgroundBrush(demo.colour, nullptr);
    rzDispSetImage(demo.colour, demo.colourPixels.data(), 256, 192, 24, 256 * 3);
    rzDispSetDisplayMode(demo.colour, dmGdiCopy);
    rzDispSetDisplayRectangle(demo.colour, 360, 84, 256, 192);
}

void Draw(TDemo& demo) {
    rzDispUpdate(demo.grey);
    rzDispUpdate(demo.colour);
}

LRESULT CALLBACK DemoWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            Draw(g_demo);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

bool WriteScreenshot(HWND hwnd, const wchar_t* path) {
    return demo::WriteImageFile(path, demo::ReadClient(hwnd, kClientW, kClientH), kClientW,
                                kClientH);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    const wchar_t* screenshot = nullptr;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
        if (wcscmp(argv[i], L"--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = DemoWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = L"rzDisplayDemoHost";
    RegisterClassW(&wc);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rc = {0, 0, kClientW, kClientH};
    AdjustWindowRect(&rc, style, FALSE);
    HWND hwnd =
        CreateWindowW(wc.lpszClassName, L"rzDisplay demo", style, CW_USEDEFAULT, CW_USEDEFAULT,
                      rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;

    MakeImages(g_demo);
    SetUpEngines(hwnd, g_demo);
    ShowWindow(hwnd, screenshot ? SW_SHOWNORMAL : show);
    UpdateWindow(hwnd);

    int result = 0;
    if (screenshot) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Draw(g_demo);
        result = WriteScreenshot(hwnd, screenshot) ? 0 : 2;
        if (rzDispGetError(g_demo.grey) != deNone || rzDispGetError(g_demo.colour) != deNone) {
            result = 3;
        }
        DestroyWindow(hwnd);
    } else {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    rzDispDeinit(&g_demo.grey);
    rzDispDeinit(&g_demo.colour);
    DeleteObject(g_demo.border);
    LocalFree(argv);
    return result;
}

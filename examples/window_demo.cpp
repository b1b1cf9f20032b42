// A host without a window of its own: it asks the library for a display window and hands
// its images in through the window's display handle, one after the other.
//
//   window_demo.exe                     cycles through the images until the window is closed
//   window_demo.exe --screenshot FILE   draws each image once and writes the client area
//                                       of each, side by side, to FILE (.png or .bmp); then exits
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "rzDisplay.h"
#include "screenshot.h"

namespace {

const int kImageW = 512;
const int kImageH = 320;

struct TImage {
    const char* name;
    uint32_t format;
    int32_t bitsPerPixel;
    int32_t pitch;
    std::vector<uint8_t> bytes;
};

std::vector<TImage> MakeImages() {
    std::vector<TImage> images;
    // 24-bit colour: red across, green down, a blue checkerboard (bitmap rows, B,G,R).
    TImage colour = {"24-bit colour", dfDib, 24, kImageW * 3, {}};
    colour.bytes.resize(static_cast<size_t>(colour.pitch) * kImageH);
    for (int y = 0; y < kImageH; ++y) {
        for (int x = 0; x < kImageW; ++x) {
            uint8_t* p = &colour.bytes[static_cast<size_t>(y) * colour.pitch + 3 * x];
            p[0] = ((x / 64 + y / 64) & 1) ? 255 : 0;
            p[1] = static_cast<uint8_t>(y * 255 / (kImageH - 1));
            p[2] = static_cast<uint8_t>(x * 255 / (kImageW - 1));
        }
    }
    images.push_back(colour);
    // 8-bit grey: a ramp left to right.
    TImage grey = {"8-bit grey", dfMono, 8, kImageW, {}};
    grey.bytes.resize(static_cast<size_t>(grey.pitch) * kImageH);
    for (int y = 0; y < kImageH; ++y)
        for (int x = 0; x < kImageW; ++x)
            grey.bytes[static_cast<size_t>(y) * grey.pitch + x] =
                static_cast<uint8_t>(x * 255 / (kImageW - 1));
    images.push_back(grey);
    // 12-bit grey in 16-bit words: concentric rings, shown through the engine's bit shift.
    TImage grey12 = {"12-bit grey", dfMono, 12, kImageW * 2, {}};
    grey12.bytes.resize(static_cast<size_t>(grey12.pitch) * kImageH);
    for (int y = 0; y < kImageH; ++y) {
        for (int x = 0; x < kImageW; ++x) {
            const int dx = x - kImageW / 2, dy = y - kImageH / 2;
            const uint16_t v = static_cast<uint16_t>(((dx * dx + dy * dy) / 8) & 0x0FFF);
            std::memcpy(&grey12.bytes[static_cast<size_t>(y) * grey12.pitch + 2 * x], &v, 2);
        }
    }
    images.push_back(grey12);
    return images;
}

void HandIn(TImageDisplay* display, TImage& image) {
    void* planes[1] = {image.bytes.data()};
    rzDispSetImageEx(display, planes, 1, image.format, kImageW, kImageH, image.bitsPerPixel,
                     image.pitch);
}

volatile LONG g_redraws = 0;
std::atomic<std::vector<TImage>*> g_cycle{nullptr};  // set when the handler cycles the images

// Runs on the window thread before the library's own handling of each message. It keeps
// the default behaviour (the display rectangle follows the window), counts the redraw
// requests, and when cycling hands in the next image every 20th one: the record cannot go
// away while its own thread is in here, so the display handle is safe to use.
TDisplayWindowMessageHandler g_defaultHandler = nullptr;
void DemoHandler(TDisplayWindow* window, uint32_t message, uint64_t wParam, uint64_t lParam) {
    if (g_defaultHandler) g_defaultHandler(window, message, wParam, lParam);
    if (message != WM_APP) return;
    const LONG n = InterlockedIncrement(&g_redraws);
    std::vector<TImage>* cycle = g_cycle.load();
    if (cycle && n % 20 == 0) {
        TImage& next = (*cycle)[static_cast<size_t>(n / 20) % cycle->size()];
        HandIn(rzDispWindowGetDisplayHandle(window), next);
    }
}

// Asks for a redraw and returns once it has been drawn (the next request has arrived).
void RedrawAndWait(TDisplayWindow* window) {
    const LONG before = g_redraws;
    rzDispWindowShow(window);
    rzDispWindowShow(window);
    for (int i = 0; i < 200 && g_redraws < before + 2; ++i) Sleep(10);
}

// Gives the window a client area of the image's size; its WM_SIZE sets the display
// rectangle to it.
void FitWindowToImage(HWND hwnd) {
    RECT rc = {0, 0, kImageW, kImageH};
    AdjustWindowRect(&rc, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE);
    SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const wchar_t* screenshot = nullptr;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
        if (wcscmp(argv[i], L"--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    }

    std::vector<TImage> images = MakeImages();
    TDisplayWindow* window = rzDispWindowCreate("rzDisplay demo");
    if (!window) return 1;
    TImageDisplay* display = rzDispWindowGetDisplayHandle(window);
    g_defaultHandler = rzDispWindowGetMessageHandler(window);
    rzDispWindowSetMessageHandler(window, DemoHandler);
    HandIn(display, images[0]);
    rzDispWindowShow(window);
    HWND hwnd = rzDispWindowGetWindowHandle(window);
    if (!hwnd) {
        rzDispWindowDestroy(window);
        return 1;
    }
    FitWindowToImage(hwnd);

    int result = 0;
    if (screenshot) {
        // All images side by side in one picture.
        const int count = static_cast<int>(images.size());
        std::vector<uint8_t> strip(static_cast<size_t>(kImageW) * count * kImageH * 4);
        for (int i = 0; i < count; ++i) {
            HandIn(display, images[i]);
            RedrawAndWait(window);
            const std::vector<uint8_t> shot = demo::ReadClient(hwnd, kImageW, kImageH);
            for (int y = 0; y < kImageH; ++y) {
                std::memcpy(&strip[(static_cast<size_t>(y) * kImageW * count + i * kImageW) * 4],
                            &shot[static_cast<size_t>(y) * kImageW * 4], kImageW * 4);
            }
            if (rzDispGetError(display) != deNone) result = 3;
        }
        if (!demo::WriteImageFile(screenshot, strip, kImageW * count, kImageH)) result = 2;
        rzDispWindowDestroy(window);
    } else {
        // Redrawn ten times a second; the handler moves to the next image every two.
        g_cycle.store(&images);
        rzDispWindowSetRefreshTime(window, 100);
        // Once the user has closed the window its record is gone, and the library answers
        // null for it.
        while (rzDispWindowGetWindowHandle(window)) Sleep(50);
    }
    LocalFree(argv);
    return result;
}

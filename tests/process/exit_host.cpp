// A small host whose only job is to end: each mode leaves the library in one state in
// which the process has to exit promptly. Run as its own process by process_exit_test.
// Exit code 0: the host saw what it expected; anything else names what went wrong.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rzDisplay.h"

namespace {

const uint32_t kW = 1280;
const uint32_t kH = 1024;

// Images large enough that every row-parallel loop splits across threads.
std::vector<uint8_t> Packed12Image() {
    std::vector<uint8_t> px(kW * kH * 3 / 2);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7);
    return px;
}
std::vector<uint8_t> WordImage(size_t bytesPerPixel) {
    std::vector<uint8_t> px(kW * kH * bytesPerPixel);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 13);
    return px;
}

bool WaitUntil(bool (*done)(void*), void* arg, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done(arg)) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(1);
    }
    return true;
}

bool WindowGone(void* record) {
    return rzDispWindowGetWindowHandle(static_cast<TDisplayWindow*>(record)) == nullptr;
}

HANDLE g_drawn = nullptr;
int SignalDrawn(HDC, HWND, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                void*) {
    SetEvent(g_drawn);
    return 0;
}

// A display window that has converted its packed 12-bit image on its own thread.
TDisplayWindow* ShowPacked12Window(std::vector<uint8_t>& px) {
    TDisplayWindow* w = rzDispWindowCreate("exit");
    if (!w) std::exit(10);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
    void* planes[1] = {px.data()};
    rzDispSetImageEx(d, planes, 1, dfMono12PackedLowFirst, kW, kH, 12, 0);
    rzDispWindowShow(w);
    if (!rzDispWindowGetWindowHandle(w)) std::exit(11);
    // Stretched drawing calls the overlay callback, which tells us the redraw (and so the
    // conversion on the window's thread) has happened.
    rzDispSetDisplayMode(d, dmGdiStretch);
    rzDispSetOverlayCallbackFunction(d, SignalDrawn, nullptr);
    rzDispWindowShow(w);
    if (WaitForSingleObject(g_drawn, 10000) != WAIT_OBJECT_0) std::exit(12);
    return w;
}

// Destroy a display window that has converted, and leave main as soon as it is gone.
int DestroyedWindow() {
    std::vector<uint8_t> px = Packed12Image();
    TDisplayWindow* w = ShowPacked12Window(px);
    rzDispWindowDestroy(w);
    if (!WaitUntil(WindowGone, w, 10000)) return 13;
    return 0;
}

const int kExitCodeWithWindowOpen = 9;

// Leave main while a display window that has converted is still open, with an exit code the
// process must end with.
int OpenWindow() {
    // The window reads it until the process ends: never freed, not even at exit.
    std::vector<uint8_t>& px = *new std::vector<uint8_t>(Packed12Image());
    ShowPacked12Window(px);
    return kExitCodeWithWindowOpen;
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(h, m, wp, lp);
}

HANDLE g_threadDone = nullptr;

// Converts every row-parallel format through an engine on a window of its own thread,
// then ends while the process exits.
DWORD WINAPI ConvertingThread(LPVOID) {
    HWND hwnd = CreateWindowExA(0, "ExitHostClass", "exit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                320, 240, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    TImageDisplay* d = rzDispInit(hwnd);
    if (!d) std::exit(20);
    {
        std::vector<uint8_t> p12 = Packed12Image();
        std::vector<uint8_t> p30 = WordImage(4);
        std::vector<uint8_t> p48 = WordImage(6);
        struct {
            void* plane;
            uint32_t format;
            int32_t bpp;
            int32_t pitch;
        } const images[] = {
            {p12.data(), dfMono12PackedHighFirst, 12, 0},
            {p30.data(), dfRgb101010, 30, static_cast<int32_t>(4 * kW)},
            {p48.data(), dfYuv444Uyv, 48, static_cast<int32_t>(6 * kW)},
        };
        for (const auto& img : images) {
            void* planes[1] = {img.plane};
            rzDispSetImageEx(d, planes, 1, img.format, kW, kH, img.bpp, img.pitch);
            rzDispSetShift(d, 2);
            rzDispUpdate(d);
            void* bits = nullptr;
            rzDispGetImage(d, &bits, nullptr, nullptr, nullptr, nullptr);
            if (!bits) std::exit(21);
        }
    }
    // The engine and the window are left to the process's end, as a careless host would.
    SetEvent(g_threadDone);
    return 0;
}

// The process's first large conversion, on a host thread: the library starts its thread
// pool for it. main returns a few milliseconds later, often while those threads are still
// being started, with an exit code the process must end with.
DWORD WINAPI FirstConversion(LPVOID) {
    TImageDisplay* d = rzDispInit(nullptr);
    if (!d) std::exit(50);
    std::vector<uint8_t>& px = *new std::vector<uint8_t>(Packed12Image());
    void* planes[1] = {px.data()};
    rzDispSetImageEx(d, planes, 1, dfMono12PackedLowFirst, kW, kH, 12, 0);
    void* bits = nullptr;
    rzDispGetImage(d, &bits, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

const int kExitCodeWhilePoolStarts = 7;

int ExitWhilePoolStarts() {
    HANDLE t = CreateThread(nullptr, 0, FirstConversion, nullptr, 0, nullptr);
    if (!t) return 51;
    Sleep(GetCurrentProcessId() % 24);
    return kExitCodeWhilePoolStarts;
}

int EndingThread() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ExitHostClass";
    if (!RegisterClassA(&wc)) return 22;
    g_threadDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = CreateThread(nullptr, 0, ConvertingThread, nullptr, 0, nullptr);
    if (!t) return 23;
    if (WaitForSingleObject(g_threadDone, 20000) != WAIT_OBJECT_0) return 24;
    // Return while the thread is ending, not after; a little later in some runs than others.
    Sleep(GetCurrentProcessId() % 3);
    return 0;
}

struct TFeed {
    TDisplayWindow* window;
    TImageDisplay* display;
    std::vector<uint8_t>* pixels;
    volatile LONG calls;
};

// Feeds the display window until its display handle reports no window, as an acquisition
// loop that does not know when the user closes the window.
DWORD WINAPI Feeder(LPVOID arg) {
    TFeed* f = static_cast<TFeed*>(arg);
    void* planes[1] = {f->pixels->data()};
    for (int32_t i = 0;; ++i) {
        rzDispSetImageEx(f->display, planes, 1, dfMono12PackedLowFirst, kW, kH, 12, 0);
        rzDispSetShift(f->display, i % 5);
        rzDispWindowShow(f->window);
        InterlockedIncrement(&f->calls);
        if (rzDispGetError(f->display) == deNoWindow) return 0;
    }
}

int ClosedWhileFed() {
    std::vector<uint8_t> px = Packed12Image();
    TDisplayWindow* w = ShowPacked12Window(px);
    TFeed feed = {w, rzDispWindowGetDisplayHandle(w), &px, 0};
    HANDLE t = CreateThread(nullptr, 0, Feeder, &feed, 0, nullptr);
    if (!t) return 30;
    while (feed.calls < 3) Sleep(1);
    HWND hwnd = rzDispWindowGetWindowHandle(w);
    if (!hwnd) return 31;
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    if (!WaitUntil(WindowGone, w, 10000)) return 32;
    if (WaitForSingleObject(t, 10000) != WAIT_OBJECT_0) return 33;
    if (rzDispGetError(feed.display) != deNoWindow) return 34;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_drawn = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "destroyed-window") == 0) return DestroyedWindow();
    if (std::strcmp(mode, "open-window") == 0) return OpenWindow();
    if (std::strcmp(mode, "ending-thread") == 0) return EndingThread();
    if (std::strcmp(mode, "closed-while-fed") == 0) return ClosedWhileFed();
    if (std::strcmp(mode, "exit-while-pool-starts") == 0) return ExitWhilePoolStarts();
    return 2;
}

// The exported engine functions: null-handle rule, no exception across the boundary.
#include <new>

#include "engine/image_display.h"
#include "rzDisplay.h"

namespace {

// Keeps a host's call on a display window's engine apart from that window's redraws.
class TEngineCallGuard {
public:
    explicit TEngineCallGuard(TImageDisplay* display)
        : lock_(display ? display->data()->callLock_ : nullptr) {
        if (lock_) EnterCriticalSection(lock_);
    }
    ~TEngineCallGuard() {
        if (lock_) LeaveCriticalSection(lock_);
    }
    TEngineCallGuard(const TEngineCallGuard&) = delete;
    TEngineCallGuard& operator=(const TEngineCallGuard&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

}  // namespace

extern "C" {

TImageDisplay* rzDispInit(HWND window) {
    try {
        return new TImageDisplay(window);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void rzDispDeinit(TImageDisplay** display) {
    if (!display) return;
    delete *display;
    *display = nullptr;
}

void rzDispClear(TImageDisplay* display) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->Clear();
}

uint32_t rzDispGetError(TImageDisplay* display) {
    if (!display) return deNoWindow;
    TEngineCallGuard guard(display);
    return display->GetError();
}

void rzDispSetBitmapRectangle(TImageDisplay* display, int32_t x, int32_t y, int32_t width,
                              int32_t height) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetBitmapRectangle(x, y, width, height);
}

void rzDispSetDisplayMode(TImageDisplay* display, uint32_t mode) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetDisplayMode(mode);
}

void rzDispSetDisplayRectangle(TImageDisplay* display, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetDisplayRectangle(x, y, width, height);
}

uint32_t rzDispGetDisplayMode(TImageDisplay* display) {
    if (!display) return 0;
    TEngineCallGuard guard(display);
    return display->GetDisplayMode();
}

void rzDispSetOverlayCallbackFunction(TImageDisplay* display, TOverlayCallback callback,
                                      void* userData) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetOverlayCallbackFunction(callback, userData);
}

void rzDispGetImage(TImageDisplay* display, void** bits, uint32_t* width, uint32_t* height,
                    uint32_t* bitsPerPixel, uint32_t* pitch) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->GetImage(bits, width, height, bitsPerPixel, pitch);
}

void rzDispSetImage(TImageDisplay* display, void* pixels, uint32_t width, uint32_t height,
                    int32_t bitsPerPixel, int32_t linePitch) {
    if (!display) return;
    TEngineCallGuard guard(display);
    void* planes[1] = {pixels};
    display->SetImage(planes, 1, dfDib, width, height, bitsPerPixel, linePitch);
}

void rzDispUpdate(TImageDisplay* display) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->Update();
}

void rzDispSetWindowHandle(TImageDisplay* display, HWND window) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetWindowHandle(window);
}

void rzDispSetBackgroundBrush(TImageDisplay* display, HBRUSH brush) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetBackgroundBrush(brush);
}

void rzDispSetDDrawOverlayKeyColor(TImageDisplay* display, COLORREF color) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetDDrawOverlayKeyColor(color);
}

void rzDispSetImageEx(TImageDisplay* display, void** planes, uint64_t planeCount, uint32_t format,
                      uint32_t width, uint32_t height, int32_t bitsPerPixel, int32_t linePitch) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetImage(planes, planeCount, format, width, height, bitsPerPixel, linePitch);
}

void rzDispSetInterpolationMode(TImageDisplay* display, uint32_t mode) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetInterpolationMode(mode);
}

HWND rzDispGetWindowHandle(TImageDisplay* display) {
    if (!display) return nullptr;
    TEngineCallGuard guard(display);
    return display->GetWindowHandle();
}

uint32_t rzDispGetInterpolationMode(TImageDisplay* display) {
    if (!display) return 0;
    TEngineCallGuard guard(display);
    return display->GetInterpolationMode();
}

int32_t rzDispGetShift(TImageDisplay* display) {
    if (!display) return 0;
    TEngineCallGuard guard(display);
    return display->GetShift();
}

void rzDispSetShift(TImageDisplay* display, int32_t shift) {
    if (!display) return;
    TEngineCallGuard guard(display);
    display->SetShift(shift);
}

int32_t rzDispGetAppliedShift(TImageDisplay* display) {
    if (!display) return 0;
    TEngineCallGuard guard(display);
    return display->GetAppliedShift();
}

}  // extern "C"

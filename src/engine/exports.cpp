// The exported engine functions: null-handle rule, no exception across the boundary. A
// handle whose engine has ended counts as null.
#include <new>

#include "engine/engine_life.h"
#include "engine/image_display.h"
#include "rzDisplay.h"

namespace {

// Has the signature RetireEngine expects. The engine is unlisted by then, so the ForgetEngine in
// its destructor finds no entry.
void FreeHostEngine(void* display) { delete static_cast<TImageDisplay*>(display); }

// Runs the call on a live engine; a null or ended handle does nothing.
template <typename TCall>
void WithEngine(TImageDisplay* display, const TCall& call) {
    // The guard is a local, so the call lock is held until the call has returned, and nested calls
    // from a callback on the same thread enter it again.
    TEngineCall guard(display);
    if (guard.live()) call();
}

// The same for a call with a result: ifNull for a null or ended handle.
template <typename TNull, typename TCall>
auto WithEngine(TImageDisplay* display, TNull ifNull, const TCall& call) -> decltype(call()) {
    TEngineCall guard(display);
    // The result type is that of the call, so the fallback is cast to it: a plain 0 becomes an
    // int32_t or uint32_t, and nullptr becomes an HWND.
    if (!guard.live()) return static_cast<decltype(call())>(ifNull);
    // The result is formed before the guard's destructor runs, so the engine is still locked while
    // it is read.
    return call();
}

}  // namespace

extern "C" {

// The constructor lists the engine as host-owned, so the handle is live as soon as it is returned.
TImageDisplay* rzDispInit(HWND window) {
    try {
        return new TImageDisplay(window);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The caller's pointer is cleared when the engine is retired here, or when it was null or ended
// before. A live engine owned by a display window fails the first test and passes live(), so the
// pointer stays. When called from inside a call on the same engine, the pointer is cleared at once
// although the free waits for the outermost call to return.
void rzDispDeinit(TImageDisplay** display) {
    if (!display) return;
    // A display window's engine is its record's; an ended one is not freed twice.
    if (RetireEngine(*display, TEngineOwner::kHost, FreeHostEngine, *display) ||
        !TEngineCall(*display).live()) {
        *display = nullptr;
    }
}

void rzDispClear(TImageDisplay* display) {
    WithEngine(display, [&] { display->Clear(); });
}

uint32_t rzDispGetError(TImageDisplay* display) {
    return WithEngine(display, deNoWindow, [&] { return display->GetError(); });
}

void rzDispSetBitmapRectangle(TImageDisplay* display, int32_t x, int32_t y, int32_t width,
                              int32_t height) {
    WithEngine(display, [&] { display->SetBitmapRectangle(x, y, width, height); });
}

void rzDispSetDisplayMode(TImageDisplay* display, uint32_t mode) {
    WithEngine(display, [&] { display->SetDisplayMode(mode); });
}

void rzDispSetDisplayRectangle(TImageDisplay* display, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
    WithEngine(display, [&] { display->SetDisplayRectangle(x, y, width, height); });
}

uint32_t rzDispGetDisplayMode(TImageDisplay* display) {
    // A null or ended handle gives 0, which the caller cannot tell from a mode whose value is 0.
    return WithEngine(display, 0, [&] { return display->GetDisplayMode(); });
}

void rzDispSetOverlayCallbackFunction(TImageDisplay* display, TOverlayCallback callback,
                                      void* userData) {
    WithEngine(display, [&] { display->SetOverlayCallbackFunction(callback, userData); });
}

void rzDispGetImage(TImageDisplay* display, void** bits, uint32_t* width, uint32_t* height,
                    uint32_t* bitsPerPixel, uint32_t* pitch) {
    // For a null or ended handle the lambda does not run, so the output variables keep what the
    // caller put in them.
    WithEngine(display, [&] { display->GetImage(bits, width, height, bitsPerPixel, pitch); });
}

void rzDispSetImage(TImageDisplay* display, void* pixels, uint32_t width, uint32_t height,
                    int32_t bitsPerPixel, int32_t linePitch) {
    WithEngine(display, [&] {
        // The one-entry array may live on the stack because SetImage copies its pointers into the
        // record. The pixels are not copied, so the caller's buffer has to outlast its use by the
        // engine.
        void* planes[1] = {pixels};
        display->SetImage(planes, 1, dfDib, width, height, bitsPerPixel, linePitch);
    });
}

void rzDispUpdate(TImageDisplay* display) {
    WithEngine(display, [&] { display->Update(); });
}

void rzDispSetWindowHandle(TImageDisplay* display, HWND window) {
    WithEngine(display, [&] { display->SetWindowHandle(window); });
}

void rzDispSetBackgroundBrush(TImageDisplay* display, HBRUSH brush) {
    WithEngine(display, [&] { display->SetBackgroundBrush(brush); });
}

void rzDispSetDDrawOverlayKeyColor(TImageDisplay* display, COLORREF color) {
    WithEngine(display, [&] { display->SetDDrawOverlayKeyColor(color); });
}

void rzDispSetImageEx(TImageDisplay* display, void** planes, uint64_t planeCount, uint32_t format,
                      uint32_t width, uint32_t height, int32_t bitsPerPixel, int32_t linePitch) {
    // When planes is not null, planeCount entries are read from it, so the count must not exceed
    // the array. A null planes gives a list of null pointers.
    WithEngine(display, [&] {
        display->SetImage(planes, planeCount, format, width, height, bitsPerPixel, linePitch);
    });
}

void rzDispSetInterpolationMode(TImageDisplay* display, uint32_t mode) {
    WithEngine(display, [&] { display->SetInterpolationMode(mode); });
}

HWND rzDispGetWindowHandle(TImageDisplay* display) {
    return WithEngine(display, nullptr, [&] { return display->GetWindowHandle(); });
}

uint32_t rzDispGetInterpolationMode(TImageDisplay* display) {
    return WithEngine(display, 0, [&] { return display->GetInterpolationMode(); });
}

int32_t rzDispGetShift(TImageDisplay* display) {
    return WithEngine(display, 0, [&] { return display->GetShift(); });
}

// The stored value is limited to 0 to 8, so rzDispGetShift may return something other than what
// was passed.
void rzDispSetShift(TImageDisplay* display, int32_t shift) {
    WithEngine(display, [&] { display->SetShift(shift); });
}

int32_t rzDispGetAppliedShift(TImageDisplay* display) {
    return WithEngine(display, 0, [&] { return display->GetAppliedShift(); });
}

}  // extern "C"

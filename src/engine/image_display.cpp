/*
 * Builds and tears down an engine's state record and applies the host's settings to it. The record
 * is complete before the engine is listed as alive, and the engine is unlisted before the record
 * goes, so a guarded call finds a usable record. Most setters only store values for later use,
 * while changing the display mode can start or stop DirectDraw at once. The mode, rectangle and
 * window setters also clear their own bit in pendingAttach_, before any early return.
 */
#include "engine/image_display.h"

#include "engine/client_area.h"
#include "engine/engine_life.h"
#include "engine/kit_startup.h"
#include "kit/kit.h"

// The starting values agree with one another as an empty 8-bit mono image: 8 bits give (8 + 7) / 8
// = 1 byte per pixel, the same rule SetImage applies.
TImageDisplayData::TImageDisplayData(HWND hWnd)
    : hWnd_(hWnd),
      dd_(hWnd),
      pBmi_(nullptr),
      hOldBitmap_(nullptr),
      hBackgroundBrush_(kMenuBarBrush),
      hKeyColorBrush_(CreateSolidBrush(RGB(0, 0, 0))),
      bitmapX_(0),
      bitmapY_(0),
      bitmapW_(0),
      bitmapH_(0),
      dibStride_(0),
      bytesPerPixel_(1),
      dibBitsPerPixel_(8),
      displayX_(0),
      displayY_(0),
      displayW_(0),
      displayH_(0),
      windowW_(0),
      windowH_(0),
      imageW_(0),
      imageH_(0),
      pDisplayBits_(nullptr),
      linePitch_(0),
      overlayUserData_(nullptr),
      error_(deNone),
      displayMode_(dmGdiStretch),
      conversionPath_(0),
      convBuf_(nullptr),
      convBufW_(0),
      convBufH_(0),
      convBufStep_(0),
      tempBuf_(nullptr),
      tempBufW_(0),
      tempBufH_(0),
      tempBufStep_(0),
      tempBufPixelBytes_(0),
      resizeBuf_(nullptr),
      resizeBufW_(0),
      resizeBufH_(0),
      resizeBufStep_(0),
      resizeBufChannels_(0),
      msbIndex_(7),
      shift_(0),
      appliedShift_(0),
      format_(dfMono),
      interpolationMode_(imNone),
      resizeScratch_(nullptr),
      resizeScratchSize_(0),
      overlayCallback_(nullptr),
      resizeValid_(false),
      resizeSourceBits_(nullptr),
      resizeSrcX_(0),
      resizeSrcY_(0),
      resizeSrcW_(0),
      resizeSrcH_(0),
      resizeDstW_(0),
      resizeDstH_(0),
      drawRescaled_(false),
      paintWithoutBits_(false),
      pendingAttach_(0) {
    // Should this throw, the members built so far (the brushes among them) are released.
    planes_.data = new void*[1];
    // One null entry means a first SetImage with a single plane matches the count and needs no new
    // array.
    planes_.data[0] = nullptr;
    planes_.count = 1;

    // Until the host sets a display rectangle, it covers the client area as measured here.
    ReadClientSize(hWnd_, &displayW_, &displayH_);
    windowW_ = displayW_;
    windowH_ = displayH_;

    // Every construction picks the kit's code path again; its status never stops an engine.
    InitProcessing(-1, nullptr, nullptr);
}

TImageDisplayData::~TImageDisplayData() {
    // Goes first because it selects the old bitmap back into the overlay DC before bitmap and DC
    // are released.
    ReleaseOverlayObjects();
    hPalette_.Reset();
    hBmi_.Reset();
    // pBmi_ points into the memory block that hBmi_ held, so it is void once that block is
    // released.
    pBmi_ = nullptr;
    hKeyColorBrush_.Reset();
    kit::Free(convBuf_);
    convBuf_ = nullptr;
    kit::Free(tempBuf_);
    tempBuf_ = nullptr;
    kit::Free(resizeBuf_);
    resizeBuf_ = nullptr;
    if (resizeScratch_) {
        kit::Free(resizeScratch_);
        resizeScratch_ = nullptr;
    }
    // planes_ frees its array and dd_ releases DirectDraw as members are destroyed.
}

// Should the registration throw, data_ frees the record on the way out.
TImageDisplay::TImageDisplay(HWND hWnd) : data_(new TImageDisplayData(hWnd)) {
    RegisterEngine(this);
}

TImageDisplay::~TImageDisplay() {
    // Waits for a call under way on another thread; only then may the record be destroyed.
    ForgetEngine(this);
    data_.reset();
}

// Reading clears the error, so a second call gives deNone unless something failed in between.
uint32_t TImageDisplay::GetError() {
    const uint32_t code = data_->error_;
    data_->error_ = deNone;
    return code;
}

void TImageDisplay::SetBackgroundBrush(HBRUSH brush) { data_->hBackgroundBrush_ = brush; }

// SetImage resets this rectangle to the whole image, so a partial one has to be set again after
// each new image.
void TImageDisplay::SetBitmapRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    data_->bitmapX_ = x;
    data_->bitmapY_ = y;
    data_->bitmapW_ = width;
    data_->bitmapH_ = height;
}

void TImageDisplay::SetDisplayMode(uint32_t mode) {
    TImageDisplayData& d = *data_;
    d.pendingAttach_ &= ~kAttachMode;
    if (mode == d.displayMode_) return;
    // DirectDraw is shut down while the old mode is still recorded, then the new mode is stored.
    // If Init fails, an error is raised and displayMode_ keeps the full-screen value.
    if (d.displayMode_ == dmDirectDrawFullScreen) d.dd_.Shutdown();
    d.displayMode_ = mode;
    if (mode == dmDirectDrawFullScreen && d.dd_.Init() != 0) d.RaiseError(deFullScreenFailed);
}

void TImageDisplay::SetDisplayRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    TImageDisplayData& d = *data_;
    d.pendingAttach_ &= ~kAttachDisplayRectangle;
    // In full-screen mode the drawing area is the screen, so its size comes from the system
    // metrics and not from the window's client area.
    if (d.displayMode_ == dmDirectDrawFullScreen) {
        d.windowW_ = GetSystemMetrics(SM_CXSCREEN);
        d.windowH_ = GetSystemMetrics(SM_CYSCREEN);
    } else {
        ReadClientSize(d.hWnd_, &d.windowW_, &d.windowH_);
    }
    d.displayX_ = x;
    d.displayY_ = y;
    d.displayW_ = width;
    d.displayH_ = height;
    // Never deleted while selected: it is selected only during a drawing.
    d.hOverlayBitmap_.Reset();
}

void TImageDisplay::SetDDrawOverlayKeyColor(COLORREF color) {
    // The old brush goes before the new one is made.
    data_->hKeyColorBrush_.Reset();
    data_->hKeyColorBrush_.Reset(CreateSolidBrush(color));
}

void TImageDisplay::SetOverlayCallbackFunction(TOverlayCallback callback, void* userData) {
    data_->overlayCallback_ = callback;
    data_->overlayUserData_ = userData;
}

void TImageDisplay::SetWindowHandle(HWND hWnd) {
    data_->pendingAttach_ &= ~kAttachWindow;
    // A null window is refused with an error and the previous window stays in use.
    if (!hWnd) {
        data_->RaiseError(deNoWindow);
        return;
    }
    data_->hWnd_ = hWnd;
    ReadClientSize(hWnd, &data_->windowW_, &data_->windowH_);
}

void TImageDisplay::SetShift(int32_t shift) {
    // Clamped before the comparison, so only a real change marks the picture stale: with 8 stored,
    // a request for 12 becomes 8 and changes nothing.
    const int32_t clamped = shift < 0 ? 0 : (shift > 8 ? 8 : shift);
    if (clamped != data_->shift_) {
        data_->MarkPictureStale();
    }
    data_->shift_ = clamped;
}

// SetImage reads this mode: with imNone the bitmap header takes the image's size, otherwise the
// display rectangle's.
void TImageDisplay::SetInterpolationMode(uint32_t mode) { data_->interpolationMode_ = mode; }
uint32_t TImageDisplay::GetDisplayMode() const { return data_->displayMode_; }
HWND TImageDisplay::GetWindowHandle() const { return data_->hWnd_; }
uint32_t TImageDisplay::GetInterpolationMode() const { return data_->interpolationMode_; }
int32_t TImageDisplay::GetShift() const { return data_->shift_; }
int32_t TImageDisplay::GetAppliedShift() const { return data_->appliedShift_; }

void TImageDisplay::SetImage(void* const* planes, uint64_t planeCount, uint32_t format,
                             uint32_t width, uint32_t height, int32_t bitsPerPixel,
                             int32_t linePitch) {
    data_->SetImage(planes, planeCount, format, width, height, bitsPerPixel, linePitch);
}

void TImageDisplay::Update() { data_->Update(); }

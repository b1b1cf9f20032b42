// GDI painting of the displayed picture, border fills, key-colour mode and the overlay path.
#include <algorithm>

#include "engine/bitmap_layout.h"
#include "engine/display_data.h"
#include "engine/image_display.h"
#include "engine/paint_geometry.h"
#include "engine/win32_guards.h"

namespace {

// The device context of one drawing: the window's, or in full-screen mode an offscreen
// surface's. It is given back the way it was taken, whatever the drawing changes meanwhile
// (a callback may switch the display mode or attach another window).
class TPaintDCGuard {
public:
    explicit TPaintDCGuard(TImageDisplayData& owner)
        : owner_(owner), surface_(owner.displayMode_ == dmDirectDrawFullScreen) {
        if (surface_) {
            owner.dd_.SwapOffscreenSurfaces();
            surfaceDC_ = owner.dd_.GetCurrentSurfaceDC();
        } else {
            window_ = TWindowDC(owner.hWnd_);
        }
    }
    ~TPaintDCGuard() {
        if (surface_) {
            owner_.dd_.ReleaseCurrentSurfaceDC(surfaceDC_);
            owner_.dd_.Present();
        }
    }
    TPaintDCGuard(const TPaintDCGuard&) = delete;
    TPaintDCGuard& operator=(const TPaintDCGuard&) = delete;

    HDC get() const { return surface_ ? surfaceDC_ : window_.get(); }

private:
    TImageDisplayData& owner_;
    bool surface_;
    HDC surfaceDC_ = nullptr;
    TWindowDC window_;
};

// The picture one drawing shows: converted or rescaled.
struct TPicture {
    const void* bits;
    int32_t w, h;
    int32_t stride;
    int32_t sx, sy, sw, sh;
};

TPicture DisplayedPicture(const TImageDisplayData& d) {
    if (d.drawRescaled_) {
        // The size it was made for: the display rectangle may have changed since.
        const int32_t stride =
            static_cast<int32_t>(BitmapRowLayout(d.resizeDstW_, d.dibBitsPerPixel_).stride);
        return {d.resizeBuf_, d.resizeDstW_, d.resizeDstH_, stride,
                d.bitmapX_,   d.bitmapY_,    d.resizeDstW_, d.resizeDstH_};
    }
    return {d.pDisplayBits_, d.imageW_,  d.imageH_,  d.dibStride_,
            d.bitmapX_,      d.bitmapY_, d.bitmapW_, d.bitmapH_};
}

void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
    RECT rc = {left, top, right, bottom};
    FillRect(dc, &rc, brush);
}

bool Failed(int gdiResult) { return gdiResult == static_cast<int>(GDI_ERROR); }

void StretchPicture(TImageDisplayData& d, HDC target, const void* bits, const TPaintGeometry& g) {
    if (!bits) return;
    if (Failed(StretchDIBits(target, g.dstX, g.dstY, g.dstW, g.dstH, g.srcX, g.dibSrcY, g.srcW,
                             g.srcH, bits, d.pBmi_, DIB_RGB_COLORS, SRCCOPY))) {
        d.RaiseError(deDrawFailed);
    }
}

void CopyPicture(TImageDisplayData& d, HDC dc, const TPicture& pic, const TPaintGeometry& g) {
    if (!pic.bits) return;
    // All of the bitmap's lines from the first: the source rectangle then selects the same
    // pixels as in a stretching draw.
    if (Failed(SetDIBitsToDevice(dc, g.dstX, g.dstY, g.dstW, g.dstH, g.srcX, g.dibSrcY, 0,
                                 static_cast<UINT>(pic.h), pic.bits, d.pBmi_, DIB_RGB_COLORS))) {
        d.RaiseError(deDrawFailed);
    }
}

// The picture into the window-sized memory bitmap, the host's overlay on top, then the
// destination rectangle of it into the window.
void DrawOverlay(TImageDisplayData& d, HDC dc, const TPicture& pic, const TPaintGeometry& g) {
    if (!d.hOverlayDC_) {
        d.hOverlayDC_.Reset(CreateCompatibleDC(dc));
        if (d.hOverlayDC_) SetStretchBltMode(d.hOverlayDC_.get(), COLORONCOLOR);
    }
    if (!d.hOverlayDC_) {
        d.RaiseError(deDrawFailed);
        return;
    }
    if (!d.hOverlayBitmap_) {
        d.hOverlayBitmap_.Reset(CreateCompatibleBitmap(dc, d.windowW_, d.windowH_));
    }
    // Selected only while this drawing runs, also when the callback throws, so that the
    // bitmap can be deleted between drawings.
    const HDC memory = d.hOverlayDC_.get();
    TSelectObjectGuard selected(memory, d.hOverlayBitmap_.get());
    d.hOldBitmap_ = selected.old();
    TScopeExit forget([&d] { d.hOldBitmap_ = nullptr; });

    StretchPicture(d, memory, pic.bits, g);
    d.overlayCallback_(memory, d.hWnd_, pic.sx, pic.sy, pic.sw, pic.sh, d.displayX_, d.displayY_,
                       d.displayW_, d.displayH_, d.overlayUserData_);
    if (!BitBlt(dc, g.dstX, g.dstY, g.dstW, g.dstH, memory, g.dstX, g.dstY, SRCCOPY)) {
        d.RaiseError(deDrawFailed);
    }
}

}  // namespace

void TImageDisplayData::Update() {
    if (!pBmi_) {
        RaiseError(deOutOfMemory);
        return;
    }
    if (!planes_.data) {
        RaiseError(deDrawFailed);
        return;
    }

    TPaintDCGuard guard(*this);
    const HDC dc = guard.get();
    if (!dc) {
        RaiseError(deDrawFailed);
        return;
    }

    paintWithoutBits_ = false;
    PrepareDisplayBits();
    if (interpolationMode_ != imNone) {
        ResizeToDisplay();
    } else {
        drawRescaled_ = false;
    }

    TPicture pic = DisplayedPicture(*this);
    if (paintWithoutBits_) pic.bits = nullptr;

    const int32_t headerW = pic.stride / bytesPerPixel_;
    if (pBmi_->bmiHeader.biWidth != headerW || pBmi_->bmiHeader.biHeight != -int64_t{pic.h}) {
        HGLOBAL h = CreateBitmapInfo(headerW, pic.h, dibBitsPerPixel_);
        if (!h) return;
        hBmi_.Reset(h);
        pBmi_ = static_cast<BITMAPINFO*>(GlobalLock(h));
    }

    // Selected for this drawing only: put back before the context is given back, on every
    // way out.
    TSelectPaletteGuard palette(dc, hPalette_.get());
    RealizePalette(dc);
    SetStretchBltMode(dc, COLORONCOLOR);

    const TPaintGeometry g =
        ComputePaintGeometry({pic.w, pic.h, pic.sx, pic.sy, pic.sw, pic.sh, displayX_, displayY_,
                              displayW_, displayH_, windowW_, windowH_});

    HBRUSH border;
    if (displayMode_ == dmDirectDrawFullScreen) {
        border = hBackgroundBrush_ ? dd_.hBlackBrush_.get() : nullptr;
    } else {
        border = hBackgroundBrush_;
    }

    if (g.dstW < 1 || g.dstH < 1) {
        if (border) Fill(dc, 0, 0, windowW_, windowH_, border);
        return;
    }

    if (border) {
        if (g.dstY > 0) Fill(dc, 0, 0, windowW_, g.dstY, border);
        if (g.dstRight < windowW_) Fill(dc, g.dstRight, g.dstY, windowW_, g.dstBottom, border);
        if (g.dstX > 0) Fill(dc, 0, g.dstY, g.dstX, g.dstBottom, border);
        if (g.dstBottom < windowH_) Fill(dc, 0, g.dstBottom, windowW_, windowH_, border);
    }
    if (displayW_ <= 0 || displayH_ <= 0) return;

    switch (displayMode_) {
        case dmKeyColorFill:
            if (hKeyColorBrush_) {
                Fill(dc, g.dstX, g.dstY, g.dstRight, g.dstBottom, hKeyColorBrush_.get());
            }
            break;
        case dmGdiStretch:
            if (overlayCallback_) {
                DrawOverlay(*this, dc, pic, g);
            } else {
                StretchPicture(*this, dc, pic.bits, g);
            }
            break;
        case dmDirectDrawFullScreen:
            if (g.srcW == g.dstW && g.srcH == g.dstH) {
                CopyPicture(*this, dc, pic, g);
            } else {
                StretchPicture(*this, dc, pic.bits, g);
            }
            break;
        default:
            CopyPicture(*this, dc, pic, g);
            break;
    }
}

void TImageDisplay::Clear() {
    TImageDisplayData& d = *data_;
    TWindowDC dc(d.hWnd_);
    if (!dc) {
        d.RaiseError(deDrawFailed);
        return;
    }
    TSelectPaletteGuard palette(dc.get(), d.hPalette_.get());
    RealizePalette(dc.get());
    RECT rc = {0, 0, 0, 0};
    if (!GetClientRect(d.hWnd_, &rc)) rc = RECT{0, 0, 0, 0};
    FillRect(dc.get(), &rc, d.hBackgroundBrush_ ? d.hBackgroundBrush_ : kMenuBarBrush);
}

void TImageDisplay::GetImage(void** bits, uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel,
                             uint32_t* pitch) {
    TImageDisplayData& d = *data_;
    if (bits) {
        if (!d.planes_.data) {
            *bits = nullptr;
        } else {
            d.PrepareDisplayBits();
            *bits = const_cast<void*>(DisplayedPicture(d).bits);
        }
    }
    if (width) *width = static_cast<uint32_t>(d.displayW_);
    if (height) *height = static_cast<uint32_t>(d.displayH_);
    if (bitsPerPixel) *bitsPerPixel = static_cast<uint32_t>(d.dibBitsPerPixel_);
    if (pitch) {
        // Below 8 bits a row holds several pixels per byte: GDI's stride is shorter than
        // the byte-per-pixel one (which is 0 for a refused image). From 8 bits both agree.
        int64_t stride = DisplayedPicture(d).stride;
        if (!d.drawRescaled_) {
            stride = std::min(stride, BitmapRowLayout(d.imageW_, d.dibBitsPerPixel_).stride);
        }
        *pitch = static_cast<uint32_t>(stride);
    }
}

// GDI painting of the displayed picture, border fills, key-colour mode and the overlay path.
#include <algorithm>

#include "engine/display_data.h"
#include "engine/image_display.h"

namespace {

HBRUSH const kMenuBarBrush = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(31));

// Releases a drawing's device context whichever way the drawing ends; the mode is
// read at release time.
class TPaintDCGuard {
public:
    TPaintDCGuard(TImageDisplayData* owner, HDC dc) : owner_(owner), dc_(dc) {}
    ~TPaintDCGuard() { ReleasePaintDC(owner_, dc_); }
    TPaintDCGuard(const TPaintDCGuard&) = delete;
    TPaintDCGuard& operator=(const TPaintDCGuard&) = delete;

    static void ReleasePaintDC(TImageDisplayData* owner, HDC dc) {
        if (owner->displayMode_ == dmDirectDrawFullScreen) {
            owner->dd_.ReleaseCurrentSurfaceDC(dc);
            owner->dd_.Present();
        } else {
            ReleaseDC(owner->hWnd_, dc);
        }
    }

private:
    TImageDisplayData* owner_;
    HDC dc_;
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
        const int32_t stride = (d.bytesPerPixel_ * d.resizeDstW_ + 3) & ~3;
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

    HDC dc;
    if (displayMode_ == dmDirectDrawFullScreen) {
        dd_.SwapOffscreenSurfaces();
        dc = dd_.GetCurrentSurfaceDC();
    } else {
        dc = GetDC(hWnd_);
    }
    if (!dc) {
        RaiseError(deDrawFailed);
        TPaintDCGuard::ReleasePaintDC(this, nullptr);
        return;
    }
    TPaintDCGuard guard(this, dc);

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
    if (pBmi_->bmiHeader.biWidth != headerW || pBmi_->bmiHeader.biHeight != -pic.h) {
        HGLOBAL h = CreateBitmapInfo(headerW, pic.h, dibBitsPerPixel_);
        if (!h) return;
        GlobalFree(hBmi_);
        hBmi_ = h;
        pBmi_ = static_cast<BITMAPINFO*>(GlobalLock(h));
    }

    HPALETTE oldPalette = SelectPalette(dc, hPalette_, FALSE);
    RealizePalette(dc);
    SetStretchBltMode(dc, COLORONCOLOR);

    const double scaleX = pic.sw > 0 ? static_cast<double>(displayW_) / pic.sw : displayW_;
    const double scaleY = pic.sh > 0 ? static_cast<double>(displayH_) / pic.sh : displayH_;
    const int32_t srcX = std::max(pic.sx, 0);
    const int32_t srcY = std::max(pic.sy, 0);
    const int32_t srcW = std::max(std::min(pic.w, pic.sx + pic.sw) - srcX, 0);
    const int32_t srcH = std::max(std::min(pic.h, pic.sy + pic.sh) - srcY, 0);
    const int32_t dstX = std::max(displayX_, 0);
    const int32_t dstY = std::max(displayY_, 0);
    const int32_t dstRight = std::min(windowW_, static_cast<int32_t>(srcW * scaleX + displayX_));
    const int32_t dstBottom = std::min(windowH_, static_cast<int32_t>(srcH * scaleY + displayY_));
    const int32_t dstW = dstRight - dstX;
    const int32_t dstH = dstBottom - dstY;
    const int32_t dibSrcY = std::max(pic.h - srcH - srcY, 0);

    HBRUSH border;
    if (displayMode_ == dmDirectDrawFullScreen) {
        border = hBackgroundBrush_ ? dd_.hBlackBrush_ : nullptr;
    } else {
        border = hBackgroundBrush_;
    }

    if (dstW < 1 || dstH < 1) {
        if (border) Fill(dc, 0, 0, windowW_, windowH_, border);
        return;
    }

    if (border) {
        if (dstY > 0) Fill(dc, 0, 0, windowW_, dstY, border);
        if (dstRight < windowW_) Fill(dc, dstRight, dstY, windowW_, dstBottom, border);
        if (dstX > 0) Fill(dc, 0, dstY, dstX, dstBottom, border);
        if (dstY + dstH < windowH_) Fill(dc, 0, dstBottom, windowW_, windowH_, border);
    }
    if (displayW_ <= 0 || displayH_ <= 0) return;

    const void* bits = pic.bits;
    auto stretch = [&](HDC target) {
        if (!bits) return;
        if (StretchDIBits(target, dstX, dstY, dstW, dstH, srcX, dibSrcY, srcW, srcH, bits, pBmi_,
                          DIB_RGB_COLORS, SRCCOPY) == static_cast<int>(GDI_ERROR)) {
            RaiseError(deDrawFailed);
        }
    };
    auto copy = [&]() {
        if (!bits) return;
        if (SetDIBitsToDevice(dc, dstX, dstY, dstW, dstH, srcX, dibSrcY, dibSrcY, srcH, bits,
                              pBmi_, DIB_RGB_COLORS) == static_cast<int>(GDI_ERROR)) {
            RaiseError(deDrawFailed);
        }
    };

    switch (displayMode_) {
        case dmKeyColorFill:
            if (hKeyColorBrush_) Fill(dc, dstX, dstY, dstX + dstW, dstY + dstH, hKeyColorBrush_);
            break;
        case dmGdiStretch:
            if (!overlayCallback_) {
                stretch(dc);
                break;
            }
            if (!hOverlayDC_) {
                hOverlayDC_ = CreateCompatibleDC(dc);
                if (hOverlayDC_) SetStretchBltMode(hOverlayDC_, COLORONCOLOR);
            }
            if (!hOverlayDC_) {
                RaiseError(deDrawFailed);
                break;
            }
            if (!hOverlayBitmap_) hOverlayBitmap_ = CreateCompatibleBitmap(dc, windowW_, windowH_);
            // Selected only while this drawing runs, so it can be deleted between drawings.
            if (hOverlayBitmap_) hOldBitmap_ = SelectObject(hOverlayDC_, hOverlayBitmap_);
            stretch(hOverlayDC_);
            overlayCallback_(hOverlayDC_, hWnd_, pic.sx, pic.sy, pic.sw, pic.sh, displayX_,
                             displayY_, displayW_, displayH_, overlayUserData_);
            if (!BitBlt(dc, dstX, dstY, dstW, dstH, hOverlayDC_, dstX, dstY, SRCCOPY)) {
                RaiseError(deDrawFailed);
            }
            if (hOldBitmap_) {
                SelectObject(hOverlayDC_, hOldBitmap_);
                hOldBitmap_ = nullptr;
            }
            break;
        case dmDirectDrawFullScreen:
            if (srcW == dstW && srcH == dstH) {
                copy();
            } else {
                stretch(dc);
            }
            break;
        default:
            copy();
            break;
    }
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
}

void TImageDisplay::Clear() {
    TImageDisplayData& d = *data_;
    HDC dc = GetDC(d.hWnd_);
    if (!dc) {
        d.RaiseError(deDrawFailed);
        return;
    }
    SelectPalette(dc, d.hPalette_, FALSE);
    RealizePalette(dc);
    RECT rc = {0, 0, 0, 0};
    if (!GetClientRect(d.hWnd_, &rc)) rc = RECT{0, 0, 0, 0};
    FillRect(dc, &rc, d.hBackgroundBrush_ ? d.hBackgroundBrush_ : kMenuBarBrush);
    ReleaseDC(d.hWnd_, dc);
}

void TImageDisplay::GetImage(void** bits, uint32_t* width, uint32_t* height,
                             uint32_t* bitsPerPixel, uint32_t* pitch) {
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
    if (pitch) *pitch = static_cast<uint32_t>(DisplayedPicture(d).stride);
}

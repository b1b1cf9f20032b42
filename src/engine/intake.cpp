// Image hand-over: records the caller's planes and geometry, picks the conversion path,
// sizes the conversion buffer and builds the bitmap header. No pixel is copied here.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "engine/conversion_paths.h"
#include "engine/display_data.h"
#include "engine/global_memory.h"
#include "kit/kit.h"

namespace rzengine {
TGlobalAllocFn g_globalAlloc = ::GlobalAlloc;
}  // namespace rzengine

void TImageDisplayData::ReleaseOverlayObjects() {
    if (!hOverlayDC_) return;
    if (hOldBitmap_) {
        SelectObject(hOverlayDC_.get(), hOldBitmap_);
        hOldBitmap_ = nullptr;
    }
    hOverlayBitmap_.Reset();
    hOverlayDC_.Reset();
}

void TImageDisplayData::SetImage(void* const* planes, uint64_t planeCount, uint32_t format,
                                 uint32_t width, uint32_t height, int32_t bitsPerPixel,
                                 int32_t linePitch) {
    ReleaseOverlayObjects();

    format_ = format;
    dibBitsPerPixel_ = bitsPerPixel;
    msbIndex_ = 7;
    const TPathChoice choice = ChooseConversionPath(format, bitsPerPixel, width, linePitch);
    conversionPath_ = choice.path;
    dibBitsPerPixel_ = choice.dibBitsPerPixel;
    msbIndex_ = choice.msbIndex;

    hBmi_.Reset();
    pBmi_ = nullptr;
    if (dibBitsPerPixel_ < 1) dibBitsPerPixel_ = 1;

    bitmapX_ = 0;
    bitmapY_ = 0;
    bitmapW_ = imageW_ = static_cast<int32_t>(width);
    bitmapH_ = imageH_ = static_cast<int32_t>(height);
    MarkPictureStale();
    bytesPerPixel_ = static_cast<int32_t>((int64_t{dibBitsPerPixel_} + 7) / 8);

    // Row and image byte counts are 32-bit throughout the drawing and conversion code:
    // an image beyond that is refused rather than drawn from undersized arithmetic. So is
    // a depth that the header's 16-bit bit count cannot hold, and rows that a converting
    // path would read beyond the line pitch. Such an image keeps no header and no pixels.
    const int64_t kLimit = std::numeric_limits<int32_t>::max();
    const int64_t rowBytes = (int64_t{bytesPerPixel_} * width + 3) & ~int64_t{3};
    const bool sizeFits =
        width <= kLimit && height <= kLimit && rowBytes <= kLimit && rowBytes * height <= kLimit;
    const bool depthFits = dibBitsPerPixel_ <= std::numeric_limits<WORD>::max();
    linePitch_ = linePitch;
    const bool pitchHoldsRows = PitchHoldsRows(*this);
    const bool fits = sizeFits && depthFits && pitchHoldsRows;
    if (!fits) RaiseError(deOutOfMemory);

    if (planeCount != planes_.count) {
        // Drop the old array first so that a failed allocation never leaves a dangling one.
        delete[] planes_.data;
        planes_.data = nullptr;
        planes_.count = 0;
        if (planeCount > 0) {
            planes_.data = new (std::nothrow) void*[planeCount];
            if (!planes_.data) {
                // Left as an empty plane list: every drawing then reports a failed draw.
                RaiseError(deOutOfMemory);
            } else {
                planes_.count = planeCount;
            }
        }
    }
    if (planes_.data) {
        // A refused image keeps no pixel pointer, so nothing of it is ever drawn or read.
        for (uint64_t i = 0; i < planes_.count; ++i) {
            planes_.data[i] = (planes && fits) ? planes[i] : nullptr;
        }
    }

    dibStride_ = fits ? static_cast<int32_t>(rowBytes) : 0;

    if (fits && IsConvertingPath(conversionPath_)) {
        const int32_t w = dibStride_ / bytesPerPixel_;
        const int32_t h = static_cast<int32_t>(height);
        if (w != convBufW_ || h != convBufH_) {
            convBufW_ = w;
            convBufH_ = h;
            kit::Free(convBuf_);
            convBuf_ = kit::Malloc8uC4(w, h, &convBufStep_);
            if (!convBuf_) RaiseError(deOutOfMemory);
        }
    }

    int32_t headerW;
    int32_t headerH;
    if (interpolationMode_ != imNone) {
        // Formed in 64 bits for any display width; rounding up can pass the 32-bit limit.
        const int64_t stride = (int64_t{bytesPerPixel_} * displayW_ + 3) & ~int64_t{3};
        headerW = static_cast<int32_t>(std::min(stride / bytesPerPixel_, kLimit));
        headerH = displayH_;
    } else {
        headerW = dibStride_ / bytesPerPixel_;
        headerH = static_cast<int32_t>(height);
    }
    if (fits) {
        hBmi_.Reset(CreateBitmapInfo(headerW, headerH, dibBitsPerPixel_));
        pBmi_ = hBmi_ ? static_cast<BITMAPINFO*>(GlobalLock(hBmi_.get())) : nullptr;
    }

    if (!hPalette_) {
        const SIZE_T bytes = sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY);
        const TGlobalMemory block(rzengine::g_globalAlloc(GHND, bytes));
        if (!block) {
            RaiseError(deOutOfMemory);
        } else {
            LOGPALETTE* pal = static_cast<LOGPALETTE*>(GlobalLock(block.get()));
            if (pal) {
                pal->palVersion = 0x300;
                pal->palNumEntries = 256;
                for (int i = 0; i < 256; ++i) {
                    pal->palPalEntry[i].peRed = static_cast<BYTE>(i);
                    pal->palPalEntry[i].peGreen = static_cast<BYTE>(i);
                    pal->palPalEntry[i].peBlue = static_cast<BYTE>(i);
                    pal->palPalEntry[i].peFlags = 0;
                }
                hPalette_.Reset(CreatePalette(pal));
                GlobalUnlock(block.get());
            }
        }
    }
}

HGLOBAL TImageDisplayData::CreateBitmapInfo(int32_t width, int32_t height, int32_t bitsPerPixel) {
    int slots = 0;
    if (bitsPerPixel == 1) {
        slots = 2;
    } else if (bitsPerPixel >= 2 && bitsPerPixel <= 8) {
        slots = 1 << bitsPerPixel;
    } else if (bitsPerPixel == 15 || bitsPerPixel == 16) {
        slots = 12;
    }
    const SIZE_T bytes = sizeof(BITMAPINFOHEADER) + 4u * static_cast<SIZE_T>(slots);
    HGLOBAL h = rzengine::g_globalAlloc(GHND, bytes);
    if (!h) {
        RaiseError(deOutOfMemory);
        return nullptr;
    }
    BITMAPINFO* bmi = static_cast<BITMAPINFO*>(GlobalLock(h));
    if (!bmi) {
        GlobalFree(h);
        RaiseError(deOutOfMemory);
        return nullptr;
    }
    BITMAPINFOHEADER& hdr = bmi->bmiHeader;
    hdr.biSize = sizeof(BITMAPINFOHEADER);
    hdr.biWidth = width;
    // Top-down; -INT32_MIN does not exist, so the height is kept within its negation.
    hdr.biHeight = -std::max(height, -std::numeric_limits<int32_t>::max());
    hdr.biPlanes = 1;
    const bool bitfields = bitsPerPixel == 15 || bitsPerPixel == 16;
    hdr.biBitCount = static_cast<WORD>(bitfields ? 16 : bitsPerPixel);
    hdr.biCompression = bitfields ? BI_BITFIELDS : BI_RGB;

    RGBQUAD* colors = bmi->bmiColors;
    if (bitsPerPixel == 1) {
        colors[1].rgbBlue = colors[1].rgbGreen = colors[1].rgbRed = 255;
    } else if (bitsPerPixel == 8) {
        for (int i = 0; i < 256; ++i) {
            colors[i].rgbBlue = colors[i].rgbGreen = colors[i].rgbRed = static_cast<BYTE>(i);
        }
    } else if (bitfields) {
        DWORD* masks = reinterpret_cast<DWORD*>(colors);
        if (bitsPerPixel == 16) {
            masks[0] = 0xF800;
            masks[1] = 0x07E0;
        } else {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
        }
        masks[2] = 0x001F;
    }
    GlobalUnlock(h);
    return h;
}

#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "engine/ddraw_context.h"
#include "engine/owned_array.h"
#include "engine/unpacking.h"
#include "engine/win32_guards.h"
#include "kit/kit.h"
#include "rzDisplay.h"

// What hBackgroundBrush_ starts as, and what Clear fills with when it is null: a system
// colour index plus one stands for that colour's brush, here COLOR_MENUBAR.
HBRUSH const kMenuBarBrush = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENUBAR + 1));

// Bits of TImageDisplayData::pendingAttach_.
const uint32_t kAttachWindow = 1;
const uint32_t kAttachMode = 2;
const uint32_t kAttachDisplayRectangle = 4;

// All state of one display engine. Plain record: the operations of each concern
// (intake, conversion, unpacking, rescale, painting) live in files of their own.
struct TImageDisplayData {
    explicit TImageDisplayData(HWND hWnd);
    ~TImageDisplayData();
    TImageDisplayData(const TImageDisplayData&) = delete;
    TImageDisplayData& operator=(const TImageDisplayData&) = delete;

    // Stores code unless an error is already pending: the host reads the first one.
    void RaiseError(uint32_t code) {
        if (error_ == deNone) error_ = code;
    }

    // The converted bits, and any rescaled picture of them, are to be made anew.
    void MarkPictureStale() {
        pDisplayBits_ = nullptr;
        drawRescaled_ = false;
        resizeValid_ = false;
    }

    // ---- intake ----
    void SetImage(void* const* planes, uint64_t planeCount, uint32_t format, uint32_t width,
                  uint32_t height, int32_t bitsPerPixel, int32_t linePitch);
    HGLOBAL CreateBitmapInfo(int32_t width, int32_t height, int32_t bitsPerPixel);
    void ReleaseOverlayObjects();

    // ---- conversion ----
    void PrepareDisplayBits();
    void* EnsureTempBuf(int32_t width, int32_t height, int32_t pixelBytes);

    // ---- unpacking loops ----
    int32_t UpdateAppliedShift();
    void UnpackPacked12(kit::Size size, TFetchPacked12 fetch);
    void ConvertPackedYuv444(kit::Size size, const int32_t order[3]);

    // ---- rescale ----
    void ResizeToDisplay();

    // ---- painting ----
    void Update();

    HWND hWnd_;
    TDDrawContext dd_;
    BITMAPINFO* pBmi_;
    TGlobalMemory hBmi_;
    TGdiObject<HPALETTE> hPalette_;
    TGdiObject<HBITMAP> hOverlayBitmap_;
    HGDIOBJ hOldBitmap_;
    TMemoryDC hOverlayDC_;
    HBRUSH hBackgroundBrush_;
    TGdiObject<HBRUSH> hKeyColorBrush_;
    int32_t bitmapX_, bitmapY_, bitmapW_, bitmapH_;
    int32_t dibStride_;
    int32_t bytesPerPixel_;
    int32_t dibBitsPerPixel_;
    int32_t displayX_, displayY_, displayW_, displayH_;
    int32_t windowW_, windowH_;
    int32_t imageW_, imageH_;
    void* pDisplayBits_;
    TOwnedArray<void*> planes_;
    int32_t linePitch_;
    void* overlayUserData_;
    uint32_t error_;
    uint32_t displayMode_;
    uint32_t conversionPath_;
    uint8_t* convBuf_;
    int32_t convBufW_, convBufH_, convBufStep_;
    void* tempBuf_;
    int32_t tempBufW_, tempBufH_, tempBufStep_;
    int32_t tempBufPixelBytes_;
    uint8_t* resizeBuf_;
    int32_t resizeBufW_, resizeBufH_, resizeBufStep_;
    int32_t resizeBufChannels_;
    int32_t msbIndex_;
    int32_t shift_;
    int32_t appliedShift_;
    uint32_t format_;
    uint32_t interpolationMode_;
    uint8_t* resizeScratch_;
    int32_t resizeScratchSize_;
    TOverlayCallback overlayCallback_;

    // The rescaled picture is current while these match what it was made from.
    bool resizeValid_;
    const void* resizeSourceBits_;
    int32_t resizeSrcX_, resizeSrcY_, resizeSrcW_, resizeSrcH_;
    int32_t resizeDstW_, resizeDstH_;
    // What the last Update drew: the rescaled picture, or the converted one.
    bool drawRescaled_;
    // Set by ResizeToDisplay when a rescale applies but lacks a buffer: this paint has no bits.
    bool paintWithoutBits_;

    // Settings a display window's thread has yet to give its engine (kAttach* bits): it
    // may attach only after its starter has returned, and must not undo what a host set
    // since. Each setter clears its bit.
    std::atomic<uint32_t> pendingAttach_;
};

// Rescaling of the converted picture to the display rectangle.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/bitmap_layout.h"
#include "engine/display_data.h"
#include "engine/rescale_seam.h"
#include "engine/row_parallel.h"
#include "kit/kit.h"

namespace {

std::atomic<uint64_t> g_resizeCalls{0};

// Destination rows of a band when a large rescale is spread over threads. Every destination
// row depends only on where it lies, so bands give the bytes of one whole call.
const int32_t kRescaleBandRows = 32;

// How one rescale runs: in one call (bands 1), or in bands, each with a slot of the work
// buffer of its own.
struct TRescalePlan {
    int64_t pixels;  // the larger of source and destination
    int32_t bands;
    int64_t slotBytes;
    int64_t scratchBytes;
};

TRescalePlan PlanRescale(kit::Rect srcRoi, kit::Rect dstRoi, int channels, int interpolation,
                         int wholeNeed) {
    TRescalePlan plan = {0, 1, 0, wholeNeed};
    const int64_t pixels =
        std::max(int64_t{srcRoi.width} * srcRoi.height, int64_t{dstRoi.width} * dstRoi.height);
    if (pixels < g_parallelPixels || dstRoi.height <= kRescaleBandRows) return plan;
    const kit::Rect band = {0, 0, dstRoi.width, kRescaleBandRows};
    int bandNeed = 0;
    if (kit::ResizeGetBufSize(srcRoi, band, channels, interpolation, &bandNeed) != kit::kStatusOk)
        return plan;
    const int32_t bands = (dstRoi.height + kRescaleBandRows - 1) / kRescaleBandRows;
    // Whole cache lines, so that no two bands share one.
    const int64_t slot = (int64_t{bandNeed} + 63) & ~int64_t{63};
    const int64_t total = std::max<int64_t>(wholeNeed, slot * bands);
    if (total > INT32_MAX) return plan;
    return {pixels, bands, slot, total};
}

int KitInterpolation(uint32_t mode) {
    switch (mode) {
        case imLinear:
            return kit::kInterLinear;
        case imCubic:
            return kit::kInterCubic;
        default:
            return kit::kInterNearest;
    }
}

int ChannelsOf(int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 8:
            return 1;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

uint8_t* AllocImage(int channels, int w, int h, int* step) {
    switch (channels) {
        case 1:
            return kit::Malloc8uC1(w, h, step);
        case 3:
            return kit::Malloc8uC3(w, h, step);
        default:
            return kit::Malloc8uC4(w, h, step);
    }
}

}  // namespace

namespace rzengine {
uint64_t ResizeCallCount() { return g_resizeCalls.load(std::memory_order_relaxed); }
}  // namespace rzengine

void TImageDisplayData::ResizeToDisplay() {
    drawRescaled_ = false;
    if (!pDisplayBits_) return;
    const int channels = ChannelsOf(dibBitsPerPixel_);
    if (channels == 0) return;
    if (bitmapW_ < 1 || bitmapH_ < 1 || displayW_ < 1 || displayH_ < 1) return;
    const double xFactor = static_cast<double>(displayW_) / bitmapW_;
    const double yFactor = static_cast<double>(displayH_) / bitmapH_;
    if (xFactor == 1.0 && yFactor == 1.0) return;

    if (resizeValid_ && resizeSourceBits_ == pDisplayBits_ && resizeSrcX_ == bitmapX_ &&
        resizeSrcY_ == bitmapY_ && resizeSrcW_ == bitmapW_ && resizeSrcH_ == bitmapH_ &&
        resizeDstW_ == displayW_ && resizeDstH_ == displayH_) {
        drawRescaled_ = true;
        return;
    }
    resizeValid_ = false;

    const int interpolation = KitInterpolation(interpolationMode_);
    const kit::Rect srcRoi = {0, 0, bitmapW_, bitmapH_};
    const kit::Rect dstRoi = {0, 0, displayW_, displayH_};

    // A size the kit cannot state cannot be met by any buffer we hold: treated as a
    // work buffer that could not be had, never as licence to run on a smaller one.
    int scratchNeed = 0;
    const bool sized = kit::ResizeGetBufSize(srcRoi, dstRoi, channels, interpolation,
                                             &scratchNeed) == kit::kStatusOk;
    const TRescalePlan plan =
        sized ? PlanRescale(srcRoi, dstRoi, channels, interpolation, scratchNeed)
              : TRescalePlan{0, 1, 0, 0};
    if (sized && plan.scratchBytes > resizeScratchSize_) {
        kit::Free(resizeScratch_);
        resizeScratchSize_ = static_cast<int32_t>(plan.scratchBytes);
        resizeScratch_ = kit::MallocBlock(resizeScratchSize_);
    }

    if (displayW_ != resizeBufW_ || displayH_ != resizeBufH_ || channels != resizeBufChannels_) {
        // Recorded before the attempt, so a failure is reported once per size.
        resizeBufW_ = displayW_;
        resizeBufH_ = displayH_;
        resizeBufChannels_ = channels;
        kit::Free(resizeBuf_);
        resizeBuf_ = AllocImage(channels, displayW_, displayH_, &resizeBufStep_);
        if (!resizeBuf_) RaiseError(deOutOfMemory);
    }

    if (!sized || !resizeScratch_ || !resizeBuf_) {
        paintWithoutBits_ = true;
        return;
    }

    // The buffer exists, so its rows fit in 32 bits.
    const int32_t dstStride =
        static_cast<int32_t>(BitmapRowLayout(displayW_, dibBitsPerPixel_).stride);
    // The host may set a bitmap rectangle larger than the image. Only the image is read:
    // the kit's source stops at the image's edge, the factors stay those of the whole
    // rectangle, and the part of the rescaled picture that no image pixel reaches is black,
    // as the bitmap would hold nothing there.
    const int32_t srcW = std::min(bitmapW_, imageW_);
    const int32_t srcH = std::min(bitmapH_, imageH_);
    if (srcW < bitmapW_ || srcH < bitmapH_) {
        std::memset(resizeBuf_, 0, static_cast<size_t>(dstStride) * displayH_);
    }
    if (srcW >= 1 && srcH >= 1) {
        const auto* src = static_cast<const uint8_t*>(pDisplayBits_);
        const kit::Size srcSize = {srcW, srcH};
        auto resize = channels == 1   ? kit::ResizeSqrPixel8uC1R
                      : channels == 3 ? kit::ResizeSqrPixel8uC3R
                                      : kit::ResizeSqrPixel8uC4R;
        g_resizeCalls.fetch_add(1, std::memory_order_relaxed);
        if (plan.bands > 1) {
            uint8_t* const scratch = resizeScratch_;
            ForEachBandInParallel(
                displayH_, plan.pixels, kRescaleBandRows, [&](int32_t y, int32_t rows) {
                    const kit::Rect band = {0, y, displayW_, rows};
                    uint8_t* slot = scratch + (y / kRescaleBandRows) * plan.slotBytes;
                    resize(src, srcSize, dibStride_, srcRoi, resizeBuf_, dstStride, band, xFactor,
                           yFactor, 0.0, 0.0, interpolation, slot);
                });
        } else {
            resize(src, srcSize, dibStride_, srcRoi, resizeBuf_, dstStride, dstRoi, xFactor,
                   yFactor, 0.0, 0.0, interpolation, resizeScratch_);
        }
    }

    resizeValid_ = true;
    resizeSourceBits_ = pDisplayBits_;
    resizeSrcX_ = bitmapX_;
    resizeSrcY_ = bitmapY_;
    resizeSrcW_ = bitmapW_;
    resizeSrcH_ = bitmapH_;
    resizeDstW_ = displayW_;
    resizeDstH_ = displayH_;
    drawRescaled_ = true;
}

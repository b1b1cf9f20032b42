// Makes the converted bits current: at most once per image or change of shift.
#include "engine/bands.h"
#include "engine/bitmap_layout.h"
#include "engine/display_data.h"
#include "kit/kit.h"

namespace {

// A bitmap handed in at a line pitch of its own: its rows, copied to the bitmap's stride.
void CopyBitmapRows(TImageDisplayData& d) {
    const TBitmapRowLayout rows = BitmapRowLayout(d.imageW_, d.dibBitsPerPixel_);
    const kit::Size bytes = {static_cast<int>(rows.pixelBytes), d.imageH_};
    const uint8_t* const plane = static_cast<const uint8_t*>(d.planes_.data[0]);
    const int32_t stride = static_cast<int32_t>(rows.stride);
    InBands(bytes, [&](int32_t y, kit::Size band) {
        kit::Copy8uC1R(RowAt(plane, d.linePitch_, y), d.linePitch_, RowAt(d.convBuf_, stride, y),
                       stride, band);
    });
    d.pDisplayBits_ = d.convBuf_;
}

}  // namespace

void TImageDisplayData::PrepareDisplayBits() {
    if (pDisplayBits_) return;
    if (!planes_.data) return;
    // New converted bits make any rescaled picture of the old ones stale.
    resizeValid_ = false;
    drawRescaled_ = false;
    if (conversionPath_ == 0 || !planes_.data[0]) {
        pDisplayBits_ = planes_.data[0];
        return;
    }
    if (!convBuf_) return;
    if (conversionPath_ == kPathBitmapRows) {
        CopyBitmapRows(*this);
        return;
    }
    RunConversionPath();
}

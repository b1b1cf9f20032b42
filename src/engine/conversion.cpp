// Makes the converted bits current: at most once per image or change of shift.
#include "engine/bitmap_layout.h"
#include "engine/display_data.h"
#include "kit/kit.h"

namespace {

// A bitmap handed in at a line pitch of its own: its rows, copied to the bitmap's stride.
void CopyBitmapRows(TImageDisplayData& d) {
    const TBitmapRowLayout rows = BitmapRowLayout(d.imageW_, d.dibBitsPerPixel_);
    const kit::Size bytes = {static_cast<int>(rows.pixelBytes), d.imageH_};
    kit::Copy8uC1R(static_cast<const uint8_t*>(d.planes_.data[0]), d.linePitch_, d.convBuf_,
                   static_cast<int>(rows.stride), bytes);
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

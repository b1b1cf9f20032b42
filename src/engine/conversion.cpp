// Makes the converted bits current: at most once per image or change of shift.
#include "engine/display_data.h"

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
    RunConversionPath();
}

// Makes the converted bits current: at most once per image or change of shift.
#include "engine/conversion_paths.h"
#include "engine/display_data.h"

void TImageDisplayData::PrepareDisplayBits() {
    if (pDisplayBits_) return;
    if (!planes_.data) return;
    // New converted bits make any rescaled picture of the old ones stale.
    MarkPictureStale();
    if (conversionPath_ == cpNone || !planes_.data[0]) {
        pDisplayBits_ = planes_.data[0];
        return;
    }
    if (!convBuf_) return;
    // Such an image is not converted and stays undrawn.
    if (!PitchHoldsRows(*this)) return;
    RunConversionPath(*this);
}

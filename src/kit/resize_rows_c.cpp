// Plain C resize rows of the vertical-first order and nearest rows: the reference the SIMD
// rows must match byte for byte.
#include <cstring>

#include "kit/kit_internal.h"
#include "kit/row_c.h"

namespace kit {
namespace row {

// Each index is a byte offset from src to a pixel's first channel, already scaled by the channel
// count, so repeated or skipped pixels need no special case.
void ResizeNearest_C(const uint8_t* src, const int32_t* index, const ResizeNearestGroup*,
                     const uint8_t*, int channels, int count, uint8_t* dst) {
    if (channels == 1) {
        for (int x = 0; x < count; ++x) dst[x] = src[index[x]];
    } else if (channels == 3) {
        for (int x = 0; x < count; ++x, dst += 3) std::memcpy(dst, src + index[x], 3);
    } else {
        for (int x = 0; x < count; ++x, dst += 4) std::memcpy(dst, src + index[x], 4);
    }
}

// The pass that runs first shifts by kHorizShift although it is vertical, and ResizeHorizWords_C
// finishes with kVertShift; the SIMD rows pair them the same way.
void ResizeVertBytes_C(const uint8_t* const* rows, const int16_t* weights, int taps, int16_t* out,
                       int count) {
    VertTaps<kHorizShift>(rows, weights, taps, out, count);
}

void ResizeHorizWords_C(const int16_t* src, const int32_t* start, const int16_t* weights, int taps,
                        int channels, int count, int lastOffset, const uint8_t* /*pairMasks*/,
                        uint8_t* dst) {
    HorizTaps<kVertShift>(src, start, weights, taps, channels, count, lastOffset, dst);
}

void ResizeNearestHalve_C(const uint8_t* src, int channels, int count, uint8_t* dst) {
    if (channels == 1) {
        for (int x = 0; x < count; ++x) dst[x] = src[2 * x];
    } else {
        // Every channel count but 1 is copied as four-byte pixels, so three-channel rows must not
        // come here.
        for (int x = 0; x < count; ++x) std::memcpy(dst + 4 * x, src + 8 * x, 4);
    }
}

// Adding 2 before the shift rounds halves up: 1, 2, 1, 2 sum to 6 and give 8 >> 2 = 2. The largest
// sum, 1020, gives 255, so the cast loses nothing.
void ResizeHalve_C(const uint8_t* row0, const uint8_t* row1, int channels, int count,
                   uint8_t* dst) {
    for (int x = 0; x < count; ++x, row0 += 2 * channels, row1 += 2 * channels, dst += channels)
        for (int c = 0; c < channels; ++c)
            dst[c] = static_cast<uint8_t>(
                (row0[c] + row0[c + channels] + row1[c] + row1[c + channels] + 2) >> 2);
}

}  // namespace row
}  // namespace kit

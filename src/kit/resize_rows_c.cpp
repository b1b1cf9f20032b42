// Plain C resize rows of the vertical-first order and nearest rows: the reference the SIMD
// rows must match byte for byte.
#include <cstring>

#include "kit/kit_internal.h"

namespace kit {
namespace row {
namespace {

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
inline int FloorShift(int v, int s) { return v >= 0 ? v >> s : ~(~v >> s); }

template <int C, int T>
void HorizWordsRow(const int16_t* src, const int32_t* start, const int16_t* weights, int count,
                   int lastOffset, uint8_t* dst) {
    for (int x = 0; x < count; ++x, weights += T, dst += C) {
        int at[T];
        for (int t = 0; t < T; ++t) {
            const int o = start[x] + t * C;
            at[t] = o > lastOffset ? lastOffset : o;
        }
        for (int c = 0; c < C; ++c) {
            int sum = 1 << (kVertShift - 1);
            for (int t = 0; t < T; ++t) sum += weights[t] * src[at[t] + c];
            dst[c] = Clamp255(FloorShift(sum, kVertShift));
        }
    }
}

}  // namespace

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

void ResizeVertBytes_C(const uint8_t* const* rows, const int16_t* weights, int taps, int16_t* out,
                       int count) {
    for (int i = 0; i < count; ++i) {
        int sum = 1 << (kHorizShift - 1);
        for (int t = 0; t < taps; ++t) sum += weights[t] * rows[t][i];
        out[i] = static_cast<int16_t>(FloorShift(sum, kHorizShift));
    }
}

void ResizeHorizWords_C(const int16_t* src, const int32_t* start, const int16_t* weights, int taps,
                        int channels, int count, int lastOffset, const uint8_t* /*pairMasks*/,
                        uint8_t* dst) {
    using Fn = void (*)(const int16_t*, const int32_t*, const int16_t*, int, int, uint8_t*);
    static const Fn kFns[2][3] = {{HorizWordsRow<1, 2>, HorizWordsRow<3, 2>, HorizWordsRow<4, 2>},
                                  {HorizWordsRow<1, 4>, HorizWordsRow<3, 4>, HorizWordsRow<4, 4>}};
    kFns[taps == 4][channels == 1 ? 0 : channels == 3 ? 1 : 2](src, start, weights, count, lastOffset, dst);
}

void ResizeNearestHalve_C(const uint8_t* src, int channels, int count, uint8_t* dst) {
    if (channels == 1) {
        for (int x = 0; x < count; ++x) dst[x] = src[2 * x];
    } else {
        for (int x = 0; x < count; ++x) std::memcpy(dst + 4 * x, src + 8 * x, 4);
    }
}

void ResizeHalve_C(const uint8_t* row0, const uint8_t* row1, int channels, int count, uint8_t* dst) {
    for (int x = 0; x < count; ++x, row0 += 2 * channels, row1 += 2 * channels, dst += channels)
        for (int c = 0; c < channels; ++c)
            dst[c] = static_cast<uint8_t>((row0[c] + row0[c + channels] + row1[c] + row1[c + channels] + 2) >> 2);
}

}  // namespace row
}  // namespace kit

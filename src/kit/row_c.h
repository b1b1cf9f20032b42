// What the plain C rows share: the arithmetic of the SIMD instructions they stand for, and
// the row shapes several of them take.
#pragma once

#include "kit/kit_internal.h"

namespace kit {
namespace row {
namespace {

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Floor of v / 2^s, also for negative v (where >> is implementation-defined before C++20).
inline int FloorShift(int v, int s) { return v >= 0 ? v >> s : ~(~v >> s); }

// A rounded sum of taps shifted by kShift bits into an output element: Q6 words kept as they
// are, bytes clamped to 0..255.
template <int kShift, class TOut>
inline TOut Narrow(int sum) {
    const int v = FloorShift(sum, kShift);
    if constexpr (sizeof(TOut) == 1)
        return Clamp255(v);
    else
        return static_cast<TOut>(v);
}

// Horizontal taps, C channels and T taps a pixel: pixel x sums weights[x * T + t] times the
// element at start[x] + t * C, every read clamped to lastOffset.
template <int C, int T, int kShift, class TIn, class TOut>
void HorizTapsRow(const TIn* src, const int32_t* start, const int16_t* weights, int count,
                  int lastOffset, TOut* out) {
    for (int x = 0; x < count; ++x, weights += T, out += C) {
        int at[T];
        for (int t = 0; t < T; ++t) {
            const int o = start[x] + t * C;
            at[t] = o > lastOffset ? lastOffset : o;
        }
        for (int c = 0; c < C; ++c) {
            int sum = 1 << (kShift - 1);
            for (int t = 0; t < T; ++t) sum += weights[t] * src[at[t] + c];
            out[c] = Narrow<kShift, TOut>(sum);
        }
    }
}

// The HorizTapsRow of a row's channels (1, 3 or 4) and taps (2 or 4).
template <int kShift, class TIn, class TOut>
void HorizTaps(const TIn* src, const int32_t* start, const int16_t* weights, int taps, int channels,
               int count, int lastOffset, TOut* out) {
    using Fn = void (*)(const TIn*, const int32_t*, const int16_t*, int, int, TOut*);
    static const Fn kFns[2][3] = {
        {HorizTapsRow<1, 2, kShift>, HorizTapsRow<3, 2, kShift>, HorizTapsRow<4, 2, kShift>},
        {HorizTapsRow<1, 4, kShift>, HorizTapsRow<3, 4, kShift>, HorizTapsRow<4, 4, kShift>}};
    kFns[taps == 4][channels == 1   ? 0
                    : channels == 3 ? 1
                                    : 2](src, start, weights, count, lastOffset, out);
}

// Vertical taps: out[i] sums weights[t] times rows[t][i].
template <int kShift, class TIn, class TOut>
void VertTaps(const TIn* const* rows, const int16_t* weights, int taps, TOut* out, int count) {
    for (int i = 0; i < count; ++i) {
        int sum = 1 << (kShift - 1);
        for (int t = 0; t < taps; ++t) sum += weights[t] * rows[t][i];
        out[i] = Narrow<kShift, TOut>(sum);
    }
}

// Packed 4:2:2 in pairs of pixels, samples kY0 kU kY1 kV of each group of four read through
// sample(group, offset); pixel(y, u, v, out) writes one pixel. An odd last pixel has only Y and
// U of its own; it borrows V from the group before it, or takes a neutral V when the row is one
// pixel wide.
template <int kY0, int kU, int kY1, int kV, class TSrc, class Sample, class Pixel>
inline void Packed422Row(const TSrc* src, uint8_t* dst, int width, Sample sample, Pixel pixel) {
    int x = 0;
    for (; x + 1 < width; x += 2, src += 4, dst += 6) {
        pixel(sample(src, kY0), sample(src, kU), sample(src, kV), dst);
        pixel(sample(src, kY1), sample(src, kU), sample(src, kV), dst + 3);
    }
    if (x < width) pixel(sample(src, kY0), sample(src, kU), x > 0 ? sample(src, kV - 4) : 128, dst);
}

// Planar 4:2:2: chroma rows hold width / 2 samples, as a chroma step of half the luma step
// allows; an odd last pixel borrows the pair before it, or takes neutral chroma when the row is
// one pixel.
template <class Pixel>
inline void Planar422Row(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                         int width, Pixel pixel) {
    int x = 0;
    for (; x + 1 < width; x += 2, dst += 6) {
        pixel(y[x], u[x >> 1], v[x >> 1], dst);
        pixel(y[x + 1], u[x >> 1], v[x >> 1], dst + 3);
    }
    if (x < width) pixel(y[x], x > 0 ? u[(x >> 1) - 1] : 128, x > 0 ? v[(x >> 1) - 1] : 128, dst);
}

}  // namespace
}  // namespace row
}  // namespace kit

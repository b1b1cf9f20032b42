// Plain C row functions: the reference every SIMD path must match byte for byte.
#include "kit/kit_internal.h"

namespace kit {
namespace row {
namespace {

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Floor of v / 2^s, also for negative v (where >> is implementation-defined before C++20).
inline int FloorShift(int v, int s) { return v >= 0 ? v >> s : ~(~v >> s); }

// (a * b) / 2^15 rounded, as pmulhrsw.
inline int MulHrs(int a, int b) { return FloorShift(a * b + (1 << 14), 15); }
inline int Saturate16(int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

inline void YuvPixel(int y, int u, int v, uint8_t* rgb) {
    const int y6 = y * 64 + 32;
    const int u8 = (u - 128) * 256, v8 = (v - 128) * 256;
    rgb[0] = Clamp255(FloorShift(y6 + MulHrs(v8, kYuvRv), 6));
    rgb[1] = Clamp255(FloorShift(y6 - MulHrs(u8, kYuvGu) - MulHrs(v8, kYuvGv), 6));
    rgb[2] = Clamp255(FloorShift(Saturate16(y6 + MulHrs(u8, kYuvBu)), 6));
}

}  // namespace

void YuvToRgbPixel_C(int y, int u, int v, uint8_t* rgb) { YuvPixel(y, u, v, rgb); }

void SwapChannels3_C(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {
    const int o0 = order[0], o1 = order[1], o2 = order[2];
    for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        const uint8_t p[3] = {src[0], src[1], src[2]};  // src may be dst
        dst[0] = p[o0];
        dst[1] = p[o1];
        dst[2] = p[o2];
    }
}

void SwapChannels4_C(uint8_t* row, int width, const int order[4]) {
    for (int x = 0; x < width; ++x, row += 4) {
        const uint8_t p[4] = {row[0], row[1], row[2], row[3]};
        for (int k = 0; k < 4; ++k) row[k] = p[order[k]];
    }
}

void RShift16_C(const uint16_t* src, uint16_t* dst, int width, uint32_t shift) {
    if (shift > 15) {
        for (int x = 0; x < width; ++x) dst[x] = 0;
        return;
    }
    for (int x = 0; x < width; ++x) dst[x] = static_cast<uint16_t>(src[x] >> shift);
}

void Convert16u8u_C(const uint16_t* src, uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x) dst[x] = static_cast<uint8_t>(src[x] > 255 ? 255 : src[x]);
}

void PlanesToPacked3_C(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* dst,
                       int width) {
    for (int x = 0; x < width; ++x, dst += 3) {
        dst[0] = p0[x];
        dst[1] = p1[x];
        dst[2] = p2[x];
    }
}

void Yuv444ToRgb_C(const uint8_t* src, uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x, src += 3, dst += 3) YuvPixel(src[0], src[1], src[2], dst);
}

// An odd last pixel has only Y and U bytes of its own; it borrows V from the pair before it,
// or takes a neutral V when the row is one pixel wide.
void Yuyv422ToRgb_C(const uint8_t* src, uint8_t* dst, int width) {
    int x = 0;
    for (; x + 1 < width; x += 2, src += 4, dst += 6) {
        YuvPixel(src[0], src[1], src[3], dst);
        YuvPixel(src[2], src[1], src[3], dst + 3);
    }
    if (x < width) YuvPixel(src[0], src[1], x > 0 ? src[-1] : 128, dst);
}

// Chroma rows hold width / 2 samples, as a chroma step of half the luma step allows; an odd
// last pixel borrows the pair before it, or takes neutral chroma when the row is one pixel.
void Yuv422PToRgb_C(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                    int width) {
    int x = 0;
    for (; x + 1 < width; x += 2, dst += 6) {
        YuvPixel(y[x], u[x >> 1], v[x >> 1], dst);
        YuvPixel(y[x + 1], u[x >> 1], v[x >> 1], dst + 3);
    }
    if (x < width) YuvPixel(y[x], x > 0 ? u[(x >> 1) - 1] : 128, x > 0 ? v[(x >> 1) - 1] : 128, dst);
}

namespace {

template <int C, int T>
void HorizRow(const uint8_t* src, const int32_t* start, const int16_t* weights, int count,
              int lastOffset, int16_t* out) {
    for (int x = 0; x < count; ++x, weights += T, out += C) {
        int at[T];
        for (int t = 0; t < T; ++t) {
            const int o = start[x] + t * C;
            at[t] = o > lastOffset ? lastOffset : o;
        }
        for (int c = 0; c < C; ++c) {
            int sum = 1 << (kHorizShift - 1);
            for (int t = 0; t < T; ++t) sum += weights[t] * src[at[t] + c];
            out[c] = static_cast<int16_t>(FloorShift(sum, kHorizShift));
        }
    }
}

}  // namespace

void ResizeHoriz_C(const uint8_t* src, const int32_t* start, const int16_t* weights, int taps,
                   int channels, int count, int lastOffset, int /*rowBytes*/, int16_t* out) {
    using Fn = void (*)(const uint8_t*, const int32_t*, const int16_t*, int, int, int16_t*);
    static const Fn kFns[2][3] = {{HorizRow<1, 2>, HorizRow<3, 2>, HorizRow<4, 2>},
                                  {HorizRow<1, 4>, HorizRow<3, 4>, HorizRow<4, 4>}};
    kFns[taps == 4][channels == 1 ? 0 : channels == 3 ? 1 : 2](src, start, weights, count, lastOffset, out);
}

void ResizeVert_C(const int16_t* const* rows, const int16_t* weights, int taps, uint8_t* dst,
                  int count) {
    for (int i = 0; i < count; ++i) {
        int sum = 1 << (kVertShift - 1);
        for (int t = 0; t < taps; ++t) sum += weights[t] * rows[t][i];
        dst[i] = Clamp255(FloorShift(sum, kVertShift));
    }
}

}  // namespace row
}  // namespace kit

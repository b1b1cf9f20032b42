// Plain C row functions: the reference every SIMD path must match byte for byte.
#include "kit/kit_internal.h"
#include "kit/row_c.h"

namespace kit {
namespace row {
namespace {

// (a * b) / 2^15 rounded, as pmulhrsw.
inline int MulHrs(int a, int b) { return FloorShift(a * b + (1 << 14), 15); }
// Matches the clamp of a saturating 16-bit add such as paddsw.
inline int Saturate16(int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// Works in 1/64 steps: y * 64 + 32 carries the half that makes the final shift by 6 round. With u
// = v = 128 the chroma terms are 0, so y = 100 gives 6432 >> 6 = 100 in all three bytes.
inline void YuvPixel(int y, int u, int v, uint8_t* rgb) {
    const int y6 = y * 64 + 32;
    // Ranges from -32768 to 32512, so a SIMD row can hold it in a signed word.
    const int u8 = (u - 128) * 256, v8 = (v - 128) * 256;
    rgb[0] = Clamp255(FloorShift(y6 + MulHrs(v8, kYuvRv), 6));
    rgb[1] = Clamp255(FloorShift(y6 - MulHrs(u8, kYuvGu) - MulHrs(v8, kYuvGv), 6));
    // Saturating cannot change the byte: 32767 >> 6 is 511, which still clamps to 255.
    rgb[2] = Clamp255(FloorShift(Saturate16(y6 + MulHrs(u8, kYuvBu)), 6));
}

}  // namespace

void YuvToRgbPixel_C(int y, int u, int v, uint8_t* rgb) { YuvPixel(y, u, v, rgb); }

// Output byte k takes source byte order[k], so {2, 1, 0} swaps the outer two channels.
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
        // The pixel is copied first because the loop below overwrites it in place.
        const uint8_t p[4] = {row[0], row[1], row[2], row[3]};
        for (int k = 0; k < 4; ++k) row[k] = p[order[k]];
    }
}

void RShift16_C(const uint16_t* src, uint16_t* dst, int width, uint32_t shift) {
    // Shifting a promoted int by 32 or more is undefined in C++, while the SIMD word shifts give 0
    // for any count above 15.
    if (shift > 15) {
        for (int x = 0; x < width; ++x) dst[x] = 0;
        return;
    }
    for (int x = 0; x < width; ++x) dst[x] = static_cast<uint16_t>(src[x] >> shift);
}

void Convert16u8u_C(const uint16_t* src, uint8_t* dst, int width) {
    // Clamps instead of truncating: 256 becomes 255, not 0.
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

void Yuyv422ToRgb_C(const uint8_t* src, uint8_t* dst, int width) {
    Packed422Row<0, 1, 2, 3>(
        src, dst, width, [](const uint8_t* g, int i) { return g[i]; }, YuvPixel);
}

void Yuv422PToRgb_C(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int width) {
    Planar422Row(y, u, v, dst, width, YuvPixel);
}

// The row size goes unused because clamping each read to lastOffset already bounds it. Results
// stay int16, unclamped to bytes.
void ResizeHoriz_C(const uint8_t* src, const int32_t* start, const int16_t* weights, int taps,
                   int channels, int count, int lastOffset, int /*rowBytes*/, int16_t* out) {
    HorizTaps<kHorizShift>(src, start, weights, taps, channels, count, lastOffset, out);
}

void ResizeVert_C(const int16_t* const* rows, const int16_t* weights, int taps, uint8_t* dst,
                  int count) {
    // Negative sums, possible with negative weights, end as 0.
    VertTaps<kVertShift>(rows, weights, taps, dst, count);
}

}  // namespace row
}  // namespace kit

// Kit internals: row functions and the dispatch table that picks them.
// A row function handles one row of any width; the plain C one defines the result,
// and every SIMD one gives exactly its bytes.
#pragma once

#include <cstdint>

namespace kit {
namespace row {

// YUV to R,G,B in 16-bit fixed point, as pmulhrsw computes it: the centred chroma scaled by
// 256 times a Q13 coefficient, rounded to Q6, added to Y in Q6 (saturating for B, the only sum
// that can leave 16 bits), then floored to whole units. Every byte stays within 0.55 of the
// exact formula.
constexpr int kYuvRv = 9339;   // 1.140
constexpr int kYuvGu = 3228;   // 0.394
constexpr int kYuvGv = 4760;   // 0.581
constexpr int kYuvBu = 16646;  // 2.032

// Resize: horizontal taps weigh 8-bit pixels with Q14 weights into Q6 int16 values;
// vertical taps weigh those with Q14 weights, rounded away by a 20-bit shift.
constexpr int kWeightBits = 14;
constexpr int kHorizShift = 8;
constexpr int kVertShift = 20;

void SwapChannels3_C(const uint8_t* src, uint8_t* dst, int width, const int order[3]);
void SwapChannels4_C(uint8_t* row, int width, const int order[4]);
void RShift16_C(const uint16_t* src, uint16_t* dst, int width, uint32_t shift);
void Convert16u8u_C(const uint16_t* src, uint8_t* dst, int width);
void PlanesToPacked3_C(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* dst,
                       int width);
void Yuv444ToRgb_C(const uint8_t* src, uint8_t* dst, int width);
void Yuyv422ToRgb_C(const uint8_t* src, uint8_t* dst, int width);
void Yuv422PToRgb_C(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                    int width);
// Horizontal resize taps of one source row into Q6 words, `channels` per pixel: pixel x sums
// weights[x * taps + t] times the pixel at byte offset start[x] + t * channels, every read
// clamped to lastOffset (the region's last pixel). SIMD rows read up to rowBytes.
void ResizeHoriz_C(const uint8_t* src, const int32_t* start, const int16_t* weights, int taps,
                   int channels, int count, int lastOffset, int rowBytes, int16_t* out);
// dst[i] = clamp(sum over t of weights[t] * rows[t][i], shifted by kVertShift); taps is 2 or 4.
void ResizeVert_C(const int16_t* const* rows, const int16_t* weights, int taps, uint8_t* dst,
                  int count);

// The rows of a vertical pass from element i on, for the row that finishes what a SIMD row
// left: RowsFrom<T>(rows, taps, i).at.
template <class T>
struct RowsFrom {
    const T* at[4];
    RowsFrom(const T* const* rows, int taps, int i) : at{} {
        for (int t = 0; t < taps; ++t) at[t] = rows[t] + i;
    }
};

void SwapChannels4_SSE2(uint8_t* row, int width, const int order[4]);
void RShift16_SSE2(const uint16_t* src, uint16_t* dst, int width, uint32_t shift);
void Convert16u8u_SSE2(const uint16_t* src, uint8_t* dst, int width);
void ResizeVert_SSE2(const int16_t* const* rows, const int16_t* weights, int taps, uint8_t* dst,
                     int count);

void ResizeHoriz_SSSE3(const uint8_t* src, const int32_t* start, const int16_t* weights, int taps,
                       int channels, int count, int lastOffset, int rowBytes, int16_t* out);
void SwapChannels3_SSSE3(const uint8_t* src, uint8_t* dst, int width, const int order[3]);
void SwapChannels4_SSSE3(uint8_t* row, int width, const int order[4]);
void PlanesToPacked3_SSSE3(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* dst,
                           int width);
void Yuv444ToRgb_SSSE3(const uint8_t* src, uint8_t* dst, int width);
void Yuyv422ToRgb_SSSE3(const uint8_t* src, uint8_t* dst, int width);
void Yuv422PToRgb_SSSE3(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                        int width);

void SwapChannels3_AVX2(const uint8_t* src, uint8_t* dst, int width, const int order[3]);
void SwapChannels4_AVX2(uint8_t* row, int width, const int order[4]);
void RShift16_AVX2(const uint16_t* src, uint16_t* dst, int width, uint32_t shift);
void Convert16u8u_AVX2(const uint16_t* src, uint8_t* dst, int width);
void PlanesToPacked3_AVX2(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* dst,
                          int width);
void Yuv444ToRgb_AVX2(const uint8_t* src, uint8_t* dst, int width);
void Yuyv422ToRgb_AVX2(const uint8_t* src, uint8_t* dst, int width);
void Yuv422PToRgb_AVX2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                       int width);
void ResizeVert_AVX2(const int16_t* const* rows, const int16_t* weights, int taps, uint8_t* dst,
                     int count);

// One-pass conversion rows (convert_rows_*.cpp). The B,G,R rows give the bytes of the R,G,B
// row followed by a {2, 1, 0} reorder; the packed 4:4:4 one takes Y, U, V from source
// channels order[0], order[1], order[2].
void YuvToRgbPixel_C(int y, int u, int v, uint8_t* rgb);
void Yuv444ToBgr_C(const uint8_t* src, uint8_t* dst, int width, const int order[3]);
void Yuyv422ToBgr_C(const uint8_t* src, uint8_t* dst, int width);
void Uyvy422ToBgr_C(const uint8_t* src, uint8_t* dst, int width);
// Packed 4:2:2 in 16-bit samples, each min(sample >> shift, 255) before the conversion.
void Yuyv16ToBgr_C(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
void Uyvy16ToBgr_C(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
void Yuv422PToBgr_C(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                    int width);
void RShiftConvert16u8u_C(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
void Packed12To8u_C(const uint8_t* stream, int64_t first, uint8_t* dst, int width,
                    uint32_t shift, bool highFirst);
void Unpack101010_C(const uint8_t* src, uint8_t* dst, int width, uint32_t shift);

void RShiftConvert16u8u_SSE2(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
void Packed12To8u_SSE2(const uint8_t* stream, int64_t first, uint8_t* dst, int width,
                       uint32_t shift, bool highFirst);
void Unpack101010_SSE2(const uint8_t* src, uint8_t* dst, int width, uint32_t shift);

void Yuv444ToBgr_SSSE3(const uint8_t* src, uint8_t* dst, int width, const int order[3]);
void Yuyv422ToBgr_SSSE3(const uint8_t* src, uint8_t* dst, int width);
void Uyvy422ToBgr_SSSE3(const uint8_t* src, uint8_t* dst, int width);
void Yuyv16ToBgr_SSSE3(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
void Uyvy16ToBgr_SSSE3(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
void Yuv422PToBgr_SSSE3(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                        int width);
void Unpack101010_SSSE3(const uint8_t* src, uint8_t* dst, int width, uint32_t shift);

void Yuv444ToBgr_AVX2(const uint8_t* src, uint8_t* dst, int width, const int order[3]);
void Yuyv422ToBgr_AVX2(const uint8_t* src, uint8_t* dst, int width);
void Uyvy422ToBgr_AVX2(const uint8_t* src, uint8_t* dst, int width);
void Yuyv16ToBgr_AVX2(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
void Uyvy16ToBgr_AVX2(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
void Yuv422PToBgr_AVX2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                       int width);
void RShiftConvert16u8u_AVX2(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);

// Resize rows of the vertical-first order (used when shrinking vertically) and nearest rows.
// Nearest output bytes go in groups of 16: a group reads `loads` (1 to 4) windows of 16 source
// bytes from `base` and takes each byte through the group's masks (64 bytes per group, one
// pshufb mask per window); loads = 0 leaves the group to plain copies.
struct ResizeNearestGroup {
    int32_t base;
    int32_t loads;
};
// Nearest: output pixel x is the pixel at byte offset index[x]; the groups serve SIMD rows.
void ResizeNearest_C(const uint8_t* src, const int32_t* index, const ResizeNearestGroup* groups,
                     const uint8_t* masks, int channels, int count, uint8_t* dst);
// Vertical taps of 8-bit rows into Q6 words: out[i] = (sum of weights[t] * rows[t][i]) rounded
// away by kHorizShift bits; taps is 2 or 4.
void ResizeVertBytes_C(const uint8_t* const* rows, const int16_t* weights, int taps, int16_t* out,
                       int count);
// Horizontal taps of a Q6 word row into bytes: like ResizeHoriz_C with the element offsets
// `start` into `src`, reads clamped to element lastOffset, rounded away by kVertShift bits and
// clamped to 0..255. SIMD rows may read up to 64 words past lastOffset, always with weight 0.
// One channel with two taps: pairMasks holds, per eight pixels, a pshufb mask per four that
// takes each pixel's pair of words from eight words at the four's first start (used where
// those starts lie within 6 words).
void ResizeHorizWords_C(const int16_t* src, const int32_t* start, const int16_t* weights, int taps,
                        int channels, int count, int lastOffset, const uint8_t* pairMasks,
                        uint8_t* dst);

// Linear halving, where every tap weighs one half: each output byte is the rounded mean of a
// 2 x 2 block, (a + b + c + d + 2) >> 2, which is exactly what the two passes give. Pixel x
// reads pixels 2x and 2x + 1 of both rows.
void ResizeHalve_C(const uint8_t* row0, const uint8_t* row1, int channels, int count, uint8_t* dst);

// Nearest halving: output pixel x is source pixel 2x from `src`, one or four channels.
void ResizeNearestHalve_C(const uint8_t* src, int channels, int count, uint8_t* dst);
void ResizeHoriz_AVX2(const uint8_t* src, const int32_t* start, const int16_t* weights, int taps,
                      int channels, int count, int lastOffset, int rowBytes, int16_t* out);
void ResizeNearestHalve_AVX2(const uint8_t* src, int channels, int count, uint8_t* dst);

void ResizeHalve_SSE2(const uint8_t* row0, const uint8_t* row1, int channels, int count, uint8_t* dst);
void ResizeHalve_SSSE3(const uint8_t* row0, const uint8_t* row1, int channels, int count, uint8_t* dst);
void ResizeHalve_AVX2(const uint8_t* row0, const uint8_t* row1, int channels, int count, uint8_t* dst);
void ResizeVertBytes_SSE2(const uint8_t* const* rows, const int16_t* weights, int taps,
                          int16_t* out, int count);
void ResizeNearest_SSSE3(const uint8_t* src, const int32_t* index, const ResizeNearestGroup* groups,
                         const uint8_t* masks, int channels, int count, uint8_t* dst);
void ResizeHorizWords_SSSE3(const int16_t* src, const int32_t* start, const int16_t* weights,
                            int taps, int channels, int count, int lastOffset,
                            const uint8_t* pairMasks, uint8_t* dst);
void ResizeVertBytes_AVX2(const uint8_t* const* rows, const int16_t* weights, int taps,
                          int16_t* out, int count);
void ResizeHorizWords_AVX2(const int16_t* src, const int32_t* start, const int16_t* weights,
                           int taps, int channels, int count, int lastOffset,
                           const uint8_t* pairMasks, uint8_t* dst);

}  // namespace row

struct RowFunctions {
    void (*swapChannels3)(const uint8_t* src, uint8_t* dst, int width, const int order[3]);
    void (*swapChannels4)(uint8_t* row, int width, const int order[4]);
    void (*rshift16)(const uint16_t* src, uint16_t* dst, int width, uint32_t shift);
    void (*convert16u8u)(const uint16_t* src, uint8_t* dst, int width);
    void (*planesToPacked3)(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* dst,
                            int width);
    void (*yuv444ToRgb)(const uint8_t* src, uint8_t* dst, int width);
    void (*yuyv422ToRgb)(const uint8_t* src, uint8_t* dst, int width);
    void (*yuv422PToRgb)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                         int width);
    void (*resizeHoriz)(const uint8_t* src, const int32_t* start, const int16_t* weights, int taps,
                        int channels, int count, int lastOffset, int rowBytes, int16_t* out);
    void (*resizeVert)(const int16_t* const* rows, const int16_t* weights, int taps, uint8_t* dst,
                       int count);
    void (*resizeNearest)(const uint8_t* src, const int32_t* index,
                          const row::ResizeNearestGroup* groups, const uint8_t* masks,
                          int channels, int count, uint8_t* dst);
    void (*resizeVertBytes)(const uint8_t* const* rows, const int16_t* weights, int taps,
                            int16_t* out, int count);
    void (*resizeHorizWords)(const int16_t* src, const int32_t* start, const int16_t* weights,
                             int taps, int channels, int count, int lastOffset,
                             const uint8_t* pairMasks, uint8_t* dst);
    void (*resizeHalve)(const uint8_t* row0, const uint8_t* row1, int channels, int count,
                        uint8_t* dst);
    void (*resizeNearestHalve)(const uint8_t* src, int channels, int count, uint8_t* dst);
    // One-pass conversions.
    void (*yuv444ToBgr)(const uint8_t* src, uint8_t* dst, int width, const int order[3]) = nullptr;
    void (*yuyv422ToBgr)(const uint8_t* src, uint8_t* dst, int width) = nullptr;
    void (*uyvy422ToBgr)(const uint8_t* src, uint8_t* dst, int width) = nullptr;
    void (*yuyv16ToBgr)(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) = nullptr;
    void (*uyvy16ToBgr)(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) = nullptr;
    void (*yuv422PToBgr)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                         int width) = nullptr;
    void (*rshiftConvert16u8u)(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) = nullptr;
    void (*packed12To8u)(const uint8_t* stream, int64_t first, uint8_t* dst, int width,
                         uint32_t shift, bool highFirst) = nullptr;
    void (*unpack101010)(const uint8_t* src, uint8_t* dst, int width, uint32_t shift) = nullptr;
};

// The table of the selected code path; runs the automatic start-up on first use.
const RowFunctions& Rows();

}  // namespace kit

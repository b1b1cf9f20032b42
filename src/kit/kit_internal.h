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

// Nearest output bytes go in groups of 16: a group reads `loads` (1 to 4) windows of 16 source
// bytes from `base` and takes each byte through the group's masks (64 bytes per group, one
// pshufb mask per window); loads = 0 leaves the group to plain copies.
struct ResizeNearestGroup {
    int32_t base;
    int32_t loads;
};

// The kinds of row: each row function below is one of them, the C row defining it.
using SwapChannels3Row = void(const uint8_t* src, uint8_t* dst, int width, const int order[3]);
using SwapChannels4Row = void(uint8_t* row, int width, const int order[4]);
using RShift16Row = void(const uint16_t* src, uint16_t* dst, int width, uint32_t shift);
using Convert16u8uRow = void(const uint16_t* src, uint8_t* dst, int width);
using PlanesToPacked3Row = void(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2,
                                uint8_t* dst, int width);
using PackedYuvRow = void(const uint8_t* src, uint8_t* dst, int width);
using PlanarYuvRow = void(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                          int width);
// Horizontal resize taps of one source row into Q6 words, `channels` per pixel: pixel x sums
// weights[x * taps + t] times the pixel at byte offset start[x] + t * channels, every read
// clamped to lastOffset (the region's last pixel). SIMD rows read up to rowBytes.
using ResizeHorizRow = void(const uint8_t* src, const int32_t* start, const int16_t* weights,
                            int taps, int channels, int count, int lastOffset, int rowBytes,
                            int16_t* out);
// dst[i] = clamp(sum over t of weights[t] * rows[t][i], shifted by kVertShift); taps is 2 or 4.
using ResizeVertRow = void(const int16_t* const* rows, const int16_t* weights, int taps,
                           uint8_t* dst, int count);
// Nearest: output pixel x is the pixel at byte offset index[x]; the groups serve SIMD rows.
using ResizeNearestRow = void(const uint8_t* src, const int32_t* index,
                              const ResizeNearestGroup* groups, const uint8_t* masks, int channels,
                              int count, uint8_t* dst);
// Vertical taps of 8-bit rows into Q6 words: out[i] = (sum of weights[t] * rows[t][i]) rounded
// away by kHorizShift bits; taps is 2 or 4.
using ResizeVertBytesRow = void(const uint8_t* const* rows, const int16_t* weights, int taps,
                                int16_t* out, int count);
// Horizontal taps of a Q6 word row into bytes: like ResizeHoriz_C with the element offsets
// `start` into `src`, reads clamped to element lastOffset, rounded away by kVertShift bits and
// clamped to 0..255. SIMD rows may read up to 64 words past lastOffset, always with weight 0.
// One channel with two taps: pairMasks holds, per eight pixels, a pshufb mask per four that
// takes each pixel's pair of words from eight words at the four's first start (used where
// those starts lie within 6 words).
using ResizeHorizWordsRow = void(const int16_t* src, const int32_t* start, const int16_t* weights,
                                 int taps, int channels, int count, int lastOffset,
                                 const uint8_t* pairMasks, uint8_t* dst);
// Linear halving, where every tap weighs one half: each output byte is the rounded mean of a
// 2 x 2 block, (a + b + c + d + 2) >> 2, which is exactly what the two passes give. Pixel x
// reads pixels 2x and 2x + 1 of both rows.
using ResizeHalveRow = void(const uint8_t* row0, const uint8_t* row1, int channels, int count,
                            uint8_t* dst);
// Nearest halving: output pixel x is source pixel 2x from `src`, one or four channels.
using ResizeNearestHalveRow = void(const uint8_t* src, int channels, int count, uint8_t* dst);

// One-pass conversion rows (convert_rows_*.cpp). The B,G,R rows give the bytes of the R,G,B
// row followed by a {2, 1, 0} reorder; the packed 4:4:4 one takes Y, U, V from source
// channels order[0], order[1], order[2].
using Yuv444ToBgrRow = void(const uint8_t* src, uint8_t* dst, int width, const int order[3]);
// Packed 4:2:2 in 16-bit samples, each min(sample >> shift, 255) before the conversion.
using PackedYuv16Row = void(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
using RShiftConvert16u8uRow = void(const uint16_t* src, uint8_t* dst, int width, uint32_t shift);
using Packed12To8uRow = void(const uint8_t* stream, int64_t first, uint8_t* dst, int width,
                             uint32_t shift, bool highFirst);
using Unpack101010Row = void(const uint8_t* src, uint8_t* dst, int width, uint32_t shift);

SwapChannels3Row SwapChannels3_C, SwapChannels3_SSSE3, SwapChannels3_AVX2;
SwapChannels4Row SwapChannels4_C, SwapChannels4_SSE2, SwapChannels4_SSSE3, SwapChannels4_AVX2;
RShift16Row RShift16_C, RShift16_SSE2, RShift16_AVX2;
Convert16u8uRow Convert16u8u_C, Convert16u8u_SSE2, Convert16u8u_AVX2;
PlanesToPacked3Row PlanesToPacked3_C, PlanesToPacked3_SSSE3, PlanesToPacked3_AVX2;
PackedYuvRow Yuv444ToRgb_C, Yuv444ToRgb_SSSE3, Yuv444ToRgb_AVX2;
PackedYuvRow Yuyv422ToRgb_C, Yuyv422ToRgb_SSSE3, Yuyv422ToRgb_AVX2;
PlanarYuvRow Yuv422PToRgb_C, Yuv422PToRgb_SSSE3, Yuv422PToRgb_AVX2;
ResizeHorizRow ResizeHoriz_C, ResizeHoriz_SSSE3, ResizeHoriz_AVX2;
ResizeVertRow ResizeVert_C, ResizeVert_SSE2, ResizeVert_AVX2;
ResizeNearestRow ResizeNearest_C, ResizeNearest_SSSE3;
ResizeVertBytesRow ResizeVertBytes_C, ResizeVertBytes_SSE2, ResizeVertBytes_AVX2;
ResizeHorizWordsRow ResizeHorizWords_C, ResizeHorizWords_SSSE3, ResizeHorizWords_AVX2;
ResizeHalveRow ResizeHalve_C, ResizeHalve_SSE2, ResizeHalve_SSSE3, ResizeHalve_AVX2;
ResizeNearestHalveRow ResizeNearestHalve_C, ResizeNearestHalve_AVX2;

void YuvToRgbPixel_C(int y, int u, int v, uint8_t* rgb);
Yuv444ToBgrRow Yuv444ToBgr_C, Yuv444ToBgr_SSSE3, Yuv444ToBgr_AVX2;
PackedYuvRow Yuyv422ToBgr_C, Yuyv422ToBgr_SSSE3, Yuyv422ToBgr_AVX2;
PackedYuvRow Uyvy422ToBgr_C, Uyvy422ToBgr_SSSE3, Uyvy422ToBgr_AVX2;
PackedYuv16Row Yuyv16ToBgr_C, Yuyv16ToBgr_SSSE3, Yuyv16ToBgr_AVX2;
PackedYuv16Row Uyvy16ToBgr_C, Uyvy16ToBgr_SSSE3, Uyvy16ToBgr_AVX2;
PlanarYuvRow Yuv422PToBgr_C, Yuv422PToBgr_SSSE3, Yuv422PToBgr_AVX2;
RShiftConvert16u8uRow RShiftConvert16u8u_C, RShiftConvert16u8u_SSE2, RShiftConvert16u8u_AVX2;
Packed12To8uRow Packed12To8u_C, Packed12To8u_SSE2;
Unpack101010Row Unpack101010_C, Unpack101010_SSE2, Unpack101010_SSSE3;

// The rows of a vertical pass from element i on, for the row that finishes what a SIMD row
// left: RowsFrom<T>(rows, taps, i).at.
template <class T>
struct RowsFrom {
    const T* at[4];
    RowsFrom(const T* const* rows, int taps, int i) {
        for (int t = 0; t < taps; ++t) at[t] = rows[t] + i;
    }
};

}  // namespace row

// The row of each kind the selected path runs.
struct RowFunctions {
    row::SwapChannels3Row* swapChannels3;
    row::SwapChannels4Row* swapChannels4;
    row::RShift16Row* rshift16;
    row::Convert16u8uRow* convert16u8u;
    row::PlanesToPacked3Row* planesToPacked3;
    row::PackedYuvRow* yuv444ToRgb;
    row::PackedYuvRow* yuyv422ToRgb;
    row::PlanarYuvRow* yuv422PToRgb;
    row::ResizeHorizRow* resizeHoriz;
    row::ResizeVertRow* resizeVert;
    row::ResizeNearestRow* resizeNearest;
    row::ResizeVertBytesRow* resizeVertBytes;
    row::ResizeHorizWordsRow* resizeHorizWords;
    row::ResizeHalveRow* resizeHalve;
    row::ResizeNearestHalveRow* resizeNearestHalve;
    row::Yuv444ToBgrRow* yuv444ToBgr;
    row::PackedYuvRow* yuyv422ToBgr;
    row::PackedYuvRow* uyvy422ToBgr;
    row::PackedYuv16Row* yuyv16ToBgr;
    row::PackedYuv16Row* uyvy16ToBgr;
    row::PlanarYuvRow* yuv422PToBgr;
    row::RShiftConvert16u8uRow* rshiftConvert16u8u;
    row::Packed12To8uRow* packed12To8u;
    row::Unpack101010Row* unpack101010;
};

// The table of the selected code path; runs the automatic start-up on first use.
const RowFunctions& Rows();

}  // namespace kit

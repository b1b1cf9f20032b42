// AVX2 YUV rows, to R, G, B and straight to B, G, R, and the fused shift and saturation.
// Packed data is first arranged so that each 128-bit lane holds whole pixels.
#include <immintrin.h>

#include "kit/kit_internal.h"
#include "kit/row_masks.h"

// Everything below is compiled for AVX2 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("avx2")

#include "kit/row_yuv_avx2.h"
#include "kit/yuv_rows.h"

namespace kit {
namespace row {
namespace {

// 48 packed bytes straight into 16-bit words of eight pixels, for any channel order: half h
// (pixels 8h..8h+7) of source channel c from register h + r, in the low byte of each word or,
// with `high`, in the high byte (the sample times 256).
struct TWordMasks {
    Mask16 m[2][3][2][2];  // [h][c][r][high]
};

constexpr TWordMasks MakeWordMasks() {
    TWordMasks t{};
    for (int h = 0; h < 2; ++h)
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r)
                for (int high = 0; high < 2; ++high) {
                    Mask16& m = t.m[h][c][r][high];
                    for (int i = 0; i < 16; ++i) m.b[i] = 0x80;
                    for (int i = 0; i < 8; ++i) {
                        const int j = 3 * (8 * h + i) + c;
                        if (j / 16 == h + r) m.b[2 * i + high] = static_cast<uint8_t>(j % 16);
                    }
                }
    return t;
}

constexpr TWordMasks kWordMasks = MakeWordMasks();

// Sixteen pixels per lane of Y, U, V words (two halves) into 96 bytes of R, G, B or, with
// kBgr, B, G, R.
template <bool kBgr>
inline void StoreYuv(uint8_t* dst, const __m256i y[2], const __m256i u[2], const __m256i v[2]) {
    __m256i r[2], g[2], b[2];
    for (int h = 0; h < 2; ++h) Yuv16(y[h], u[h], v[h], &r[h], &g[h], &b[h]);
    const __m256i r8 = _mm256_packus_epi16(r[0], r[1]), b8 = _mm256_packus_epi16(b[0], b[1]);
    StorePacked3(dst, kBgr ? b8 : r8, _mm256_packus_epi16(g[0], g[1]), kBgr ? r8 : b8);
}

// Packed 4:4:4 with Y, U, V from source channels order[0..2].
template <bool kBgr>
void Packed444Row(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {
    // Masks for Y (low bytes), U and V (high bytes) from the channels the order names.
    __m256i mask[2][3][2];
    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < 2; ++r) mask[h][k][r] = M(kWordMasks.m[h][order[k]][r][k > 0]);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i in0 = Load(src + 3 * x), in1 = Load(src + 3 * x + 32),
                      in2 = Load(src + 3 * x + 64);
        // Lane 0 gets bytes 0-47 (pixels 0-15), lane 1 bytes 48-95 (pixels 16-31).
        const __m256i in[3] = {_mm256_permute2x128_si256(in0, in1, 0x30),
                               _mm256_permute2x128_si256(in0, in2, 0x21),
                               _mm256_permute2x128_si256(in1, in2, 0x30)};
        // Words of pixels 0-7 and 16-23 in half 0, 8-15 and 24-31 in half 1: packing the
        // halves together then gives pixels 0-15 and 16-31 per lane, as StorePacked3 wants.
        __m256i plane[3][2];
        for (int k = 0; k < 3; ++k)
            for (int h = 0; h < 2; ++h)
                plane[k][h] = _mm256_or_si256(_mm256_shuffle_epi8(in[h], mask[h][k][0]),
                                              _mm256_shuffle_epi8(in[h + 1], mask[h][k][1]));
        StoreYuv<kBgr>(dst + 3 * x, plane[0], plane[1], plane[2]);
    }
    Packed444Tail<kBgr>(src + 3 * x, dst + 3 * x, width - x, order);
}

// 32 bytes of 8-bit samples from sample i on: read as they are or, kWide, from 16-bit
// samples shifted right by `count` and saturated at 255.
template <bool kWide>
inline __m256i Samples32(const void* src, int i, __m128i count) {
    if (!kWide) return Load(static_cast<const uint8_t*>(src) + i);
    const uint16_t* w = static_cast<const uint16_t*>(src) + i;
    const __m256i max = _mm256_set1_epi16(255);
    return PackBytes(_mm256_min_epu16(_mm256_srl_epi16(Load(w), count), max),
                     _mm256_min_epu16(_mm256_srl_epi16(Load(w + 16), count), max));
}

// Y0 U Y1 V, or with kUyvy U Y0 V Y1 (B, G, R only), of bytes or, kWide, 16-bit samples.
// Pixels 0-7 and 16-23 in one register, 8-15 and 24-31 in the other: the in-lane pack of
// the results then gives pixels 0-15 and 16-31 per lane, as StorePacked3 wants.
template <bool kBgr, bool kUyvy, bool kWide = false>
void Packed422Row(const void* src, uint8_t* dst, int width, uint32_t shift = 0) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i maskU = M(kUyvy ? kUyvyU : kChromaU), maskV = M(kUyvy ? kUyvyV : kChromaV);
    const __m128i count = ShiftCount(shift);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i a = Samples32<kWide>(src, 2 * x, count),
                      b = Samples32<kWide>(src, 2 * x + 32, count);
        const __m256i in[2] = {_mm256_permute2x128_si256(a, b, 0x20),
                               _mm256_permute2x128_si256(a, b, 0x31)};
        __m256i y[2], u[2], v[2];
        for (int h = 0; h < 2; ++h) {
            y[h] = kUyvy ? _mm256_srli_epi16(in[h], 8) : _mm256_and_si256(in[h], lowBytes);
            u[h] = _mm256_shuffle_epi8(in[h], maskU);
            v[h] = _mm256_shuffle_epi8(in[h], maskV);
        }
        StoreYuv<kBgr>(dst + 3 * x, y, u, v);
    }
    // Back up one pair so that an odd last pixel sees the pair before it, as in the C row.
    if (x > 0) x -= 2;
    Packed422Tail<kBgr, kUyvy, kWide>(src, 2 * x, dst + 3 * x, width - x, shift);
}

template <bool kBgr>
void Planar422Row(const uint8_t* yp, const uint8_t* up, const uint8_t* vp, uint8_t* dst,
                  int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m128i u8 = Load128(up + x / 2), v8 = Load128(vp + x / 2);
        __m256i y[2];
        Widen(Load(yp + x), y);
        const __m256i u[2] = {WidenHigh(_mm_unpacklo_epi8(u8, u8)),
                              WidenHigh(_mm_unpackhi_epi8(u8, u8))};
        const __m256i v[2] = {WidenHigh(_mm_unpacklo_epi8(v8, v8)),
                              WidenHigh(_mm_unpackhi_epi8(v8, v8))};
        Yuv32<kBgr>(y, u, v, dst + 3 * x);
    }
    if (x > 0) x -= 2;  // an odd last pixel sees the pair before it, as in the C row
    Planar422Tail<kBgr>(yp + x, up + x / 2, vp + x / 2, dst + 3 * x, width - x);
}

}  // namespace

RZ_KIT_YUV_ROWS(AVX2)

void RShiftConvert16u8u_AVX2(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {
    const __m128i count = ShiftCount(shift);
    const __m256i max = _mm256_set1_epi16(255);
    int x = 0;
    if (shift == 0) {
        for (; x + 32 <= width; x += 32) {
            const __m256i a = _mm256_min_epu16(Load(src + x), max);
            const __m256i b = _mm256_min_epu16(Load(src + x + 16), max);
            Store(dst + x, PackBytes(a, b));
        }
    } else {
        // Shifted words are below 32768, so the signed saturation of packus is the clamp.
        for (; x + 32 <= width; x += 32)
            Store(dst + x, PackBytes(_mm256_srl_epi16(Load(src + x), count),
                                     _mm256_srl_epi16(Load(src + x + 16), count)));
    }
    RShiftConvert16u8u_C(src + x, dst + x, width - x, shift);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

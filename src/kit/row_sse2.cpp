// SSE2 row functions. Each handles whole blocks and leaves the rest of the row to the C
// function, so a row of any width gives the reference bytes.
#include <emmintrin.h>

#include "kit/kit_internal.h"

// Everything below is compiled for SSE2 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("sse2")

#include "kit/simd_sse2.h"

namespace kit {
namespace row {
namespace {

// Eight vertical results as int16, before the final saturation to bytes.
inline __m128i Vert8(const int16_t* const* rows, __m128i w01, __m128i w23, int taps, int i) {
    const __m128i round = _mm_set1_epi32(1 << (kVertShift - 1));
    __m128i a = Load(rows[0] + i), b = Load(rows[1] + i);
    __m128i lo = _mm_add_epi32(round, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w01));
    __m128i hi = _mm_add_epi32(round, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w01));
    if (taps == 4) {
        a = Load(rows[2] + i);
        b = Load(rows[3] + i);
        lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w23));
        hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w23));
    }
    return _mm_packs_epi32(_mm_srai_epi32(lo, kVertShift), _mm_srai_epi32(hi, kVertShift));
}

}  // namespace

// Byte k of a pixel comes from byte order[k]: a per-channel shift within each 32-bit pixel.
void SwapChannels4_SSE2(uint8_t* row, int width, const int order[4]) {
    __m128i mask[4], count[4];
    bool left[4];
    for (int k = 0; k < 4; ++k) {
        mask[k] = _mm_set1_epi32(static_cast<int>(0xFFu << (8 * k)));
        left[k] = order[k] < k;
        count[k] = _mm_cvtsi32_si128(8 * (left[k] ? k - order[k] : order[k] - k));
    }
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i p = Load(row + 4 * x);
        __m128i out = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k) {
            const __m128i moved = left[k] ? _mm_sll_epi32(p, count[k]) : _mm_srl_epi32(p, count[k]);
            out = _mm_or_si128(out, _mm_and_si128(moved, mask[k]));
        }
        Store(row + 4 * x, out);
    }
    SwapChannels4_C(row + 4 * x, width - x, order);
}

void RShift16_SSE2(const uint16_t* src, uint16_t* dst, int width, uint32_t shift) {
    const __m128i count = ShiftCount(shift);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i a = Load(src + x), b = Load(src + x + 8);
        Store(dst + x, _mm_srl_epi16(a, count));
        Store(dst + x + 8, _mm_srl_epi16(b, count));
    }
    RShift16_C(src + x, dst + x, width - x, shift);
}

void Convert16u8u_SSE2(const uint16_t* src, uint8_t* dst, int width) {
    const __m128i max = _mm_set1_epi16(255);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i a = Load(src + x), b = Load(src + x + 8);
        // a - (a - 255, saturated at 0) = min(a, 255) for unsigned words.
        const __m128i ca = _mm_subs_epu16(a, _mm_subs_epu16(a, max));
        const __m128i cb = _mm_subs_epu16(b, _mm_subs_epu16(b, max));
        Store(dst + x, _mm_packus_epi16(ca, cb));
    }
    Convert16u8u_C(src + x, dst + x, width - x);
}

void ResizeVert_SSE2(const int16_t* const* rows, const int16_t* weights, int taps, uint8_t* dst,
                     int count) {
    const __m128i w01 = Pair(weights[0], weights[1]);
    const __m128i w23 = taps == 4 ? Pair(weights[2], weights[3]) : _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = Vert8(rows, w01, w23, taps, i);
        const __m128i b = Vert8(rows, w01, w23, taps, i + 8);
        Store(dst + i, _mm_packus_epi16(a, b));
    }
    ResizeVert_C(RowsFrom<int16_t>(rows, taps, i).at, weights, taps, dst + i, count - i);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

// SSE2 resize rows of the vertical-first order: whole blocks here, the rest of a row through
// the C row.
#include <emmintrin.h>

#include <cstddef>

#include "kit/kit_internal.h"

// Everything below is compiled for SSE2 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("sse2")

#include "kit/simd_sse2.h"

namespace kit {
namespace row {
namespace {

// Rows a and b of 16 bytes, weighed by w into four registers of four sums each.
inline void AddPair(__m128i a, __m128i b, __m128i w, __m128i sum[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
    sum[0] = _mm_add_epi32(sum[0], _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
    sum[1] = _mm_add_epi32(sum[1], _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
    sum[2] = _mm_add_epi32(sum[2], _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
    sum[3] = _mm_add_epi32(sum[3], _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
}

}  // namespace

void ResizeVertBytes_SSE2(const uint8_t* const* rows, const int16_t* weights, int taps,
                          int16_t* out, int count) {
    const __m128i w01 = Pair(weights[0], weights[1]);
    const __m128i w23 = taps == 4 ? Pair(weights[2], weights[3]) : _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kHorizShift - 1));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i sum[4] = {round, round, round, round};
        AddPair(Load(rows[0] + i), Load(rows[1] + i), w01, sum);
        if (taps == 4) AddPair(Load(rows[2] + i), Load(rows[3] + i), w23, sum);
        for (__m128i& s : sum) s = _mm_srai_epi32(s, kHorizShift);
        Store(out + i, _mm_packs_epi32(sum[0], sum[1]));
        Store(out + i + 8, _mm_packs_epi32(sum[2], sum[3]));
    }
    ResizeVertBytes_C(RowsFrom<uint8_t>(rows, taps, i).at, weights, taps, out + i, count - i);
}

void ResizeHalve_SSE2(const uint8_t* row0, const uint8_t* row1, int channels, int count,
                      uint8_t* dst) {
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    const __m128i low = _mm_set1_epi16(0x00FF);
    int x = 0;
    if (channels == 1) {
        // Even and odd bytes as words, summed over both rows.
        auto sums = [&](int i) {
            const __m128i a = Load(row0 + i), b = Load(row1 + i);
            return _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, low), _mm_srli_epi16(a, 8)),
                                 _mm_add_epi16(_mm_and_si128(b, low), _mm_srli_epi16(b, 8)));
        };
        for (; x + 16 <= count; x += 16) {
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(sums(2 * x), two), 2);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(sums(2 * x + 16), two), 2);
            Store(dst + x, _mm_packus_epi16(lo, hi));
        }
    } else if (channels == 4) {
        // Four source pixels per load: words of pixel pairs, the pair's halves added.
        auto two4 = [&](int i) {
            const __m128i a = Load(row0 + i), b = Load(row1 + i);
            const __m128i lo =
                _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
            const __m128i hi =
                _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
            const __m128i s = _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)),
                                                 _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
            return _mm_srli_epi16(_mm_add_epi16(s, two), 2);
        };
        for (; x + 4 <= count; x += 4)
            Store(dst + 4 * x, _mm_packus_epi16(two4(8 * x), two4(8 * x + 16)));
    }
    ResizeHalve_C(row0 + 2 * channels * x, row1 + 2 * channels * x, channels, count - x,
                  dst + channels * x);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

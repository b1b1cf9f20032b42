// AVX2 resize rows of the vertical-first order: 32 bytes per vertical step, and gathered
// horizontal taps for one channel (three and four channels use the SSSE3 row).
#include <immintrin.h>

#include <cstddef>

#include "kit/kit_internal.h"

// Everything below is compiled for AVX2 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("avx2")

namespace kit {
namespace row {
namespace {

inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

inline __m256i Pair(int16_t a, int16_t b) {
    return _mm256_set1_epi32(static_cast<int>(static_cast<uint16_t>(a) |
                                              (static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16)));
}

// Rows a and b of 32 bytes weighed by w; sums in lane order (see ResizeVertBytes_AVX2).
inline void AddPair(__m256i a, __m256i b, __m256i w, __m256i sum[4]) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
    sum[0] = _mm256_add_epi32(sum[0], _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
    sum[1] = _mm256_add_epi32(sum[1], _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
    sum[2] = _mm256_add_epi32(sum[2], _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
    sum[3] = _mm256_add_epi32(sum[3], _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
}

// Eight sums of 16 pixels' worth (two registers in pixel order) into 16 bytes.
inline __m128i ToBytes(__m256i a, __m256i b) {
    const __m256i round = _mm256_set1_epi32(1 << (kVertShift - 1));
    a = _mm256_srai_epi32(_mm256_add_epi32(a, round), kVertShift);
    b = _mm256_srai_epi32(_mm256_add_epi32(b, round), kVertShift);
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// One channel, two taps: each pixel's pair of words is one gathered 32-bit element.
int HorizWords1x2(const int16_t* src, const int32_t* start, const int16_t* w, int count, uint8_t* dst) {
    const int* base = reinterpret_cast<const int*>(src);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        __m256i r[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i idx = Load(start + x + 8 * h);
            r[h] = _mm256_madd_epi16(_mm256_i32gather_epi32(base, idx, 2), Load(w + 2 * (x + 8 * h)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), ToBytes(r[0], r[1]));
    }
    return x;
}

// One channel, four taps: each pixel's window is one gathered 64-bit element.
int HorizWords1x4(const int16_t* src, const int32_t* start, const int16_t* w, int count, uint8_t* dst) {
    const auto* base = reinterpret_cast<const long long*>(src);
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        __m256i r[2];
        for (int h = 0; h < 2; ++h) {
            __m256i q[2];
            for (int k = 0; k < 2; ++k) {
                const int i = x + 8 * h + 4 * k;
                const __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + i));
                q[k] = _mm256_madd_epi16(_mm256_i32gather_epi64(base, idx, 2), Load(w + 4 * i));
            }
            // hadd leaves pixels 0 1 4 5 | 2 3 6 7.
            r[h] = _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(q[0], q[1]), order);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), ToBytes(r[0], r[1]));
    }
    return x;
}

}  // namespace

// Unpacking within lanes leaves, per 32 elements, sums of 0-3 16-19 | 4-7 20-23 | 8-11 24-27
// | 12-15 28-31; the two packed halves are put back in element order.
void ResizeVertBytes_AVX2(const uint8_t* const* rows, const int16_t* weights, int taps,
                          int16_t* out, int count) {
    const __m256i w01 = Pair(weights[0], weights[1]);
    const __m256i w23 = taps == 4 ? Pair(weights[2], weights[3]) : _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (kHorizShift - 1));
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i sum[4] = {round, round, round, round};
        AddPair(Load(rows[0] + i), Load(rows[1] + i), w01, sum);
        if (taps == 4) AddPair(Load(rows[2] + i), Load(rows[3] + i), w23, sum);
        for (__m256i& s : sum) s = _mm256_srai_epi32(s, kHorizShift);
        const __m256i a = _mm256_packs_epi32(sum[0], sum[1]);  // 0-7 | 16-23
        const __m256i b = _mm256_packs_epi32(sum[2], sum[3]);  // 8-15 | 24-31
        Store(out + i, _mm256_permute2x128_si256(a, b, 0x20));
        Store(out + i + 16, _mm256_permute2x128_si256(a, b, 0x31));
    }
    const uint8_t* rest[4];
    for (int t = 0; t < taps; ++t) rest[t] = rows[t] + i;
    ResizeVertBytes_SSE2(rest, weights, taps, out + i, count - i);
}

void ResizeHorizWords_AVX2(const int16_t* src, const int32_t* start, const int16_t* weights,
                           int taps, int channels, int count, int lastOffset, uint8_t* dst) {
    if (channels != 1) {
        ResizeHorizWords_SSSE3(src, start, weights, taps, channels, count, lastOffset, dst);
        return;
    }
    const int done = taps == 2 ? HorizWords1x2(src, start, weights, count, dst)
                               : HorizWords1x4(src, start, weights, count, dst);
    ResizeHorizWords_SSSE3(src, start + done, weights + static_cast<ptrdiff_t>(done) * taps, taps,
                           channels, count - done, lastOffset, dst + done);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

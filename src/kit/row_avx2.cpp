// AVX2 row functions. Byte shuffles work within 128-bit lanes, so packed data is first
// arranged so that each lane holds whole pixels.
#include <immintrin.h>

#include "kit/kit_internal.h"
#include "kit/row_masks.h"

// Everything below is compiled for AVX2 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("avx2")

#include "kit/row_yuv_avx2.h"

namespace kit {
namespace row {
namespace {

inline __m256i Vert16(const int16_t* const* rows, __m256i w01, __m256i w23, int taps, int i) {
    const __m256i round = _mm256_set1_epi32(1 << (kVertShift - 1));
    __m256i a = Load(rows[0] + i), b = Load(rows[1] + i);
    __m256i lo = _mm256_add_epi32(round, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w01));
    __m256i hi = _mm256_add_epi32(round, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w01));
    if (taps == 4) {
        a = Load(rows[2] + i);
        b = Load(rows[3] + i);
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w23));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w23));
    }
    return _mm256_packs_epi32(_mm256_srai_epi32(lo, kVertShift), _mm256_srai_epi32(hi, kVertShift));
}

// 32 pixels (96 bytes, six lanes) per step. Output lane k draws only on source bytes
// [16k - 2, 16k + 18), so it is the OR of two shuffles: one of the 16 bytes from 16k - 2,
// one of the 16 bytes from 16k + 2. For each byte, `start` is where its pixel begins in the
// first window and `phase` is its channel.
struct TReorder3Tables {
    alignas(32) int8_t start[96];
    alignas(32) int8_t phase[96];
};

constexpr TReorder3Tables MakeReorder3Tables() {
    TReorder3Tables t{};
    for (int p = 0; p < 96; ++p) {
        t.phase[p] = static_cast<int8_t>(p % 3);
        t.start[p] = static_cast<int8_t>(p % 16 + 2 - p % 3);
    }
    return t;
}

constexpr TReorder3Tables kReorder3 = MakeReorder3Tables();

}  // namespace

void SwapChannels3_AVX2(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {
    const __m256i orderBytes = _mm256_set1_epi32(order[0] | order[1] << 8 | order[2] << 16);
    const __m256i sixteen = _mm256_set1_epi8(16), four = _mm256_set1_epi8(4);
    const __m256i zeroBit = _mm256_set1_epi8(static_cast<char>(0x80));
    __m256i first[3], second[3];
    for (int j = 0; j < 3; ++j) {
        const __m256i phase =
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kReorder3.phase + 32 * j));
        const __m256i start =
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kReorder3.start + 32 * j));
        const __m256i index = _mm256_add_epi8(start, _mm256_shuffle_epi8(orderBytes, phase));
        const __m256i inFirst = _mm256_cmpgt_epi8(sixteen, index);
        first[j] = _mm256_or_si256(index, _mm256_andnot_si256(inFirst, zeroBit));
        second[j] = _mm256_or_si256(_mm256_sub_epi8(index, four), inFirst);
    }
    int x = 0;
    // Every load of a step comes before its stores and reads nothing before the step (the
    // first window of lane 0 is built from the step's own bytes, as the previous step's
    // bytes may already be rewritten), so this works in place. The last window reads 2
    // bytes past the step.
    for (; x + 33 <= width; x += 32) {
        const uint8_t* s = src + 3 * x;
        const __m256i a = Load(s);
        const __m256i w0 = _mm256_alignr_epi8(a, _mm256_permute2x128_si256(a, a, 0x08), 14);
        const __m256i v0 = Load(s + 2), w1 = Load(s + 30), v1 = Load(s + 34);
        const __m256i w2 = Load(s + 62), v2 = Load(s + 66);
        uint8_t* d = dst + 3 * x;
        Store(d, _mm256_or_si256(_mm256_shuffle_epi8(w0, first[0]),
                                 _mm256_shuffle_epi8(v0, second[0])));
        Store(d + 32, _mm256_or_si256(_mm256_shuffle_epi8(w1, first[1]),
                                      _mm256_shuffle_epi8(v1, second[1])));
        Store(d + 64, _mm256_or_si256(_mm256_shuffle_epi8(w2, first[2]),
                                      _mm256_shuffle_epi8(v2, second[2])));
    }
    SwapChannels3_SSSE3(src + 3 * x, dst + 3 * x, width - x, order);
}

void SwapChannels4_AVX2(uint8_t* row, int width, const int order[4]) {
    const __m256i mask = M(Reorder4Mask(order));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i a = Load(row + 4 * x), b = Load(row + 4 * x + 32);
        Store(row + 4 * x, _mm256_shuffle_epi8(a, mask));
        Store(row + 4 * x + 32, _mm256_shuffle_epi8(b, mask));
    }
    SwapChannels4_C(row + 4 * x, width - x, order);
}

void RShift16_AVX2(const uint16_t* src, uint16_t* dst, int width, uint32_t shift) {
    const __m128i count = ShiftCount(shift);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i a = Load(src + x), b = Load(src + x + 16);
        Store(dst + x, _mm256_srl_epi16(a, count));
        Store(dst + x + 16, _mm256_srl_epi16(b, count));
    }
    RShift16_C(src + x, dst + x, width - x, shift);
}

void Convert16u8u_AVX2(const uint16_t* src, uint8_t* dst, int width) {
    const __m256i max = _mm256_set1_epi16(255);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i a = _mm256_min_epu16(Load(src + x), max);
        const __m256i b = _mm256_min_epu16(Load(src + x + 16), max);
        Store(dst + x, PackBytes(a, b));
    }
    Convert16u8u_C(src + x, dst + x, width - x);
}

void PlanesToPacked3_AVX2(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* dst,
                          int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32)
        StorePacked3(dst + 3 * x, Load(p0 + x), Load(p1 + x), Load(p2 + x));
    PlanesToPacked3_C(p0 + x, p1 + x, p2 + x, dst + 3 * x, width - x);
}

void ResizeVert_AVX2(const int16_t* const* rows, const int16_t* weights, int taps, uint8_t* dst,
                     int count) {
    const __m256i w01 = Pair(weights[0], weights[1]);
    const __m256i w23 = taps == 4 ? Pair(weights[2], weights[3]) : _mm256_setzero_si256();
    int i = 0;
    for (; i + 32 <= count; i += 32)
        Store(dst + i,
              PackBytes(Vert16(rows, w01, w23, taps, i), Vert16(rows, w01, w23, taps, i + 16)));
    ResizeVert_C(RowsFrom<int16_t>(rows, taps, i).at, weights, taps, dst + i, count - i);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

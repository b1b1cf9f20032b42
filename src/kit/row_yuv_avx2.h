// AVX2 helpers of the YUV rows, shared by the row files. Include inside an AVX2 target
// region.
#pragma once

#include <immintrin.h>

#include "kit/kit_internal.h"
#include "kit/row_masks.h"
#include "kit/simd_avx2.h"

namespace kit {
namespace row {
namespace {

inline __m256i M(const Mask16& m) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(m.b)));
}

// Two registers of 16 words each into 32 bytes in order (packus interleaves the lanes).
inline __m256i PackBytes(__m256i a, __m256i b) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
}

// Three planes of 32 bytes into 96 packed bytes: each lane packs 16 pixels, then the lanes
// are put back in memory order.
inline void StorePacked3(uint8_t* dst, __m256i a, __m256i b, __m256i c) {
    __m256i out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, M(kInterleave3.m[r][0])),
                                                 _mm256_shuffle_epi8(b, M(kInterleave3.m[r][1]))),
                                 _mm256_shuffle_epi8(c, M(kInterleave3.m[r][2])));
    Store(dst, _mm256_permute2x128_si256(out[0], out[1], 0x20));
    Store(dst + 32, _mm256_permute2x128_si256(out[2], out[0], 0x30));
    Store(dst + 64, _mm256_permute2x128_si256(out[1], out[2], 0x31));
}

// Sixteen pixels: Y as words, U and V as words holding the sample times 256, into 16-bit
// R, G, B (not yet saturated to bytes).
inline void Yuv16(__m256i y, __m256i u, __m256i v, __m256i* r, __m256i* g, __m256i* b) {
    const __m256i centre = _mm256_set1_epi16(static_cast<short>(0x8000));
    u = _mm256_xor_si256(u, centre);  // (U - 128) * 256
    v = _mm256_xor_si256(v, centre);
    const __m256i y6 = _mm256_add_epi16(_mm256_slli_epi16(y, 6), _mm256_set1_epi16(32));
    *r = _mm256_srai_epi16(_mm256_add_epi16(y6, _mm256_mulhrs_epi16(v, _mm256_set1_epi16(kYuvRv))),
                           6);
    *g = _mm256_srai_epi16(
        _mm256_sub_epi16(_mm256_sub_epi16(y6, _mm256_mulhrs_epi16(u, _mm256_set1_epi16(kYuvGu))),
                         _mm256_mulhrs_epi16(v, _mm256_set1_epi16(kYuvGv))),
        6);
    *b = _mm256_srai_epi16(_mm256_adds_epi16(y6, _mm256_mulhrs_epi16(u, _mm256_set1_epi16(kYuvBu))),
                           6);
}

// Thirty-two pixels, as two registers of 16-bit samples each, into 96 bytes of R, G, B (or
// B, G, R).
template <bool kBgr = false>
inline void Yuv32(const __m256i y[2], const __m256i u[2], const __m256i v[2], uint8_t* dst) {
    __m256i r[2], g[2], b[2];
    for (int h = 0; h < 2; ++h) Yuv16(y[h], u[h], v[h], &r[h], &g[h], &b[h]);
    const __m256i r8 = PackBytes(r[0], r[1]), b8 = PackBytes(b[0], b[1]);
    StorePacked3(dst, kBgr ? b8 : r8, PackBytes(g[0], g[1]), kBgr ? r8 : b8);
}

inline void Widen(__m256i bytes, __m256i out[2]) {
    out[0] = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes));
    out[1] = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1));
}

// Sixteen bytes into words holding them times 256.
inline __m256i WidenHigh(__m128i bytes) {
    return _mm256_slli_epi16(_mm256_cvtepu8_epi16(bytes), 8);
}

}  // namespace
}  // namespace row
}  // namespace kit

// SSSE3 helpers of the YUV rows, shared by the row files. Include inside an SSSE3 target
// region, after row_masks.h.
#pragma once

#include <tmmintrin.h>

#include "kit/kit_internal.h"
#include "kit/row_masks.h"
#include "kit/simd_sse2.h"

namespace kit {
namespace row {
namespace {

inline __m128i M(const Mask16& m) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m.b)); }

// Three planes of 16 bytes into 48 packed bytes.
inline void StorePacked3(uint8_t* dst, __m128i a, __m128i b, __m128i c) {
    for (int r = 0; r < 3; ++r) {
        const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, M(kInterleave3.m[r][0])),
                                                    _mm_shuffle_epi8(b, M(kInterleave3.m[r][1]))),
                                       _mm_shuffle_epi8(c, M(kInterleave3.m[r][2])));
        Store(dst + 16 * r, v);
    }
}

// Eight pixels: Y as words, U and V as words holding the sample times 256, into 16-bit
// R, G, B (not yet saturated to bytes).
inline void Yuv8(__m128i y, __m128i u, __m128i v, __m128i* r, __m128i* g, __m128i* b) {
    const __m128i centre = _mm_set1_epi16(static_cast<short>(0x8000));
    u = _mm_xor_si128(u, centre);  // (U - 128) * 256
    v = _mm_xor_si128(v, centre);
    const __m128i y6 = _mm_add_epi16(_mm_slli_epi16(y, 6), _mm_set1_epi16(32));
    *r = _mm_srai_epi16(_mm_add_epi16(y6, _mm_mulhrs_epi16(v, _mm_set1_epi16(kYuvRv))), 6);
    *g =
        _mm_srai_epi16(_mm_sub_epi16(_mm_sub_epi16(y6, _mm_mulhrs_epi16(u, _mm_set1_epi16(kYuvGu))),
                                     _mm_mulhrs_epi16(v, _mm_set1_epi16(kYuvGv))),
                       6);
    *b = _mm_srai_epi16(_mm_adds_epi16(y6, _mm_mulhrs_epi16(u, _mm_set1_epi16(kYuvBu))), 6);
}

// Sixteen pixels, as two halves of 16-bit samples, into 48 bytes of R, G, B (or B, G, R).
template <bool kBgr = false>
inline void Yuv16(const __m128i y[2], const __m128i u[2], const __m128i v[2], uint8_t* dst) {
    __m128i r[2], g[2], b[2];
    for (int h = 0; h < 2; ++h) Yuv8(y[h], u[h], v[h], &r[h], &g[h], &b[h]);
    const __m128i r8 = _mm_packus_epi16(r[0], r[1]), b8 = _mm_packus_epi16(b[0], b[1]);
    StorePacked3(dst, kBgr ? b8 : r8, _mm_packus_epi16(g[0], g[1]), kBgr ? r8 : b8);
}

inline void Widen(__m128i bytes, __m128i out[2]) {
    const __m128i zero = _mm_setzero_si128();
    out[0] = _mm_unpacklo_epi8(bytes, zero);
    out[1] = _mm_unpackhi_epi8(bytes, zero);
}

// Bytes into words holding them times 256.
inline void WidenHigh(__m128i bytes, __m128i out[2]) {
    const __m128i zero = _mm_setzero_si128();
    out[0] = _mm_unpacklo_epi8(zero, bytes);
    out[1] = _mm_unpackhi_epi8(zero, bytes);
}

}  // namespace
}  // namespace row
}  // namespace kit

// SSSE3 row functions: byte shuffles (pshufb) for channel reorders, packing and YUV.
#include <tmmintrin.h>

#include "kit/kit_internal.h"
#include "kit/row_masks.h"

// Everything below is compiled for SSSE3 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("ssse3")

namespace kit {
namespace row {
namespace {

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m128i Load8(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i M(const Mask16& m) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m.b)); }

inline __m128i Pair(int a, int b) {
    return _mm_set1_epi32(static_cast<int>(static_cast<uint16_t>(a) |
                                           (static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16)));
}

// Three planes of 16 bytes into 48 packed bytes.
inline void StorePacked3(uint8_t* dst, __m128i a, __m128i b, __m128i c) {
    for (int r = 0; r < 3; ++r) {
        const __m128i v = _mm_or_si128(
            _mm_or_si128(_mm_shuffle_epi8(a, M(kInterleave3.m[r][0])),
                         _mm_shuffle_epi8(b, M(kInterleave3.m[r][1]))),
            _mm_shuffle_epi8(c, M(kInterleave3.m[r][2])));
        Store(dst + 16 * r, v);
    }
}

// One channel of eight pixels: (y * 2^13 + c1 * p + c2 * q + round) >> 13 from word pairs.
inline __m128i YuvChannel(__m128i yp, __m128i yp_hi, __m128i pq, __m128i pq_hi, __m128i c1,
                          __m128i c2) {
    const __m128i round = _mm_set1_epi32(kYuvRound);
    __m128i lo = _mm_add_epi32(_mm_madd_epi16(yp, c1), round);
    __m128i hi = _mm_add_epi32(_mm_madd_epi16(yp_hi, c1), round);
    lo = _mm_add_epi32(lo, _mm_madd_epi16(pq, c2));
    hi = _mm_add_epi32(hi, _mm_madd_epi16(pq_hi, c2));
    return _mm_packs_epi32(_mm_srai_epi32(lo, kYuvShift), _mm_srai_epi32(hi, kYuvShift));
}

// Eight pixels of 16-bit Y, U, V (raw, 0..255) into 16-bit R, G, B (not yet saturated).
inline void Yuv8(__m128i y, __m128i u, __m128i v, __m128i* r, __m128i* g, __m128i* b) {
    const __m128i bias = _mm_set1_epi16(128);
    u = _mm_sub_epi16(u, bias);
    v = _mm_sub_epi16(v, bias);
    const __m128i zero = _mm_setzero_si128();
    const __m128i yu = _mm_unpacklo_epi16(y, u), yuHi = _mm_unpackhi_epi16(y, u);
    const __m128i yv = _mm_unpacklo_epi16(y, v), yvHi = _mm_unpackhi_epi16(y, v);
    const __m128i v0 = _mm_unpacklo_epi16(v, zero), v0Hi = _mm_unpackhi_epi16(v, zero);
    *r = YuvChannel(yv, yvHi, zero, zero, Pair(kYuvY, kYuvRv), zero);
    *g = YuvChannel(yu, yuHi, v0, v0Hi, Pair(kYuvY, kYuvGu), Pair(kYuvGv, 0));
    *b = YuvChannel(yu, yuHi, zero, zero, Pair(kYuvY, kYuvBu), zero);
}

// Sixteen pixels, as two halves of 16-bit samples, into 48 bytes of R, G, B.
inline void Yuv16(const __m128i y[2], const __m128i u[2], const __m128i v[2], uint8_t* dst) {
    __m128i r[2], g[2], b[2];
    for (int h = 0; h < 2; ++h) Yuv8(y[h], u[h], v[h], &r[h], &g[h], &b[h]);
    StorePacked3(dst, _mm_packus_epi16(r[0], r[1]), _mm_packus_epi16(g[0], g[1]),
                 _mm_packus_epi16(b[0], b[1]));
}

inline void Widen(__m128i bytes, __m128i out[2]) {
    const __m128i zero = _mm_setzero_si128();
    out[0] = _mm_unpacklo_epi8(bytes, zero);
    out[1] = _mm_unpackhi_epi8(bytes, zero);
}

}  // namespace

void SwapChannels3_SSSE3(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {
    const __m128i mask = M(Reorder3Mask(order));
    int x = 0;
    // Each 16-byte load covers four pixels and four bytes beyond, all inside the row.
    for (; x + 6 <= width; x += 4)
        Store(dst + 3 * x, _mm_shuffle_epi8(Load(src + 3 * x), mask));
    SwapChannels3_C(src + 3 * x, dst + 3 * x, width - x, order);
}

void SwapChannels4_SSSE3(uint8_t* row, int width, const int order[4]) {
    const __m128i mask = M(Reorder4Mask(order));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i a = Load(row + 4 * x), b = Load(row + 4 * x + 16);
        Store(row + 4 * x, _mm_shuffle_epi8(a, mask));
        Store(row + 4 * x + 16, _mm_shuffle_epi8(b, mask));
    }
    SwapChannels4_C(row + 4 * x, width - x, order);
}

void PlanesToPacked3_SSSE3(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* dst,
                           int width) {
    int x = 0;
    for (; x + 16 <= width; x += 16) StorePacked3(dst + 3 * x, Load(p0 + x), Load(p1 + x), Load(p2 + x));
    PlanesToPacked3_C(p0 + x, p1 + x, p2 + x, dst + 3 * x, width - x);
}

void Yuv444ToRgb_SSSE3(const uint8_t* src, uint8_t* dst, int width) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i in[3] = {Load(src + 3 * x), Load(src + 3 * x + 16), Load(src + 3 * x + 32)};
        __m128i plane[3];
        for (int k = 0; k < 3; ++k)
            plane[k] = _mm_or_si128(
                _mm_or_si128(_mm_shuffle_epi8(in[0], M(kDeinterleave3.m[0][k])),
                             _mm_shuffle_epi8(in[1], M(kDeinterleave3.m[1][k]))),
                _mm_shuffle_epi8(in[2], M(kDeinterleave3.m[2][k])));
        __m128i y[2], u[2], v[2];
        Widen(plane[0], y);
        Widen(plane[1], u);
        Widen(plane[2], v);
        Yuv16(y, u, v, dst + 3 * x);
    }
    Yuv444ToRgb_C(src + 3 * x, dst + 3 * x, width - x);
}

void Yuyv422ToRgb_SSSE3(const uint8_t* src, uint8_t* dst, int width) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i y[2], u[2], v[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i in = Load(src + 2 * x + 16 * h);
            y[h] = _mm_and_si128(in, lowBytes);
            u[h] = _mm_shuffle_epi8(in, M(kChromaU));
            v[h] = _mm_shuffle_epi8(in, M(kChromaV));
        }
        Yuv16(y, u, v, dst + 3 * x);
    }
    // Back up one pair so that an odd last pixel sees the pair before it, as in the C row.
    if (x > 0) x -= 2;
    Yuyv422ToRgb_C(src + 2 * x, dst + 3 * x, width - x);
}

void Yuv422PToRgb_SSSE3(const uint8_t* yp, const uint8_t* up, const uint8_t* vp, uint8_t* dst,
                        int width) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i u8 = Load8(up + x / 2), v8 = Load8(vp + x / 2);
        __m128i y[2], u[2], v[2];
        Widen(Load(yp + x), y);
        Widen(_mm_unpacklo_epi8(u8, u8), u);
        Widen(_mm_unpacklo_epi8(v8, v8), v);
        Yuv16(y, u, v, dst + 3 * x);
    }
    Yuv422PToRgb_C(yp + x, up + x / 2, vp + x / 2, dst + 3 * x, width - x);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

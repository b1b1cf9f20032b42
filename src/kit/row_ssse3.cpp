// SSSE3 row functions: byte shuffles (pshufb) for channel reorders, packing and YUV.
#include <tmmintrin.h>

#include <cstddef>
#include <cstring>

#include "kit/kit_internal.h"
#include "kit/row_masks.h"

// Everything below is compiled for SSSE3 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("ssse3")

#include "kit/row_yuv_ssse3.h"

namespace kit {
namespace row {
namespace {

inline __m128i Horiz(__m128i sum) {
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (kHorizShift - 1))), kHorizShift);
}

// Horizontal resize taps; each returns how many pixels it did, the rest go to the C row.
int Horiz1x2(const uint8_t* src, const int32_t* start, const int16_t* w, int count, int16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m128i r[2];
        for (int h = 0; h < 2; ++h) {
            uint16_t p[4];
            for (int i = 0; i < 4; ++i) std::memcpy(&p[i], src + start[x + 4 * h + i], 2);
            const __m128i v =
                _mm_setr_epi16(static_cast<short>(p[0]), static_cast<short>(p[1]),
                               static_cast<short>(p[2]), static_cast<short>(p[3]), 0, 0, 0, 0);
            r[h] = Horiz(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), Load(w + 2 * (x + 4 * h))));
        }
        Store(out + x, _mm_packs_epi32(r[0], r[1]));
    }
    return x;
}

int Horiz1x4(const uint8_t* src, const int32_t* start, const int16_t* w, int count, int16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        int p[4];
        for (int i = 0; i < 4; ++i) std::memcpy(&p[i], src + start[x + i], 4);
        const __m128i v = _mm_setr_epi32(p[0], p[1], p[2], p[3]);
        const __m128i a = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), Load(w + 4 * x));
        const __m128i b = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), Load(w + 4 * x + 8));
        const __m128i r = Horiz(_mm_hadd_epi32(a, b));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(r, r));
    }
    return x;
}

// Three or four channels: each pixel's window is one load; a shuffle pairs tap t and t + 1
// of every channel as words for pmaddwd. Three channels store four words, the fourth being
// overwritten by the next pixel (the ring rows have room behind them).
template <int C, int T>
int HorizN(const uint8_t* src, const int32_t* start, const int16_t* w, int count, int rowBytes,
           int16_t* out) {
    const char z = static_cast<char>(0x80);
    const __m128i maskA = C == 4 ? _mm_setr_epi8(0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z)
                                 : _mm_setr_epi8(0, z, 3, z, 1, z, 4, z, 2, z, 5, z, z, z, z, z);
    const __m128i maskB = C == 4
                              ? _mm_setr_epi8(8, z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z)
                              : _mm_setr_epi8(6, z, 9, z, 7, z, 10, z, 8, z, 11, z, z, z, z, z);
    const int loadBytes = T == 2 ? 8 : 16;
    auto pixel = [&](int i) {
        const uint8_t* p = src + start[i];
        if (T == 2)
            return Horiz(_mm_madd_epi16(
                _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), maskA),
                Pair32(w + 2 * i)));
        const __m128i v = Load(p);
        return Horiz(
            _mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi8(v, maskA), Pair32(w + 4 * i)),
                          _mm_madd_epi16(_mm_shuffle_epi8(v, maskB), Pair32(w + 4 * i + 2))));
    };
    int x = 0;
    for (; x + 2 <= count && start[x + 1] + loadBytes <= rowBytes; x += 2) {
        const __m128i both = _mm_packs_epi32(pixel(x), pixel(x + 1));
        if (C == 4) {
            Store(out + 4 * x, both);
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * x), both);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * x + 3), _mm_srli_si128(both, 8));
        }
    }
    return x;
}

}  // namespace

void ResizeHoriz_SSSE3(const uint8_t* src, const int32_t* start, const int16_t* weights, int taps,
                       int channels, int count, int lastOffset, int rowBytes, int16_t* out) {
    int done = 0;
    // Windows wider than the source region need the C row's clamped reads.
    if (count > 0 && start[count - 1] + (taps - 1) * channels <= lastOffset) {
        if (channels == 1)
            done = taps == 2 ? Horiz1x2(src, start, weights, count, out)
                             : Horiz1x4(src, start, weights, count, out);
        else if (channels == 3)
            done = taps == 2 ? HorizN<3, 2>(src, start, weights, count, rowBytes, out)
                             : HorizN<3, 4>(src, start, weights, count, rowBytes, out);
        else
            done = taps == 2 ? HorizN<4, 2>(src, start, weights, count, rowBytes, out)
                             : HorizN<4, 4>(src, start, weights, count, rowBytes, out);
    }
    ResizeHoriz_C(src, start + done, weights + static_cast<ptrdiff_t>(done) * taps, taps, channels,
                  count - done, lastOffset, rowBytes,
                  out + static_cast<ptrdiff_t>(done) * channels);
}

void SwapChannels3_SSSE3(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {
    const __m128i mask = M(Reorder3Mask(order));
    int x = 0;
    // Each 16-byte load covers four pixels and four bytes beyond, all inside the row. Only the
    // 12 bytes of the four pixels are stored, so in place no load overlaps an earlier store.
    for (; x + 6 <= width; x += 4) {
        const __m128i v = _mm_shuffle_epi8(Load(src + 3 * x), mask);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * x), v);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
        std::memcpy(dst + 3 * x + 8, &last, 4);
    }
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
    for (; x + 16 <= width; x += 16)
        StorePacked3(dst + 3 * x, Load(p0 + x), Load(p1 + x), Load(p2 + x));
    PlanesToPacked3_C(p0 + x, p1 + x, p2 + x, dst + 3 * x, width - x);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

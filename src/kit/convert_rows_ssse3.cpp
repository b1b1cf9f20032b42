// SSSE3 YUV rows, to R, G, B and straight to B, G, R from the same 16-bit results, and the
// 10:10:10 row, which packs its bytes with one shuffle.
#include <tmmintrin.h>

#include "kit/kit_internal.h"
#include "kit/row_masks.h"

// Everything below is compiled for SSSE3 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("ssse3")

#include "kit/row_yuv_ssse3.h"
#include "kit/yuv_rows.h"

namespace kit {
namespace row {
namespace {

// Eight pixels as B0..B7 G0..G7 and R0..R7 into 24 bytes B, G, R: bytes [0, 16) and [16, 24)
// of the output, each from either register.
struct TBgrMasks {
    Mask16 fromBg[2], fromR[2];
};

constexpr TBgrMasks MakeBgrMasks() {
    TBgrMasks t{};
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 16; ++i) {
            const int j = 16 * r + i, p = j / 3, c = j % 3;
            const bool used = j < 24;
            t.fromBg[r].b[i] = static_cast<uint8_t>(used && c < 2 ? 8 * c + p : 0x80);
            t.fromR[r].b[i] = static_cast<uint8_t>(used && c == 2 ? p : 0x80);
        }
    return t;
}

constexpr TBgrMasks kBgrMasks = MakeBgrMasks();

// The YUV rows, writing R, G, B or, with kBgr, B, G, R. Packed 4:4:4 takes Y, U, V from
// source channels order[0..2].
template <bool kBgr>
void Packed444Row(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {
    const int o0 = order[0], o1 = order[1], o2 = order[2];
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i in[3] = {Load(src + 3 * x), Load(src + 3 * x + 16), Load(src + 3 * x + 32)};
        __m128i plane[3];
        for (int k = 0; k < 3; ++k)
            plane[k] =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in[0], M(kDeinterleave3.m[0][k])),
                                          _mm_shuffle_epi8(in[1], M(kDeinterleave3.m[1][k]))),
                             _mm_shuffle_epi8(in[2], M(kDeinterleave3.m[2][k])));
        __m128i y[2], u[2], v[2];
        Widen(plane[o0], y);
        WidenHigh(plane[o1], u);
        WidenHigh(plane[o2], v);
        Yuv16<kBgr>(y, u, v, dst + 3 * x);
    }
    Packed444Tail<kBgr>(src + 3 * x, dst + 3 * x, width - x, order);
}

// Sixteen bytes of 8-bit samples from sample i on: read as they are or, kWide, from 16-bit
// samples shifted right by `count` and saturated at 255.
template <bool kWide>
inline __m128i Samples16(const void* src, int i, __m128i count) {
    if (!kWide) return Load(static_cast<const uint8_t*>(src) + i);
    const uint16_t* w = static_cast<const uint16_t*>(src) + i;
    const __m128i max = _mm_set1_epi16(255);
    const __m128i a = _mm_srl_epi16(Load(w), count), b = _mm_srl_epi16(Load(w + 8), count);
    // a - (a - 255, saturated at 0) = min(a, 255) for unsigned words.
    return _mm_packus_epi16(_mm_subs_epu16(a, _mm_subs_epu16(a, max)),
                            _mm_subs_epu16(b, _mm_subs_epu16(b, max)));
}

// Y0 U Y1 V, or with kUyvy U Y0 V Y1 (B, G, R only), of bytes or, kWide, 16-bit samples.
template <bool kBgr, bool kUyvy, bool kWide = false>
void Packed422Row(const void* src, uint8_t* dst, int width, uint32_t shift = 0) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i maskU = M(kUyvy ? kUyvyU : kChromaU), maskV = M(kUyvy ? kUyvyV : kChromaV);
    const __m128i count = ShiftCount(shift);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i y[2], u[2], v[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i in = Samples16<kWide>(src, 2 * x + 16 * h, count);
            y[h] = kUyvy ? _mm_srli_epi16(in, 8) : _mm_and_si128(in, lowBytes);
            u[h] = _mm_shuffle_epi8(in, maskU);
            v[h] = _mm_shuffle_epi8(in, maskV);
        }
        Yuv16<kBgr>(y, u, v, dst + 3 * x);
    }
    // Back up one pair so that an odd last pixel sees the pair before it, as in the C row.
    if (x > 0) x -= 2;
    Packed422Tail<kBgr, kUyvy, kWide>(src, 2 * x, dst + 3 * x, width - x, shift);
}

template <bool kBgr>
void Planar422Row(const uint8_t* yp, const uint8_t* up, const uint8_t* vp, uint8_t* dst,
                  int width) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i u8 = Load8(up + x / 2), v8 = Load8(vp + x / 2);
        __m128i y[2], u[2], v[2];
        Widen(Load(yp + x), y);
        WidenHigh(_mm_unpacklo_epi8(u8, u8), u);
        WidenHigh(_mm_unpacklo_epi8(v8, v8), v);
        Yuv16<kBgr>(y, u, v, dst + 3 * x);
    }
    if (x > 0) x -= 2;  // an odd last pixel sees the pair before it, as in the C row
    Planar422Tail<kBgr>(yp + x, up + x / 2, vp + x / 2, dst + 3 * x, width - x);
}

}  // namespace

RZ_KIT_YUV_ROWS(SSSE3)

void Unpack101010_SSSE3(const uint8_t* src, uint8_t* dst, int width, uint32_t shift) {
    const __m128i count = DwordShiftCount(shift);
    const __m128i m10 = _mm_set1_epi32(0x3FF);
    const __m128i bg0 = M(kBgrMasks.fromBg[0]), bg1 = M(kBgrMasks.fromBg[1]);
    const __m128i r0 = M(kBgrMasks.fromR[0]), r1 = M(kBgrMasks.fromR[1]);
    auto channel = [&](__m128i v, int at) {
        return _mm_srl_epi32(_mm_and_si128(_mm_srli_epi32(v, at), m10), count);
    };
    int x = 0;
    // Eight words a step; the saturating packs do the clamp at 255.
    for (; x + 8 <= width; x += 8) {
        const __m128i a = Load(src + 4 * x), b = Load(src + 4 * x + 16);
        const __m128i blue = _mm_packs_epi32(channel(a, 20), channel(b, 20));
        const __m128i green = _mm_packs_epi32(channel(a, 10), channel(b, 10));
        const __m128i red = _mm_packs_epi32(channel(a, 0), channel(b, 0));
        const __m128i bg = _mm_packus_epi16(blue, green);
        const __m128i rr = _mm_packus_epi16(red, red);
        uint8_t* d = dst + 3 * x;
        Store(d, _mm_or_si128(_mm_shuffle_epi8(bg, bg0), _mm_shuffle_epi8(rr, r0)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16),
                         _mm_or_si128(_mm_shuffle_epi8(bg, bg1), _mm_shuffle_epi8(rr, r1)));
    }
    Unpack101010_C(src + 4 * x, dst + 3 * x, width - x, shift);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

// SSE2 one-pass conversion rows: whole blocks here, the rest of a row through the C row.
#include <emmintrin.h>

#include <cstring>

#include "kit/kit_internal.h"

// Everything below is compiled for SSE2 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("sse2")

#include "kit/simd_sse2.h"

namespace kit {
namespace row {
namespace {

// Two pairs of each 64-bit lane (its low six bytes) as four 16-bit pixels, in stream order.
template <bool kLowFirst>
inline __m128i Packed12Words(__m128i groups) {
    // Pair k of a lane into 32-bit lane k: B0 bits 0-7, B1 bits 8-15, B2 bits 16-23.
    const __m128i pairs =
        _mm_or_si128(_mm_and_si128(groups, _mm_set1_epi64x(0xFFFFFF)),
                     _mm_and_si128(_mm_slli_epi64(groups, 8), _mm_set1_epi64x(0xFFFFFF00000000LL)));
    const __m128i odd = _mm_and_si128(_mm_slli_epi32(pairs, 4), _mm_set1_epi32(0x0FFF0000));
    __m128i even;
    if (kLowFirst) {
        even = _mm_and_si128(pairs, _mm_set1_epi32(0xFFF));
    } else {
        even = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(pairs, _mm_set1_epi32(0xFF)), 4),
                            _mm_and_si128(_mm_srli_epi32(pairs, 8), _mm_set1_epi32(0xF)));
    }
    return _mm_or_si128(even, odd);
}

// Two pairs, the six bytes at p, into the low six bytes of a lane: read as the eight from
// p, or, for the last two pairs of a step, as the eight ending with them, so that a step
// reads only its own bytes.
inline __m128i LoadGroup(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline __m128i LoadLastGroup(const uint8_t* p) { return _mm_srli_epi64(LoadGroup(p - 2), 16); }

// Whole pairs from an even pixel on; returns how many pixels it did.
template <bool kLowFirst>
int Packed12Pairs(const uint8_t* b, uint8_t* dst, int width, __m128i shift) {
    int x = 0;
    // Sixteen pixels from exactly their 24 bytes; the shift runs on 16-bit samples, which
    // stay below 4096, so packus saturates them to bytes.
    for (; x + 16 <= width; x += 16, b += 24) {
        const __m128i lo = _mm_unpacklo_epi64(LoadGroup(b), LoadGroup(b + 6));
        const __m128i hi = _mm_unpacklo_epi64(LoadGroup(b + 12), LoadLastGroup(b + 18));
        const __m128i px0 = _mm_srl_epi16(Packed12Words<kLowFirst>(lo), shift);
        const __m128i px1 = _mm_srl_epi16(Packed12Words<kLowFirst>(hi), shift);
        Store(dst + x, _mm_packus_epi16(px0, px1));
    }
    if (x + 8 <= width) {
        const __m128i g = _mm_unpacklo_epi64(LoadGroup(b), LoadLastGroup(b + 6));
        const __m128i px = _mm_srl_epi16(Packed12Words<kLowFirst>(g), shift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(px, px));
        x += 8;
    }
    return x;
}

}  // namespace

void RShiftConvert16u8u_SSE2(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {
    const __m128i count = ShiftCount(shift);
    const __m128i max = _mm_set1_epi16(255);
    int x = 0;
    if (shift == 0) {
        for (; x + 16 <= width; x += 16) {
            const __m128i a = Load(src + x), b = Load(src + x + 8);
            // a - (a - 255, saturated at 0) = min(a, 255) for unsigned words.
            Store(dst + x, _mm_packus_epi16(_mm_subs_epu16(a, _mm_subs_epu16(a, max)),
                                            _mm_subs_epu16(b, _mm_subs_epu16(b, max))));
        }
    } else {
        // Shifted words are below 32768, so the signed saturation of packus is the clamp.
        for (; x + 16 <= width; x += 16)
            Store(dst + x, _mm_packus_epi16(_mm_srl_epi16(Load(src + x), count),
                                            _mm_srl_epi16(Load(src + x + 8), count)));
    }
    RShiftConvert16u8u_C(src + x, dst + x, width - x, shift);
}

void Packed12To8u_SSE2(const uint8_t* stream, int64_t first, uint8_t* dst, int width,
                       uint32_t shift, bool highFirst) {
    int x = 0;
    // A row that starts with the odd member of a pair takes it alone first.
    if ((first & 1) && width > 0) {
        Packed12To8u_C(stream, first, dst, 1, shift, highFirst);
        x = 1;
    }
    const uint8_t* b = stream + ((first + x) >> 1) * 3;
    const __m128i count = ShiftCount(shift);
    x += highFirst ? Packed12Pairs<false>(b, dst + x, width - x, count)
                   : Packed12Pairs<true>(b, dst + x, width - x, count);
    Packed12To8u_C(stream, first + x, dst + x, width - x, shift, highFirst);
}

void Unpack101010_SSE2(const uint8_t* src, uint8_t* dst, int width, uint32_t shift) {
    // Four words at a time; the saturating packs do the clamp at 255.
    const __m128i count = DwordShiftCount(shift);
    const __m128i m10 = _mm_set1_epi32(0x3FF);
    int x = 0;
    for (; x + 4 <= width; x += 4, src += 16, dst += 12) {
        const __m128i v = Load(src);
        const __m128i b = _mm_srl_epi32(_mm_and_si128(_mm_srli_epi32(v, 20), m10), count);
        const __m128i g = _mm_srl_epi32(_mm_and_si128(_mm_srli_epi32(v, 10), m10), count);
        const __m128i r = _mm_srl_epi32(_mm_and_si128(v, m10), count);
        const __m128i bg = _mm_packus_epi16(_mm_packs_epi32(b, g), _mm_setzero_si128());
        const __m128i r0 = _mm_packus_epi16(_mm_packs_epi32(r, r), _mm_setzero_si128());
        // bg: B0..B3 G0..G3; r0: R0..R3. Lanes of B, G, R, 0 per pixel.
        const __m128i bgPairs = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 4));
        const __m128i rZero = _mm_unpacklo_epi8(r0, _mm_setzero_si128());
        const __m128i px = _mm_unpacklo_epi16(bgPairs, rZero);
        // Drop every fourth byte: two pixels of 3 bytes from each 64-bit half.
        const uint64_t q0 = static_cast<uint64_t>(_mm_cvtsi128_si64(px));
        const uint64_t q1 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(px, 8)));
        const uint64_t out0 = (q0 & 0xFFFFFF) | ((q0 >> 32) << 24);
        const uint64_t out1 = (q1 & 0xFFFFFF) | ((q1 >> 32) << 24);
        std::memcpy(dst, &out0, 6);
        std::memcpy(dst + 6, &out1, 6);
    }
    Unpack101010_C(src, dst, width - x, shift);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

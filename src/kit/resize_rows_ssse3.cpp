// SSSE3 resize rows: nearest through per-group byte shuffles, and the horizontal taps of the
// vertical-first order.
#include <tmmintrin.h>

#include <cstddef>
#include <cstring>

#include "kit/kit_internal.h"

// Everything below is compiled for SSSE3 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("ssse3")

#include "kit/simd_sse2.h"

namespace kit {
namespace row {
namespace {

// A mask byte with its top bit set yields zero, which is what lets the results of several loads be
// ORed together.
inline __m128i Shuffled(const uint8_t* s, const uint8_t* m, int k) {
    return _mm_shuffle_epi8(Load(s + 16 * k), Load(m + 16 * k));
}

// Four pixels of sums, each register one pixel's channels (or four pixels of one channel),
// rounded and shifted into bytes.
inline __m128i ToBytes(__m128i a, __m128i b, __m128i c, __m128i d) {
    // Half the divisor is added before the arithmetic shift, which rounds to nearest. The packs
    // then saturate, so overshoot from negative weights clamps: -3 becomes 0 and 300 becomes 255.
    const __m128i round = _mm_set1_epi32(1 << (kVertShift - 1));
    auto shift = [&](__m128i v) { return _mm_srai_epi32(_mm_add_epi32(v, round), kVertShift); };
    return _mm_packus_epi16(_mm_packs_epi32(shift(a), shift(b)),
                            _mm_packs_epi32(shift(c), shift(d)));
}

// One channel: 16 pixels per step; two taps from one 32-bit load per pixel, four from two.
template <int T>
int HorizWords1(const int16_t* src, const int32_t* start, const int16_t* w, int count,
                uint8_t* dst) {
    int x = 0;
    // Only whole blocks are done, and the caller finishes from the returned x: a count of 37 runs
    // blocks at 0 and 16, returns 32 and leaves 5 pixels.
    for (; x + 16 <= count; x += 16) {
        __m128i r[4];
        for (int q = 0; q < 4; ++q) {
            const int32_t* s = start + x + 4 * q;
            const int16_t* wq = w + T * (x + 4 * q);
            if (T == 2) {
                // Each 32-bit load is one pixel's two neighbouring words, so four pixels line up
                // with their eight consecutive weights and pmaddwd leaves one finished sum per
                // pixel.
                const __m128i v =
                    _mm_unpacklo_epi64(_mm_unpacklo_epi32(Load32(src + s[0]), Load32(src + s[1])),
                                       _mm_unpacklo_epi32(Load32(src + s[2]), Load32(src + s[3])));
                r[q] = _mm_madd_epi16(v, Load(wq));
            } else {
                auto two = [&](int i) {
                    return _mm_unpacklo_epi64(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + s[i])),
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + s[i + 1])));
                };
                // Each pmaddwd leaves two partial sums per pixel, taps 0-1 and taps 2-3; hadd
                // joins them and keeps pixels 0 to 3 in order. The second weight load is 8 words
                // on because two pixels use four weights each.
                r[q] = _mm_hadd_epi32(_mm_madd_epi16(two(0), Load(wq)),
                                      _mm_madd_epi16(two(2), Load(wq + 8)));
            }
        }
        Store(dst + x, ToBytes(r[0], r[1], r[2], r[3]));
    }
    return x;
}

// Three or four channels: a load of eight words holds taps t and t + 1 of a pixel; a shuffle
// pairs them per channel for pmaddwd. Four pixels per step.
template <int C, int T>
int HorizWordsN(const int16_t* src, const int32_t* start, const int16_t* w, int count,
                uint8_t* dst) {
    const char z = static_cast<char>(0x80);
    // Indices are bytes of words: with three channels, bytes 0-1 and 6-7 are channel 0 of two
    // taps, three words apart. The z entries make the fourth sum zero.
    const __m128i pairs = C == 4
                              ? _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15)
                              : _mm_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, z, z, z, z);
    const __m128i pack3 = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z);
    auto pixel = [&](int i) {
        const int16_t* s = src + start[i];
        const int16_t* wi = w + T * i;
        __m128i sum = _mm_madd_epi16(_mm_shuffle_epi8(Load(s), pairs), Pair32(wi));
        // Taps 2 and 3 start 2 * C words on. With three channels this load covers words 6 to 13
        // while the taps end at word 11, so two more words must be readable.
        if (T == 4)
            sum = _mm_add_epi32(
                sum, _mm_madd_epi16(_mm_shuffle_epi8(Load(s + 2 * C), pairs), Pair32(wi + 2)));
        return sum;
    };
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i v = ToBytes(pixel(x), pixel(x + 1), pixel(x + 2), pixel(x + 3));
        if (C == 4) {
            Store(dst + 4 * x, v);
        } else {
            const __m128i p = _mm_shuffle_epi8(v, pack3);
            // Twelve bytes go out as 8 and 4, so nothing past the four pixels is overwritten.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * x), p);
            const int last = _mm_cvtsi128_si32(_mm_srli_si128(p, 8));
            std::memcpy(dst + 3 * x + 8, &last, 4);
        }
    }
    return x;
}

}  // namespace

// Groups cover 16 output bytes, not whole pixels, so with three channels a group can end inside a
// pixel. Seven such pixels are 21 bytes: one group, then bytes 16 to 20 singly, where byte 16 is
// channel 1 of pixel 5 (16 / 3 and 16 % 3).
void ResizeNearest_SSSE3(const uint8_t* src, const int32_t* index, const ResizeNearestGroup* groups,
                         const uint8_t* masks, int channels, int count, uint8_t* dst) {
    const int bytes = count * channels;
    int g = 0;
    for (; 16 * (g + 1) <= bytes; ++g) {
        const uint8_t* s = src + groups[g].base;
        // The stride is 64 mask bytes for every group, room for four masks, even when fewer loads
        // are used.
        const uint8_t* m = masks + 64 * static_cast<ptrdiff_t>(g);
        __m128i v;
        switch (groups[g].loads) {
            case 1:
                v = Shuffled(s, m, 0);
                break;
            case 2:
                v = _mm_or_si128(Shuffled(s, m, 0), Shuffled(s, m, 1));
                break;
            case 3:
                v = _mm_or_si128(_mm_or_si128(Shuffled(s, m, 0), Shuffled(s, m, 1)),
                                 Shuffled(s, m, 2));
                break;
            case 4:
                v = _mm_or_si128(_mm_or_si128(Shuffled(s, m, 0), Shuffled(s, m, 1)),
                                 _mm_or_si128(Shuffled(s, m, 2), Shuffled(s, m, 3)));
                break;
            default:
                // Any other load count copies the group's bytes one by one through index, without
                // reading its masks.
                for (int j = 16 * g; j < 16 * g + 16; ++j)
                    dst[j] = src[index[j / channels] + j % channels];
                // This continues the for loop, skipping the Store below because v was never set; g
                // still advances.
                continue;
        }
        Store(dst + 16 * g, v);
    }
    for (int j = 16 * g; j < bytes; ++j) dst[j] = src[index[j / channels] + j % channels];
}

// Three channels: two outputs from 16 bytes, a shuffle pairing bytes 3 apart for pmaddubsw;
// one and four channels take the SSE2 row.
void ResizeHalve_SSSE3(const uint8_t* row0, const uint8_t* row1, int channels, int count,
                       uint8_t* dst) {
    if (channels != 3) {
        ResizeHalve_SSE2(row0, row1, channels, count, dst);
        return;
    }
    const char z = static_cast<char>(0x80);
    const __m128i pairs = _mm_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, z, z, z, z);
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, z, z, z, z);
    const __m128i ones = _mm_set1_epi8(1), two = _mm_set1_epi16(2);
    // Output i starts at source byte 6 * i, two pixels of three bytes, and 12 of the 16 loaded
    // bytes are used. A word holds at most 4 * 255 + 2 = 1022, so the additions cannot overflow.
    auto twoOut = [&](int i) {
        auto sums = [&](const uint8_t* r) {
            return _mm_maddubs_epi16(_mm_shuffle_epi8(Load(r + 6 * i), pairs), ones);
        };
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sums(row0), sums(row1)), two), 2);
    };
    // The bound counts bytes loaded, not bytes used: four outputs use only 24 source bytes, so a
    // count of 4 goes entirely to the C row, while a count of 5 (30 bytes) allows one step.
    int x = 0;
    // The second load ends 28 bytes after the step's first source byte.
    for (; 6 * x + 28 <= 6 * count; x += 4) {
        // Each half of the packed register holds six result bytes and two zeros; pack closes that
        // gap to give 12 adjoining bytes.
        const __m128i v = _mm_shuffle_epi8(_mm_packus_epi16(twoOut(x), twoOut(x + 2)), pack);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * x), v);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
        std::memcpy(dst + 3 * x + 8, &last, 4);
    }
    ResizeHalve_C(row0 + 6 * x, row1 + 6 * x, 3, count - x, dst + 3 * x);
}

void ResizeHorizWords_SSSE3(const int16_t* src, const int32_t* start, const int16_t* weights,
                            int taps, int channels, int count, int lastOffset,
                            const uint8_t* /*pairMasks*/, uint8_t* dst) {
    // Channels and taps become compile-time constants here, so the row templates choose their
    // shuffles and tap branches without testing them for each pixel.
    const int done = WithChannelsAndTaps(channels, taps, [&](auto c, auto t) {
        constexpr int kC = decltype(c)::value, kT = decltype(t)::value;
        if constexpr (kC == 1)
            return HorizWords1<kT>(src, start, weights, count, dst);
        else
            return HorizWordsN<kC, kT>(src, start, weights, count, dst);
    });
    // start, weights and dst move on by the pixels done, but src stays, because the start values
    // are offsets from the row's beginning. The masks are not used by the C row, hence nullptr.
    ResizeHorizWords_C(src, start + done, weights + static_cast<ptrdiff_t>(done) * taps, taps,
                       channels, count - done, lastOffset, nullptr,
                       dst + static_cast<ptrdiff_t>(done) * channels);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

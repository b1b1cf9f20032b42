// AVX2 resize rows of the vertical-first order: 32 bytes per vertical step, horizontal taps
// for one channel through vpermd and for three and four channels two pixels per register.
#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "kit/kit_internal.h"

// Everything below is compiled for AVX2 only; nothing here is inline outside this file.
#pragma GCC push_options
#pragma GCC target("avx2")

#include "kit/simd_avx2.h"

namespace kit {
namespace row {
namespace {

// The first 12 bytes of each lane as 24 bytes; nothing is written past them.
inline void Store12x2(uint8_t* d, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm256_castsi256_si128(v));  // 4 spare bytes, overwritten next
    const __m128i hi = _mm256_extracti128_si256(v, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 12), hi);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(hi, 8));
    std::memcpy(d + 20, &last, 4);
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

// One channel: eight pixels whose windows start within 16 words of the first take their pairs
// of words from two loads, one at the first start (even offsets) and one a word later (odd),
// through vpermd; others gather them.
struct TPairs {
    __m256i even, odd;  // source words from the group's first start, and one word later
    __m256i rel;        // each pixel's start minus the first
};

inline TPairs PairsAt(const int16_t* src, const int32_t* start) {
    const int b = start[0];
    return {Load(src + b), Load(src + b + 1), _mm256_sub_epi32(Load(start), _mm256_set1_epi32(b))};
}

// Words rel + 2k and rel + 2k + 1 of each pixel as one 32-bit element.
inline __m256i PairOf(const TPairs& p, int k) {
    const __m256i r = k ? _mm256_add_epi32(p.rel, _mm256_set1_epi32(2 * k)) : p.rel;
    const __m256i idx = _mm256_srli_epi32(r, 1);
    const __m256i oddMask = _mm256_slli_epi32(r, 31);
    return _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(p.even, idx)),
                         _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(p.odd, idx)),
                         _mm256_castsi256_ps(oddMask)));
}

// Sums of eight pixels, two taps, weights w[2x + t]: four pixels per lane through the pair
// masks where each four's starts lie within 6 words, else through vpermd or gathers.
inline __m256i Sums1x2(const int16_t* src, const int32_t* start, const int16_t* w,
                       const uint8_t* masks) {
    const __m256i weights = Load(w);
    if (start[3] - start[0] <= 6 && start[7] - start[4] <= 6) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + start[0]));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + start[4]));
        const __m256i pairs = _mm256_shuffle_epi8(
            _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), Load(masks));
        return _mm256_madd_epi16(pairs, weights);
    }
    if (start[7] - start[0] <= 15)
        return _mm256_madd_epi16(PairOf(PairsAt(src, start), 0), weights);
    return _mm256_madd_epi16(
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(src), Load(start), 2), weights);
}

// Four taps of pixels i and i + 1 from one lane's eight words, when pixel i + 1 starts r words
// after pixel i (r at most 4).
struct TQuadMasks {
    alignas(16) uint8_t m[5][16];
};

constexpr TQuadMasks MakeQuadMasks() {
    TQuadMasks t{};
    for (int r = 0; r <= 4; ++r)
        for (int i = 0; i < 8; ++i) {
            t.m[r][i] = static_cast<uint8_t>(i);
            t.m[r][8 + i] = static_cast<uint8_t>(2 * r + i);
        }
    return t;
}

constexpr TQuadMasks kQuadMasks = MakeQuadMasks();

// The four taps of pixels 0 1 | 2 3 as words, from two lane windows or, when a pair is spread
// wider, gathered.
inline __m256i Quads(const int16_t* src, const int32_t* start) {
    const int r0 = start[1] - start[0], r1 = start[3] - start[2];
    if (r0 > 4 || r1 > 4)
        return _mm256_i32gather_epi64(reinterpret_cast<const long long*>(src),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(start)), 2);
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + start[0]));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + start[2]));
    const __m128i mlo = _mm_load_si128(reinterpret_cast<const __m128i*>(kQuadMasks.m[r0]));
    const __m128i mhi = _mm_load_si128(reinterpret_cast<const __m128i*>(kQuadMasks.m[r1]));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1),
                               _mm256_inserti128_si256(_mm256_castsi128_si256(mlo), mhi, 1));
}

// Sums of eight pixels, four taps, weights w[4x + t]: windows within 16 words of the first
// through vpermd, wider ones two pixels per lane.
inline __m256i Sums1x4(const int16_t* src, const int32_t* start, const int16_t* w) {
    if (start[7] - start[0] > 13) {
        const __m256i q0 = _mm256_madd_epi16(Quads(src, start), Load(w));
        const __m256i q1 = _mm256_madd_epi16(Quads(src, start + 4), Load(w + 16));
        // hadd leaves pixels 0 1 4 5 | 2 3 6 7.
        return _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(q0, q1),
                                           _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    }
    // Weights of taps 0 and 1, and of taps 2 and 3, of the eight pixels in order.
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(Load(w), split);
    const __m256i b = _mm256_permutevar8x32_epi32(Load(w + 16), split);
    const __m256i w01 = _mm256_permute2x128_si256(a, b, 0x20),
                  w23 = _mm256_permute2x128_si256(a, b, 0x31);
    const TPairs p = PairsAt(src, start);
    return _mm256_add_epi32(_mm256_madd_epi16(PairOf(p, 0), w01),
                            _mm256_madd_epi16(PairOf(p, 1), w23));
}

template <int T>
int HorizWords1(const int16_t* src, const int32_t* start, const int16_t* w, int count,
                const uint8_t* masks, uint8_t* dst) {
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m256i a = T == 2 ? Sums1x2(src, start + x, w + 2 * x, masks + 4 * x)
                                 : Sums1x4(src, start + x, w + 4 * x);
        const __m256i b = T == 2 ? Sums1x2(src, start + x + 8, w + 2 * x + 16, masks + 4 * x + 32)
                                 : Sums1x4(src, start + x + 8, w + 4 * x + 32);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), ToBytes(a, b));
    }
    return x;
}

// Three or four channels: two pixels per register, one per lane; as the SSSE3 row, a load of
// eight words holds taps t and t + 1 of a pixel and a shuffle pairs them per channel.
template <int C, int T>
int HorizWordsN(const int16_t* src, const int32_t* start, const int16_t* w, int count,
                uint8_t* dst) {
    const char z = static_cast<char>(0x80);
    const __m256i pairs =
        C == 4 ? _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9,
                                  2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15)
               : _mm256_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, z, z, z, z, 0, 1, 6, 7, 2,
                                  3, 8, 9, 4, 5, 10, 11, z, z, z, z);
    const __m256i round = _mm256_set1_epi32(1 << (kVertShift - 1));
    // Weights of pixels i and i + 1 spread over their lanes: pairs (0, 1) and (2, 3) of taps.
    const __m256i spread01 = T == 2 ? _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1)
                                    : _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i spread23 = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    auto window = [&](const int16_t* a, const int16_t* b) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1),
                                   pairs);
    };
    auto two = [&](int i) {
        const int16_t* a = src + start[i];
        const int16_t* b = src + start[i + 1];
        const __m256i wi = T == 2
                               ? _mm256_castsi128_si256(
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + 2 * i)))
                               : _mm256_castsi128_si256(
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i)));
        __m256i sum = _mm256_madd_epi16(window(a, b), _mm256_permutevar8x32_epi32(wi, spread01));
        if (T == 4)
            sum =
                _mm256_add_epi32(sum, _mm256_madd_epi16(window(a + 2 * C, b + 2 * C),
                                                        _mm256_permutevar8x32_epi32(wi, spread23)));
        return _mm256_srai_epi32(_mm256_add_epi32(sum, round), kVertShift);
    };
    // After packing, lane 0 holds pixels 0 2 4 6 and lane 1 pixels 1 3 5 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i pack3 = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z, 0, 1,
                                           2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i p01 = _mm256_packs_epi32(two(x), two(x + 2));
        const __m256i p23 = _mm256_packs_epi32(two(x + 4), two(x + 6));
        const __m256i v = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(p01, p23), order);
        if (C == 4) {
            Store(dst + 4 * x, v);
        } else {
            Store12x2(dst + 3 * x, _mm256_shuffle_epi8(v, pack3));
        }
    }
    return x;
}

// Byte shuffles that widen taps 2p and 2p + 1 of every channel of a pixel's window into
// interleaved words, tap 2p first: [four channels][pair p].
struct TTapPairs {
    alignas(16) uint8_t m[2][2][16];
};

constexpr TTapPairs MakeTapPairs() {
    TTapPairs t{};
    for (int four = 0; four < 2; ++four)
        for (int p = 0; p < 2; ++p)
            for (int word = 0; word < 8; ++word) {
                const int c = word / 2, tap = 2 * p + word % 2, channels = four ? 4 : 3;
                t.m[four][p][2 * word] =
                    c < channels ? static_cast<uint8_t>(tap * channels + c) : 0x80;
                t.m[four][p][2 * word + 1] = 0x80;
            }
    return t;
}

constexpr TTapPairs kTapPairs = MakeTapPairs();

// Horizontal taps of 8-bit rows (the order used when enlarging vertically), three or four
// channels: two pixels per register, one per lane, each pixel's window one load; shuffles
// pair taps t and t + 1 of every channel as words for pmaddwd.
template <int C, int T>
int HorizBytesN(const uint8_t* src, const int32_t* start, const int16_t* w, int count, int rowBytes,
                int16_t* out) {
    const char z = static_cast<char>(0x80);
    const __m256i maskA = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kTapPairs.m[C == 4][0])));
    const __m256i maskB = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kTapPairs.m[C == 4][1])));
    const __m256i round = _mm256_set1_epi32(1 << (kHorizShift - 1));
    const __m256i spread01 = T == 2 ? _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1)
                                    : _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i spread23 = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const int loadBytes = T == 2 ? 8 : 16;
    auto two = [&](int i) {
        const uint8_t* a = src + start[i];
        const uint8_t* b = src + start[i + 1];
        const __m128i lo = T == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))
                                  : _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i hi = T == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b))
                                  : _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        const __m256i wi = T == 2
                               ? _mm256_castsi128_si256(
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + 2 * i)))
                               : _mm256_castsi128_si256(
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i)));
        __m256i sum = _mm256_madd_epi16(_mm256_shuffle_epi8(v, maskA),
                                        _mm256_permutevar8x32_epi32(wi, spread01));
        if (T == 4)
            sum =
                _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(v, maskB),
                                                        _mm256_permutevar8x32_epi32(wi, spread23)));
        return _mm256_srai_epi32(_mm256_add_epi32(sum, round), kHorizShift);
    };
    // Packing leaves pixels 0 2 | 1 3; three channels then drop each pixel's fourth word.
    const __m256i drop = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, z, z, z, z, 0, 1,
                                          2, 3, 4, 5, 8, 9, 10, 11, 12, 13, z, z, z, z);
    int x = 0;
    for (; x + 4 <= count && start[x + 3] + loadBytes <= rowBytes; x += 4) {
        const __m256i v = _mm256_permute4x64_epi64(_mm256_packs_epi32(two(x), two(x + 2)), 0xD8);
        if (C == 4)
            Store(out + 4 * x, v);
        else
            Store12x2(reinterpret_cast<uint8_t*>(out + 3 * x), _mm256_shuffle_epi8(v, drop));
    }
    return x;
}

}  // namespace

// Unpacking within lanes leaves, per 32 elements, sums of 0-3 16-19 | 4-7 20-23 | 8-11 24-27
// | 12-15 28-31; the two packed halves are put back in element order.
void ResizeHoriz_AVX2(const uint8_t* src, const int32_t* start, const int16_t* weights, int taps,
                      int channels, int count, int lastOffset, int rowBytes, int16_t* out) {
    int done = 0;
    // One channel, and windows wider than the source region, take the SSSE3 row.
    if (channels != 1 && count > 0 && start[count - 1] + (taps - 1) * channels <= lastOffset) {
        using Fn = int (*)(const uint8_t*, const int32_t*, const int16_t*, int, int, int16_t*);
        static const Fn kFns[2][2] = {{HorizBytesN<3, 2>, HorizBytesN<3, 4>},
                                      {HorizBytesN<4, 2>, HorizBytesN<4, 4>}};
        done = kFns[channels == 4][taps == 4](src, start, weights, count, rowBytes, out);
    }
    ResizeHoriz_SSSE3(src, start + done, weights + static_cast<ptrdiff_t>(done) * taps, taps,
                      channels, count - done, lastOffset, rowBytes,
                      out + static_cast<ptrdiff_t>(done) * channels);
}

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
    ResizeVertBytes_SSE2(RowsFrom<uint8_t>(rows, taps, i).at, weights, taps, out + i, count - i);
}

void ResizeHorizWords_AVX2(const int16_t* src, const int32_t* start, const int16_t* weights,
                           int taps, int channels, int count, int lastOffset,
                           const uint8_t* pairMasks, uint8_t* dst) {
    const int done = WithChannelsAndTaps(channels, taps, [&](auto c, auto t) {
        constexpr int kC = decltype(c)::value, kT = decltype(t)::value;
        if constexpr (kC == 1)
            return HorizWords1<kT>(src, start, weights, count, pairMasks, dst);
        else
            return HorizWordsN<kC, kT>(src, start, weights, count, dst);
    });
    ResizeHorizWords_SSSE3(src, start + done, weights + static_cast<ptrdiff_t>(done) * taps, taps,
                           channels, count - done, lastOffset, nullptr,
                           dst + static_cast<ptrdiff_t>(done) * channels);
}

// 32 outputs per step; every load ends on a pixel the row takes.
void ResizeNearestHalve_AVX2(const uint8_t* src, int channels, int count, uint8_t* dst) {
    int x = 0;
    if (channels == 1) {
        const __m256i low = _mm256_set1_epi16(0x00FF);
        for (; x + 33 <= count; x += 32) {
            const __m256i a = _mm256_and_si256(Load(src + 2 * x), low),
                          b = _mm256_and_si256(Load(src + 2 * x + 32), low);
            Store(dst + x, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
        }
    } else {
        for (; x + 9 <= count; x += 8) {
            const __m256 a = _mm256_castsi256_ps(Load(src + 8 * x)),
                         b = _mm256_castsi256_ps(Load(src + 8 * x + 32));
            Store(dst + 4 * x, _mm256_permute4x64_epi64(
                                   _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88)), 0xD8));
        }
    }
    ResizeNearestHalve_C(src + 2 * channels * x, channels, count - x, dst + channels * x);
}

void ResizeHalve_AVX2(const uint8_t* row0, const uint8_t* row1, int channels, int count,
                      uint8_t* dst) {
    const __m256i zero = _mm256_setzero_si256(), two = _mm256_set1_epi16(2);
    int x = 0;
    if (channels == 1) {
        // pmaddubsw by ones adds each pair of bytes into a word.
        const __m256i ones = _mm256_set1_epi8(1);
        auto sums = [&](int i) {
            const __m256i s = _mm256_add_epi16(_mm256_maddubs_epi16(Load(row0 + i), ones),
                                               _mm256_maddubs_epi16(Load(row1 + i), ones));
            return _mm256_srli_epi16(_mm256_add_epi16(s, two), 2);
        };
        for (; x + 32 <= count; x += 32)
            Store(dst + x, _mm256_permute4x64_epi64(
                               _mm256_packus_epi16(sums(2 * x), sums(2 * x + 32)), 0xD8));
    } else if (channels == 3) {
        // Two outputs per lane from 16 bytes: a shuffle pairs bytes 3 apart, pmaddubsw adds them.
        const char z = static_cast<char>(0x80);
        const __m256i pairs = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, z, z, z, z, 0,
                                               3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, z, z, z, z);
        const __m256i pack = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, z, z, z, z, 0,
                                              1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, z, z, z, z);
        const __m256i ones = _mm256_set1_epi8(1);
        // Outputs i, i + 1 in lane 0 and i + 4, i + 5 in lane 1, as words.
        auto four = [&](int i) {
            auto load = [&](const uint8_t* r) {
                const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 6 * i));
                const __m128i hi =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 6 * i + 24));
                return _mm256_maddubs_epi16(
                    _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1),
                                        pairs),
                    ones);
            };
            return _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_add_epi16(load(row0), load(row1)), two), 2);
        };
        // The last loads end 52 bytes after the step's first source byte.
        for (; 6 * x + 52 <= 6 * count; x += 8) {
            Store12x2(dst + 3 * x,
                      _mm256_shuffle_epi8(_mm256_packus_epi16(four(x), four(x + 2)), pack));
        }
    } else {
        // Eight source pixels per load; lane k holds pixels 4k to 4k + 3, giving two outputs.
        auto four = [&](int i) {
            const __m256i a = Load(row0 + i), b = Load(row1 + i);
            const __m256i lo =
                _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero));
            const __m256i hi =
                _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero));
            const __m256i s = _mm256_unpacklo_epi64(_mm256_add_epi16(lo, _mm256_srli_si256(lo, 8)),
                                                    _mm256_add_epi16(hi, _mm256_srli_si256(hi, 8)));
            return _mm256_srli_epi16(_mm256_add_epi16(s, two), 2);  // outputs 0 1 | 2 3
        };
        for (; x + 8 <= count; x += 8)
            Store(dst + 4 * x, _mm256_permute4x64_epi64(
                                   _mm256_packus_epi16(four(8 * x), four(8 * x + 32)), 0xD8));
    }
    ResizeHalve_SSSE3(row0 + 2 * channels * x, row1 + 2 * channels * x, channels, count - x,
                      dst + channels * x);
}

}  // namespace row
}  // namespace kit

#pragma GCC pop_options

// Loads, stores and weight pairs of the 128-bit rows (SSE2 and SSSE3 files).
#pragma once

#include <emmintrin.h>

#include <cstring>

#include "kit/simd.h"

namespace kit {
namespace row {
namespace {

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m128i Load8(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline __m128i Load32(const void* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

inline __m128i Pair(int16_t a, int16_t b) { return _mm_set1_epi32(PairBits(a, b)); }
// The weights w[0] and w[1] as a pair, read as one 32-bit word.
inline __m128i Pair32(const int16_t* w) {
    int v;
    std::memcpy(&v, w, 4);
    return _mm_set1_epi32(v);
}

}  // namespace
}  // namespace row
}  // namespace kit

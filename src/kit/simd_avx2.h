// Loads, stores and weight pairs of the 256-bit rows (AVX2 files).
#pragma once

#include <immintrin.h>

#include "kit/simd.h"

namespace kit {
namespace row {
namespace {

inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

inline __m256i Pair(int16_t a, int16_t b) { return _mm256_set1_epi32(PairBits(a, b)); }

}  // namespace
}  // namespace row
}  // namespace kit

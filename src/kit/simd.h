// Helpers of the SIMD rows of every instruction set. Include (through simd_sse2.h or
// simd_avx2.h) inside the file's target region, so that each file compiles them for its own.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

namespace kit {
namespace row {
namespace {

// Shift counts of 16 and more clear every word, as the C rows' rule does.
inline __m128i ShiftCount(uint32_t shift) {
    return _mm_cvtsi32_si128(shift > 16 ? 16 : static_cast<int>(shift));
}
// For 32-bit lanes, held at 31: the rows that use it clamp their results anyway.
inline __m128i DwordShiftCount(uint32_t shift) {
    return _mm_cvtsi32_si128(shift > 31 ? 31 : static_cast<int>(shift));
}

// Two 16-bit weights as the 32 bits pmaddwd takes against interleaved words a0 b0 a1 b1 ...
inline int PairBits(int16_t a, int16_t b) {
    return static_cast<int>(static_cast<uint16_t>(a) |
                            (static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16));
}

// Calls rows(C, T) with the channels (1, 3 or 4) and taps (2 or 4) as std::integral_constant,
// so that the row can take them as template arguments.
template <class Rows>
inline int WithChannelsAndTaps(int channels, int taps, Rows rows) {
    using std::integral_constant;
    if (channels == 1)
        return taps == 2 ? rows(integral_constant<int, 1>{}, integral_constant<int, 2>{})
                         : rows(integral_constant<int, 1>{}, integral_constant<int, 4>{});
    if (channels == 3)
        return taps == 2 ? rows(integral_constant<int, 3>{}, integral_constant<int, 2>{})
                         : rows(integral_constant<int, 3>{}, integral_constant<int, 4>{});
    return taps == 2 ? rows(integral_constant<int, 4>{}, integral_constant<int, 2>{})
                     : rows(integral_constant<int, 4>{}, integral_constant<int, 4>{});
}

}  // namespace
}  // namespace row
}  // namespace kit

// Byte-shuffle masks shared by the SSSE3 and AVX2 row functions (one 16-byte lane each).
// 0x80 selects zero, so an OR of shuffles merges bytes from several registers.
#pragma once

#include <cstdint>

namespace kit {
namespace row {
namespace {

struct alignas(16) Mask16 {
    uint8_t b[16];
};

struct Masks3x3 {
    Mask16 m[3][3];  // [register][plane]
};

// Byte i of register r's mask for plane k is byte(r, k, i).
template <class Byte>
constexpr Masks3x3 MakeMasks3x3(Byte byte) {
    Masks3x3 t{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 16; ++i) t.m[r][k].b[i] = static_cast<uint8_t>(byte(r, k, i));
    return t;
}

// Y0 U Y1 V ... : the U (offset 1) or V (offset 3) byte of each pixel's pair, in the high
// byte of a 16-bit word (the sample times 256).
constexpr Mask16 MakeChroma422(int offset) {
    Mask16 m{};
    for (int i = 0; i < 8; ++i) {
        m.b[2 * i] = 0x80;
        m.b[2 * i + 1] = static_cast<uint8_t>((i / 2) * 4 + offset);
    }
    return m;
}

// Three planes of 16 bytes into 48 packed bytes: register r, plane k.
constexpr Masks3x3 kInterleave3 = MakeMasks3x3([](int r, int k, int i) {
    const int j = 16 * r + i;
    return j % 3 == k ? j / 3 : 0x80;
});
// 48 packed bytes into three planes of 16: register r's share of plane k.
constexpr Masks3x3 kDeinterleave3 = MakeMasks3x3([](int r, int k, int i) {
    const int j = 3 * i + k;
    return j / 16 == r ? j % 16 : 0x80;
});
constexpr Mask16 kChromaU = MakeChroma422(1);
constexpr Mask16 kChromaV = MakeChroma422(3);
// U Y0 V Y1 ...: the U (offset 0) and V (offset 2) of each pixel's group, times 256.
constexpr Mask16 kUyvyU = MakeChroma422(0);
constexpr Mask16 kUyvyV = MakeChroma422(2);

// Four 3-byte pixels reordered within 16 bytes; the last 4 bytes stay where they are, so a
// store of all 16 bytes rewrites them unchanged (safe in place).
inline Mask16 Reorder3Mask(const int order[3]) {
    Mask16 m{};
    for (int i = 0; i < 16; ++i)
        m.b[i] = static_cast<uint8_t>(i < 12 ? (i / 3) * 3 + order[i % 3] : i);
    return m;
}

inline Mask16 Reorder4Mask(const int order[4]) {
    Mask16 m{};
    for (int i = 0; i < 16; ++i) m.b[i] = static_cast<uint8_t>((i / 4) * 4 + order[i % 4]);
    return m;
}

}  // namespace
}  // namespace row
}  // namespace kit

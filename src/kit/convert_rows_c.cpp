// Plain C one-pass conversion rows: each is defined as the chain of reference steps it
// replaces, pixel by pixel, so every path of it gives the chain's bytes.
#include <cstddef>
#include <cstring>

#include "kit/kit_internal.h"
#include "kit/row_c.h"

namespace kit {
namespace row {
namespace {

inline void BgrPixel(int y, int u, int v, uint8_t* bgr) {
    uint8_t rgb[3];
    YuvToRgbPixel_C(y, u, v, rgb);
    bgr[0] = rgb[2];
    bgr[1] = rgb[1];
    bgr[2] = rgb[0];
}

inline uint8_t ShiftSaturate(uint32_t v, uint32_t shift) {
    const uint32_t s = shift > 15 ? 0 : v >> shift;
    return static_cast<uint8_t>(s > 255 ? 255 : s);
}

inline uint16_t Word(const uint16_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);  // callers' rows need not be aligned
    return v;
}

inline int Byte(const uint8_t* group, int i) { return group[i]; }

}  // namespace

void Yuv444ToBgr_C(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {
    const int o0 = order[0], o1 = order[1], o2 = order[2];
    for (int x = 0; x < width; ++x, src += 3, dst += 3) BgrPixel(src[o0], src[o1], src[o2], dst);
}

// The odd last pixel takes its chroma as the R,G,B row does.
void Yuyv422ToBgr_C(const uint8_t* src, uint8_t* dst, int width) {
    Packed422Row<0, 1, 2, 3>(src, dst, width, Byte, BgrPixel);
}

// U Y0 V Y1 read as the Y0 U Y1 V row its pair swap gives; the odd last pixel's U and Y are
// swapped as a whole group's would be.
void Uyvy422ToBgr_C(const uint8_t* src, uint8_t* dst, int width) {
    Packed422Row<1, 0, 3, 2>(src, dst, width, Byte, BgrPixel);
}

// The packed 4:2:2 rows of 16-bit samples, each shifted and saturated first.
void Yuyv16ToBgr_C(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {
    auto s = [shift](const uint16_t* g, int i) { return ShiftSaturate(Word(g + i), shift); };
    Packed422Row<0, 1, 2, 3>(src, dst, width, s, BgrPixel);
}

void Uyvy16ToBgr_C(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {
    auto s = [shift](const uint16_t* g, int i) { return ShiftSaturate(Word(g + i), shift); };
    Packed422Row<1, 0, 3, 2>(src, dst, width, s, BgrPixel);
}

void Yuv422PToBgr_C(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int width) {
    Planar422Row(y, u, v, dst, width, BgrPixel);
}

void RShiftConvert16u8u_C(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {
    for (int x = 0; x < width; ++x) dst[x] = ShiftSaturate(Word(src + x), shift);
}

// Pixel i of the stream lies in the pair B0 B1 B2 at byte 3 * (i / 2); the odd member is
// (B1 >> 4) | (B2 << 4) in both layouts, the even one B0 | (B1 & 0x0F) << 8 low byte first,
// (B0 << 4) | (B1 & 0x0F) high byte first.
void Packed12To8u_C(const uint8_t* stream, int64_t first, uint8_t* dst, int width, uint32_t shift,
                    bool highFirst) {
    for (int x = 0; x < width; ++x) {
        const int64_t i = first + x;
        const uint8_t* b = stream + (i >> 1) * 3;
        uint32_t v;
        if (i & 1)
            v = (b[1] >> 4) | (static_cast<uint32_t>(b[2]) << 4);
        else
            v = highFirst ? (static_cast<uint32_t>(b[0]) << 4) | (b[1] & 0x0F)
                          : b[0] | (static_cast<uint32_t>(b[1] & 0x0F) << 8);
        dst[x] = ShiftSaturate(v, shift);
    }
}

// Bits 20-29, 10-19 and 0-9 of each little-endian word become bytes 0, 1 and 2.
void Unpack101010_C(const uint8_t* src, uint8_t* dst, int width, uint32_t shift) {
    for (int x = 0; x < width; ++x, src += 4, dst += 3) {
        uint32_t word;
        std::memcpy(&word, src, sizeof word);
        dst[0] = ShiftSaturate((word >> 20) & 0x3FF, shift);
        dst[1] = ShiftSaturate((word >> 10) & 0x3FF, shift);
        dst[2] = ShiftSaturate(word & 0x3FF, shift);
    }
}

}  // namespace row
}  // namespace kit

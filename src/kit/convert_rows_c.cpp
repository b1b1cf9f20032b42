// Plain C one-pass conversion rows: each is defined as the chain of reference steps it
// replaces, pixel by pixel, so every path of it gives the chain's bytes.
#include <cstddef>
#include <cstring>

#include "kit/kit_internal.h"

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

}  // namespace

void Yuv444ToBgr_C(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {
    const int o0 = order[0], o1 = order[1], o2 = order[2];
    for (int x = 0; x < width; ++x, src += 3, dst += 3) BgrPixel(src[o0], src[o1], src[o2], dst);
}

// An odd last pixel borrows V from the pair before it, or takes a neutral V when the row is
// one pixel wide, as the R,G,B row does.
void Yuyv422ToBgr_C(const uint8_t* src, uint8_t* dst, int width) {
    int x = 0;
    for (; x + 1 < width; x += 2, src += 4, dst += 6) {
        BgrPixel(src[0], src[1], src[3], dst);
        BgrPixel(src[2], src[1], src[3], dst + 3);
    }
    if (x < width) BgrPixel(src[0], src[1], x > 0 ? src[-1] : 128, dst);
}

// U Y0 V Y1 read as the Y0 U Y1 V row its pair swap gives; the odd last pixel's U and Y are
// swapped as a whole group's would be.
void Uyvy422ToBgr_C(const uint8_t* src, uint8_t* dst, int width) {
    int x = 0;
    for (; x + 1 < width; x += 2, src += 4, dst += 6) {
        BgrPixel(src[1], src[0], src[2], dst);
        BgrPixel(src[3], src[0], src[2], dst + 3);
    }
    if (x < width) BgrPixel(src[1], src[0], x > 0 ? src[-2] : 128, dst);
}

// The packed 4:2:2 rows of 16-bit samples, each shifted and saturated first.
void Yuyv16ToBgr_C(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {
    auto s = [&](int i) { return ShiftSaturate(Word(src + i), shift); };
    int x = 0;
    for (; x + 1 < width; x += 2, src += 4, dst += 6) {
        BgrPixel(s(0), s(1), s(3), dst);
        BgrPixel(s(2), s(1), s(3), dst + 3);
    }
    if (x < width) BgrPixel(s(0), s(1), x > 0 ? s(-1) : 128, dst);
}

void Uyvy16ToBgr_C(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {
    auto s = [&](int i) { return ShiftSaturate(Word(src + i), shift); };
    int x = 0;
    for (; x + 1 < width; x += 2, src += 4, dst += 6) {
        BgrPixel(s(1), s(0), s(2), dst);
        BgrPixel(s(3), s(0), s(2), dst + 3);
    }
    if (x < width) BgrPixel(s(1), s(0), x > 0 ? s(-2) : 128, dst);
}

void Yuv422PToBgr_C(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                    int width) {
    int x = 0;
    for (; x + 1 < width; x += 2, dst += 6) {
        BgrPixel(y[x], u[x >> 1], v[x >> 1], dst);
        BgrPixel(y[x + 1], u[x >> 1], v[x >> 1], dst + 3);
    }
    if (x < width) BgrPixel(y[x], x > 0 ? u[(x >> 1) - 1] : 128, x > 0 ? v[(x >> 1) - 1] : 128, dst);
}

void RShiftConvert16u8u_C(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {
    for (int x = 0; x < width; ++x) dst[x] = ShiftSaturate(Word(src + x), shift);
}

// Pixel i of the stream lies in the pair B0 B1 B2 at byte 3 * (i / 2); the odd member is
// (B1 >> 4) | (B2 << 4) in both layouts, the even one B0 | (B1 & 0x0F) << 8 low byte first,
// (B0 << 4) | (B1 & 0x0F) high byte first.
void Packed12To8u_C(const uint8_t* stream, int64_t first, uint8_t* dst, int width,
                    uint32_t shift, bool highFirst) {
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

#pragma once

#include <cstdint>

// Rows of a top-down device-independent bitmap of the drawn depth, as GDI reads them.
struct TBitmapRowLayout {
    int64_t pixelBytes;  // bytes that hold a row's pixels
    int64_t stride;      // bytes from one row to the next
};

// Below 8 bits several pixels share a byte and rows end on 32-bit boundaries; from 8 bits
// on a row is whole pixels brought up to a multiple of 4 (15 bits are stored in 16).
inline TBitmapRowLayout BitmapRowLayout(int64_t width, int32_t bitsPerPixel) {
    const int64_t bits = bitsPerPixel < 1 ? 1 : bitsPerPixel;
    if (bits < 8) return {(width * bits + 7) / 8, (width * bits + 31) / 32 * 4};
    const int64_t pixelBytes = (bits + 7) / 8 * width;
    return {pixelBytes, (pixelBytes + 3) & ~int64_t{3}};
}

#pragma once

#include <cstdint>

// Where one drawing takes its source pixels from and where they land. Plain C++ without
// the platform, so that it can be checked on its own.
struct TPaintInput {
    int32_t w, h;            // the drawn picture
    int32_t sx, sy, sw, sh;  // its source rectangle
    int32_t displayX, displayY, displayW, displayH;
    int32_t windowW, windowH;  // the drawing surface
};

struct TPaintGeometry {
    int32_t srcX, srcY, srcW, srcH;
    int32_t dstX, dstY, dstRight, dstBottom, dstW, dstH;
    int32_t dibSrcY;  // srcY as GDI takes it for a top-down bitmap: from the bottom row
};

// Sums and products are formed in 64 bits or doubles and clamped back into 32 bits, so
// rectangles anywhere in the 32-bit range clip instead of wrapping.
TPaintGeometry ComputePaintGeometry(const TPaintInput& in);

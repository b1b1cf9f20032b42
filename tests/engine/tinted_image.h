// A 24-bit test image whose pixel (x, y) has a colour of its own, shifted by a tint so
// that successive frames differ everywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "support/test_support.h"

struct TintedImage {
    int w, h, stride;
    uint8_t tint;
    std::vector<uint8_t> bytes;
    TintedImage(int width, int height, uint8_t t)
        : w(width), h(height), stride((3 * width + 3) & ~3), tint(t) {
        bytes.assign(static_cast<size_t>(stride) * h, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t c = colour(x, y);
                uint8_t* p = &bytes[static_cast<size_t>(y) * stride + 3 * x];
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
            }
        }
    }
    uint32_t colour(int x, int y) const {
        return rztest::Rgb(static_cast<uint8_t>(x * 3 + tint), static_cast<uint8_t>(y * 5 + 2),
                           static_cast<uint8_t>(tint ^ 0x5A));
    }
    void* pixels() const { return const_cast<uint8_t*>(bytes.data()); }
};

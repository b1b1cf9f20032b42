// A 24-bit test image whose pixel (x, y) has a colour of its own, shifted by a tint so
// that successive frames differ everywhere.
#pragma once

#include <cstdint>

#include "support/test_support.h"

struct TintedImage : rztest::Image24 {
    TintedImage(int width, int height, uint8_t t)
        : Image24(width, height, [t](int x, int y) {
              return rztest::Rgb(static_cast<uint8_t>(x * 3 + t), static_cast<uint8_t>(y * 5 + 2),
                                 static_cast<uint8_t>(t ^ 0x5A));
          }) {}
};

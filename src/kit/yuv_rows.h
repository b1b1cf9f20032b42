// What the SIMD YUV rows share: the C rows that finish a row, and the row functions each
// instruction set defines from its Packed444Row, Packed422Row and Planar422Row templates.
#pragma once

#include "kit/kit_internal.h"

namespace kit {
namespace row {
namespace {

// src, dst and width reach the C row unchanged, so both pointers must already stand at the first
// pixel left over and width must count only the pixels left. The order counts for BGR alone; the
// RGB row takes none.
template <bool kBgr>
inline void Packed444Tail(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {
    // Tested on a template constant, but still a plain if: both calls are compiled in either
    // instantiation and must stay valid.
    if (kBgr)
        Yuv444ToBgr_C(src, dst, width, order);
    else
        Yuv444ToRgb_C(src, dst, width);
}

// The rest of a packed 4:2:2 row from sample i on: bytes, or kWide 16-bit samples.
template <bool kBgr, bool kUyvy, bool kWide>
inline void Packed422Tail(const void* src, int i, uint8_t* dst, int width, uint32_t shift) {
    // The offset i counts samples, not pixels or bytes, and moves only the source. With i = 32, 16
    // pixels are done: the tail reads from byte 32, or from byte 64 when samples are 16 bits wide,
    // and the caller must already have moved dst on by 48 bytes.
    const uint8_t* bytes = static_cast<const uint8_t*>(src) + i;
    const uint16_t* words = static_cast<const uint16_t*>(src) + i;
    // Wide input is settled first, and shift goes to those two rows only. Only byte YUYV input
    // looks at kBgr: wide or UYVY input comes out as BGR even when kBgr is false.
    if (kWide && kUyvy)
        Uyvy16ToBgr_C(words, dst, width, shift);
    else if (kWide)
        Yuyv16ToBgr_C(words, dst, width, shift);
    else if (kUyvy)
        Uyvy422ToBgr_C(bytes, dst, width);
    else if (kBgr)
        Yuyv422ToBgr_C(bytes, dst, width);
    else
        Yuyv422ToRgb_C(bytes, dst, width);
}

// No offset is added here, so the caller moves each plane itself. One U and one V serve two
// pixels: after 16 pixels y stands 16 bytes on but u and v only 8, so the tail has to begin at an
// even pixel.
template <bool kBgr>
inline void Planar422Tail(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                          int width) {
    if (kBgr)
        Yuv422PToBgr_C(y, u, v, dst, width);
    else
        Yuv422PToRgb_C(y, u, v, dst, width);
}

// The identity order, passed by the exported RGB 4:4:4 row because Packed444Row takes an order for
// either output. Packed444Tail drops it for RGB, so changing these numbers would not change how
// the tail is converted.
const int kYuvOrder[3] = {0, 1, 2};

}  // namespace
}  // namespace row
}  // namespace kit

// The exported rows of one instruction set (SSSE3, AVX2), inside namespace kit::row.
#define RZ_KIT_YUV_ROWS(ISA)                                                                    \
    void Yuv444ToRgb_##ISA(const uint8_t* src, uint8_t* dst, int width) {                       \
        Packed444Row<false>(src, dst, width, kYuvOrder);                                        \
    }                                                                                           \
    void Yuv444ToBgr_##ISA(const uint8_t* src, uint8_t* dst, int width, const int order[3]) {   \
        Packed444Row<true>(src, dst, width, order);                                             \
    }                                                                                           \
    void Yuyv422ToRgb_##ISA(const uint8_t* src, uint8_t* dst, int width) {                      \
        Packed422Row<false, false>(src, dst, width);                                            \
    }                                                                                           \
    void Yuyv422ToBgr_##ISA(const uint8_t* src, uint8_t* dst, int width) {                      \
        Packed422Row<true, false>(src, dst, width);                                             \
    }                                                                                           \
    void Uyvy422ToBgr_##ISA(const uint8_t* src, uint8_t* dst, int width) {                      \
        Packed422Row<true, true>(src, dst, width);                                              \
    }                                                                                           \
    void Yuyv16ToBgr_##ISA(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {      \
        Packed422Row<true, false, true>(src, dst, width, shift);                                \
    }                                                                                           \
    void Uyvy16ToBgr_##ISA(const uint16_t* src, uint8_t* dst, int width, uint32_t shift) {      \
        Packed422Row<true, true, true>(src, dst, width, shift);                                 \
    }                                                                                           \
    void Yuv422PToRgb_##ISA(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, \
                            int width) {                                                        \
        Planar422Row<false>(y, u, v, dst, width);                                               \
    }                                                                                           \
    void Yuv422PToBgr_##ISA(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, \
                            int width) {                                                        \
        Planar422Row<true>(y, u, v, dst, width);                                                \
    }

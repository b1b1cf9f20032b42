// Drawing geometry at the edges of the 32-bit range: every rectangle clips, none wraps.
// Plain C++, so it also runs in the native build under the sanitizers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/paint_geometry.h"

namespace {

// Checks ComputePaintGeometry in two ways: a table of worked cases compared field by field, and a
// sweep of extreme values checked only against bounds. Each case passes one input struct and
// inspects the struct returned, so the cases do not depend on each other. The table pins exact
// results, while the sweep catches combinations nobody worked out by hand.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct GeometryCase {
    const char* what;
    TPaintInput in;
    TPaintGeometry want;
};

// Inputs run image size, bitmap rectangle, display rectangle, target size. The last expected
// value, dibSrcY, counts rows from the bottom: rows 10 to 29 of 50 give 50 - 10 - 20 = 20.
// Destination sizes may be negative when nothing is visible: kMin + kMax = -1 puts the right edge
// at -1 while dstX is clipped to 0, so dstW is -1.
const GeometryCase kCases[] = {
    {"picture at (10, 20) in a 200 x 100 target",
     {100, 50, 0, 0, 100, 50, 10, 20, 100, 50, 200, 100},
     {0, 0, 100, 50, 10, 20, 110, 70, 100, 50, 0}},
    {"rows 10 to 29 of the image",
     {100, 50, 0, 10, 100, 20, 0, 0, 100, 20, 200, 100},
     {0, 10, 100, 20, 0, 0, 100, 20, 100, 20, 20}},
    {"bitmap rectangle whose right edge passes the limit",
     {100, 50, 10, 0, kMax, 50, 0, 0, kMax, 50, 200, 100},
     {10, 0, 90, 50, 0, 0, 90, 50, 90, 50, 0}},
    {"bitmap rectangle at the upper limit",
     {100, 50, kMax, kMax, kMax, kMax, 0, 0, 200, 100, 200, 100},
     {kMax, kMax, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"bitmap rectangle at the lower limit",
     {100, 50, kMin, kMin, kMax, kMax, 0, 0, 200, 100, 200, 100},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50}},
    {"display rectangle at the upper limit",
     {100, 50, 0, 0, 100, 50, kMax, kMax, kMax, kMax, 200, 100},
     {0, 0, 100, 50, kMax, kMax, 200, 100, 200 - kMax, 100 - kMax, 0}},
    {"display rectangle whose edge sums to -1",
     {1, 1, 0, 0, 1, 1, kMin, kMin, kMax, kMax, 200, 100},
     {0, 0, 1, 1, 0, 0, -1, -1, -1, -1, 0}},
    {"destination edge below the lower limit",
     {1, 1, 0, 0, 1, 1, kMin, kMin, kMin, kMin, 200, 100},
     {0, 0, 1, 1, 0, 0, kMin, kMin, kMin, kMin, 0}},
    {"one pixel scaled to the largest width",
     {100, 50, 0, 0, 1, 1, 0, 0, kMax, kMax, 200, 100},
     {0, 0, 1, 1, 0, 0, 200, 100, 200, 100, 49}},
    {"empty source rectangle scales by the display size",
     {100, 50, 0, 0, 0, 0, 5, 7, kMax, kMax, 200, 100},
     {0, 0, 0, 0, 5, 7, 5, 7, 0, 0, 50}},
};

TEST(PaintGeometry, ExtremeRectanglesClipInsteadOfWrapping) {
    for (const GeometryCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const TPaintGeometry g = ComputePaintGeometry(c.in);
        EXPECT_EQ(g.srcX, c.want.srcX);
        EXPECT_EQ(g.srcY, c.want.srcY);
        EXPECT_EQ(g.srcW, c.want.srcW);
        EXPECT_EQ(g.srcH, c.want.srcH);
        EXPECT_EQ(g.dstX, c.want.dstX);
        EXPECT_EQ(g.dstY, c.want.dstY);
        EXPECT_EQ(g.dstRight, c.want.dstRight);
        EXPECT_EQ(g.dstBottom, c.want.dstBottom);
        EXPECT_EQ(g.dstW, c.want.dstW);
        EXPECT_EQ(g.dstH, c.want.dstH);
        EXPECT_EQ(g.dibSrcY, c.want.dibSrcY);
    }
}

// Whatever the rectangles, the source stays inside the picture and the destination ends
// inside the target.
TEST(PaintGeometry, EveryCornerOfTheRangeStaysInsideImageAndTarget) {
    // The values sit on and next to both limits, around zero and around the image's width of 100.
    // Each serves for x and y alike, which keeps the sweep at four loops.
    const int32_t values[] = {kMin, kMin + 1, -100, -1, 0, 1, 3, 99, 100, kMax - 1, kMax};
    long checked = 0;
    for (int32_t origin : values) {
        for (int32_t size : values) {
            for (int32_t display : values) {
                for (int32_t extent : values) {
                    const TPaintInput in = {100,     50,      origin, origin, size, size,
                                            display, display, extent, extent, 200,  100};
                    const TPaintGeometry g = ComputePaintGeometry(in);
                    ASSERT_GE(g.srcW, 0);
                    // Summed in 64 bits so that the check itself cannot overflow. An empty source
                    // may keep an origin as far out as kMax, hence the looser bound when srcW is
                    // 0.
                    ASSERT_LE(int64_t{g.srcX} + g.srcW, g.srcW ? 100 : kMax);
                    ASSERT_LE(int64_t{g.srcY} + g.srcH, g.srcH ? 50 : kMax);
                    ASSERT_GE(g.dibSrcY, 0);
                    ASSERT_LE(int64_t{g.dibSrcY} + g.srcH, 50);
                    ASSERT_LE(g.dstRight, 200);
                    ASSERT_LE(g.dstBottom, 100);
                    // Origin and size must add up to the clipped edge only when at least one pixel
                    // is left to cover.
                    if (g.dstW >= 1) {
                        ASSERT_EQ(int64_t{g.dstX} + g.dstW, g.dstRight);
                    }
                    if (g.dstH >= 1) {
                        ASSERT_EQ(int64_t{g.dstY} + g.dstH, g.dstBottom);
                    }
                    ++checked;
                }
            }
        }
    }
    // 11 values in four loops make 14641 cases, which proves that no combination was skipped.
    EXPECT_EQ(checked, 11L * 11 * 11 * 11);
}

}  // namespace

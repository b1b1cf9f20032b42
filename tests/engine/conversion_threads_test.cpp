// Large images convert in bands of rows across threads; every format gives the bytes of a
// whole-image conversion on the calling thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "conversion_test_util.h"
#include "parallel_threshold.h"
#include "rzDisplay.h"

namespace {

using convtest::Engine;
using convtest::Lcg;
using convtest::ReadBits;

// Odd, so that bands of 4:2:2 groups and packed 12-bit pairs start mid-pair; more than a
// megapixel, so that the default threshold spreads it over threads.
const int kW = 1283;
const int kH = 821;

struct TCase {
    uint32_t format;
    int32_t bits;
    int rowBytesPerPixel;  // of the first plane; 0 for the packed 12-bit stream
    int planes;
    int shift;
};

const TCase kCases[] = {
    {dfDib, 24, 3, 1, 0},
    {dfDib, 8, 1, 1, 0},
    {dfPlanar3x8, 8, 1, 3, 0},
    {dfMono, 8, 1, 1, 0},
    {dfMono, 12, 2, 1, 2},
    {dfMono, 16, 2, 1, 0},
    {dfYuv422Yuyv, 16, 2, 1, 0},
    {dfYuv422Yuyv, 20, 4, 1, 1},
    {dfYuv422Planar, 8, 1, 3, 0},
    {dfBgr3x16, 48, 6, 1, 3},
    {dfYuv422Uyvy, 16, 2, 1, 0},
    {dfYuv422Uyvy, 20, 4, 1, 2},
    {dfRgb24, 24, 3, 1, 0},
    {dfYuv444Uyv, 24, 3, 1, 0},
    {dfYuv444Uyv, 48, 6, 1, 5},
    {dfYuv444Yuv, 24, 3, 1, 0},
    {dfYuv444Yuv, 48, 6, 1, 8},
    {dfRgb101010, 30, 4, 1, 1},
    {dfMono12PackedLowFirst, 12, 0, 1, 2},
    {dfMono12PackedHighFirst, 12, 0, 1, 0},
};

std::vector<uint8_t> Convert(const TCase& c, std::vector<std::vector<uint8_t>>& planes, int pitch) {
    Engine e;
    void* p[3] = {planes[0].data(), c.planes > 1 ? planes[1].data() : nullptr,
                  c.planes > 2 ? planes[2].data() : nullptr};
    rzDispSetImageEx(e.d, p, static_cast<uint64_t>(c.planes), c.format, kW, kH, c.bits, pitch);
    rzDispSetShift(e.d, c.shift);
    const int outBytes = c.format == dfMono || c.format == dfMono12PackedLowFirst ||
                                 c.format == dfMono12PackedHighFirst ||
                                 (c.format == dfDib && c.bits == 8)
                             ? kW
                             : 3 * kW;
    std::vector<uint8_t> out = ReadBits(e.d, outBytes, kH);
    EXPECT_EQ(rzDispGetError(e.d), static_cast<uint32_t>(deNone));
    return out;
}

TEST(ConversionThreads, BandsAcrossThreadsGiveTheWholeImageBytes) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " bits " << c.bits);
        // A pitch with a little padding, as a host's rows may have.
        const int pitch = c.rowBytesPerPixel ? c.rowBytesPerPixel * kW + 6 : 0;
        const size_t firstBytes =
            c.rowBytesPerPixel ? static_cast<size_t>(pitch) * kH : size_t{kW} * kH * 3 / 2;
        std::vector<std::vector<uint8_t>> planes(3);
        Lcg r(c.format * 100 + static_cast<uint32_t>(c.bits));
        for (int k = 0; k < c.planes; ++k) {
            planes[k].resize(firstBytes);
            for (auto& b : planes[k]) b = r.Byte();
        }
        std::vector<uint8_t> whole, banded;
        {
            TParallelThreshold never(std::numeric_limits<int64_t>::max());
            whole = Convert(c, planes, pitch);
        }
        {
            TParallelThreshold always(0);
            banded = Convert(c, planes, pitch);
        }
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(convtest::Mismatches(banded, whole), 0);
        EXPECT_EQ(Convert(c, planes, pitch), whole) << "at the default threshold";
    }
}

}  // namespace

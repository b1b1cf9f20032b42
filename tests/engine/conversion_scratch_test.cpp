// The conversions' one scratch image: kept while requests match, replaced when they do not,
// and a failed allocation reported once.
#include <gtest/gtest.h>

#include <vector>

#include "conversion_test_util.h"
#include "kit/kit.h"
#include "rzDisplay.h"

namespace {

using convtest::Engine;
using convtest::ReadBits;

int g_allocations = 0;
bool g_failAll = false;
bool CountingHook(size_t) {
    ++g_allocations;
    return g_failAll;
}

class ConversionScratch : public testing::Test {
protected:
    ConversionScratch() {
        g_allocations = 0;
        g_failAll = false;
        kit::SetAllocFailHook(CountingHook);
    }
    ~ConversionScratch() override { kit::SetAllocFailHook(nullptr); }

    // Hands in one plane of `bytes`; the pixels themselves do not matter here.
    void Hand(Engine& e, uint32_t format, int w, int h, int bits, int pitch) {
        pixels_.assign(static_cast<size_t>(pitch) * h + 64, 0x55);
        void* planes[1] = {pixels_.data()};
        rzDispSetImageEx(e.d, planes, 1, format, w, h, bits, pitch);
    }
    static void* Bits(Engine& e) {
        void* bits = nullptr;
        rzDispGetImage(e.d, &bits, nullptr, nullptr, nullptr, nullptr);
        return bits;
    }

    std::vector<uint8_t> pixels_;
};

TEST_F(ConversionScratch, ShiftChangeReconvertsWithoutAllocating) {
    Engine e;
    Hand(e, dfMono, 16, 4, 16, 32);
    ASSERT_NE(Bits(e), nullptr);
    void* scratch = e.data().tempBuf_;
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(e.data().tempBufPixelBytes_, 2);
    g_allocations = 0;
    rzDispSetShift(e.d, 3);
    ASSERT_NE(Bits(e), nullptr);
    EXPECT_EQ(rzDispGetAppliedShift(e.d), 5);
    EXPECT_EQ(e.data().tempBuf_, scratch);
    EXPECT_EQ(g_allocations, 0);
}

struct Sequence {
    uint32_t firstFormat;
    int firstBits;
    int firstPitch;
    uint32_t secondFormat;
    int secondBits;
    int secondPitch;
    bool reused;
};

TEST_F(ConversionScratch, ReusedOnlyWhenSizeAndKindMatch) {
    const int w = 8, h = 4;
    const Sequence cases[] = {
        // 2 then 3 pixel bytes at one width and height: replaced.
        {dfMono, 16, 2 * w, dfYuv444Uyv, 48, 6 * w, false},
        // 16-bit one-channel then 8-bit three-channel scratch: replaced.
        {dfMono, 12, 2 * w, dfYuv444Uyv, 24, 3 * w, false},
        // Both request half-width four-channel scratch: kept.
        {dfYuv422Uyvy, 16, 2 * w, dfYuv422Yuyv, 20, 4 * w, true},
        // Same kind, other width (3w words against w): replaced.
        {dfMono, 16, 2 * w, dfBgr3x16, 48, 6 * w, false},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstFormat << " then " << c.secondFormat);
        Engine e;
        Hand(e, c.firstFormat, w, h, c.firstBits, c.firstPitch);
        ASSERT_NE(Bits(e), nullptr);
        const void* first = e.data().tempBuf_;
        ASSERT_NE(first, nullptr);
        Hand(e, c.secondFormat, w, h, c.secondBits, c.secondPitch);
        g_allocations = 0;
        ASSERT_NE(Bits(e), nullptr);
        EXPECT_EQ(g_allocations, c.reused ? 0 : 1);
        if (c.reused) {
            EXPECT_EQ(e.data().tempBuf_, first);
        }
        EXPECT_EQ(rzDispGetError(e.d), 0u);
    }
}

struct FailureCase {
    uint32_t format;
    int bits;
    int sourceBytesPerPixel;
};

TEST_F(ConversionScratch, FailedAllocationReportedOnceAndNotRetried) {
    const int w = 6, h = 3;
    const FailureCase cases[] = {
        {dfMono, 16, 2},       {dfBgr3x16, 48, 6},   {dfYuv422Uyvy, 16, 2}, {dfYuv422Uyvy, 20, 4},
        {dfYuv422Yuyv, 20, 4}, {dfYuv444Uyv, 48, 6}, {dfYuv444Uyv, 24, 3},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " bits " << c.bits);
        Engine e;
        e.data().appliedShift_ = 6;
        g_failAll = false;
        Hand(e, c.format, w, h, c.bits, c.sourceBytesPerPixel * w);  // conversion buffer obtained
        ASSERT_NE(e.data().convBuf_, nullptr);
        g_failAll = true;
        g_allocations = 0;
        void* bits = Bits(e);
        EXPECT_EQ(g_allocations, 1);
        EXPECT_EQ(rzDispGetError(e.d), 1u);
        // The buffer holds no picture of this image, so none is shown.
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(rzDispGetAppliedShift(e.d), 6);  // no shift step was reached

        // Drawn or read again: the same request makes no new attempt and reports nothing.
        rzDispSetShift(e.d, 1);
        bits = Bits(e);
        EXPECT_EQ(g_allocations, 1);
        EXPECT_EQ(rzDispGetError(e.d), 0u);
        EXPECT_EQ(bits, nullptr);

        // A request of another size tries again and converts.
        g_failAll = false;
        Hand(e, c.format, w + 2, h, c.bits, c.sourceBytesPerPixel * (w + 2));
        EXPECT_NE(Bits(e), nullptr);
        EXPECT_NE(e.data().tempBuf_, nullptr);
        EXPECT_EQ(rzDispGetError(e.d), 0u);
    }
}

// Converting paths that need no scratch image never ask for one.
TEST_F(ConversionScratch, NotRequestedByDirectPaths) {
    const int w = 6, h = 3;
    struct Direct {
        uint32_t format;
        int bits;
        int pitch;
    } cases[] = {{dfMono, 8, w + 2},
                 {dfPlanar3x8, 8, w},
                 {dfRgb24, 24, 3 * w},
                 {dfDib, 24, 3 * w + 2},
                 {dfYuv422Yuyv, 16, 2 * w},
                 {dfYuv422Planar, 8, w},
                 {dfYuv444Yuv, 24, 3 * w},
                 {dfRgb101010, 30, 4 * w},
                 {dfMono12PackedLowFirst, 12, 0},
                 {dfMono12PackedHighFirst, 12, 0}};
    for (const Direct& c : cases) {
        SCOPED_TRACE(c.format);
        Engine e;
        pixels_.assign(1024, 0x33);
        void* planes[3] = {pixels_.data(), pixels_.data(), pixels_.data()};
        rzDispSetImageEx(e.d, planes, 3, c.format, w, h, c.bits, c.pitch);
        g_allocations = 0;
        EXPECT_NE(Bits(e), nullptr);
        EXPECT_EQ(g_allocations, 0);
        EXPECT_EQ(e.data().tempBuf_, nullptr);
    }
}

}  // namespace

// Images the conversions must not read past: missing planes, short pitches, rows that end
// right at the end of the caller's memory.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "conversion_test_util.h"
#include "rzDisplay.h"

namespace {

using convtest::Engine;
using convtest::GuardedBytes;

void* Bits(Engine& e) {
    void* bits = reinterpret_cast<void*>(1);
    rzDispGetImage(e.d, &bits, nullptr, nullptr, nullptr, nullptr);
    return bits;
}

TEST(ConversionBadInput, MissingPlanesLeaveTheImageUndrawn) {
    std::vector<uint8_t> pixels(256, 0x80);
    for (uint32_t format :
         {static_cast<uint32_t>(dfPlanar3x8), static_cast<uint32_t>(dfYuv422Planar)}) {
        SCOPED_TRACE(format);
        Engine e;
        void* one[1] = {pixels.data()};
        rzDispSetImageEx(e.d, one, 1, format, 4, 4, 8, 8);
        EXPECT_EQ(Bits(e), nullptr);
        EXPECT_EQ(Bits(e), nullptr);  // every later read-back too
        for (int missing = 1; missing <= 2; ++missing) {
            void* three[3] = {pixels.data(), pixels.data(), pixels.data()};
            three[missing] = nullptr;
            rzDispSetImageEx(e.d, three, 3, format, 4, 4, 8, 8);
            EXPECT_EQ(Bits(e), nullptr) << "plane " << missing;
        }
        rzDispUpdate(e.d);
        EXPECT_EQ(rzDispGetError(e.d), 0u);
        // A complete list afterwards converts.
        void* three[3] = {pixels.data(), pixels.data(), pixels.data()};
        rzDispSetImageEx(e.d, three, 3, format, 4, 4, 8, 8);
        EXPECT_NE(Bits(e), nullptr);
    }
}

TEST(ConversionBadInput, NullFirstPlaneOnConvertingPaths) {
    const uint32_t formats[] = {dfMono, dfRgb24, dfRgb101010, dfYuv444Uyv, dfMono12PackedLowFirst};
    for (uint32_t format : formats) {
        SCOPED_TRACE(format);
        Engine e;
        void* planes[3] = {nullptr, nullptr, nullptr};
        rzDispSetImageEx(e.d, planes, 3, format, 4, 4, format == dfMono ? 16 : 30, 64);
        EXPECT_EQ(Bits(e), nullptr);
        EXPECT_EQ(rzDispGetError(e.d), 0u);
    }
}

struct PitchCase {
    uint32_t format;
    int bits;
    int w;
    int rowBytes;  // the bytes of one source row
};

// Every converting path that reads rows, with the narrowest pitch its layout allows.
const PitchCase kRowFormats[] = {
    {dfDib, 24, 5, 15},        {dfPlanar3x8, 8, 5, 5},    {dfMono, 8, 5, 5},
    {dfMono, 16, 5, 10},       {dfYuv422Yuyv, 16, 5, 10}, {dfYuv422Yuyv, 20, 5, 20},
    {dfYuv422Planar, 8, 5, 5}, {dfBgr3x16, 48, 5, 30},    {dfYuv422Uyvy, 16, 5, 10},
    {dfYuv422Uyvy, 20, 5, 20}, {dfRgb24, 24, 5, 15},      {dfYuv444Uyv, 24, 5, 15},
    {dfYuv444Uyv, 30, 5, 30},  {dfYuv444Yuv, 24, 5, 15},  {dfYuv444Yuv, 48, 5, 30},
    {dfRgb101010, 30, 5, 20},
};

TEST(ConversionBadInput, PitchShorterThanARowIsRefused) {
    std::vector<uint8_t> pixels(4096, 0x11);
    for (const PitchCase& c : kRowFormats) {
        for (int pitch : {c.rowBytes - 1, 0, -c.rowBytes}) {
            SCOPED_TRACE(testing::Message()
                         << "format " << c.format << " bits " << c.bits << " pitch " << pitch);
            Engine e;
            // Rows near the middle, so that a negative pitch would stay inside the buffer
            // if it were used at all.
            void* p = pixels.data() + 2048;
            void* planes[3] = {p, p, p};
            rzDispSetImageEx(e.d, planes, 3, c.format, c.w, 4, c.bits, pitch);
            EXPECT_EQ(Bits(e), nullptr);
            EXPECT_EQ(rzDispGetError(e.d), 1u);
        }
    }
    // Planar 4:2:2 at an odd width and pitch: half the pitch holds a chroma row's w / 2
    // samples, so the image converts.
    Engine e;
    void* p = pixels.data();
    void* planes[3] = {p, p, p};
    rzDispSetImageEx(e.d, planes, 3, dfYuv422Planar, 5, 4, 8, 5);
    EXPECT_NE(Bits(e), nullptr);
}

// The last source row ends where the caller's memory does: a read one byte further faults.
TEST(ConversionBadInput, LastRowEndsAtTheEndOfTheCallersMemory) {
    const int h = 3;
    for (const PitchCase& c : kRowFormats) {
        for (int pad : {0, 3}) {
            SCOPED_TRACE(testing::Message()
                         << "format " << c.format << " bits " << c.bits << " pad " << pad);
            const int pitch = c.rowBytes + pad;
            const size_t bytes = static_cast<size_t>(pitch) * (h - 1) + c.rowBytes;
            // Chroma planes of format 4: rows half a pitch apart, one sample per two pixels.
            const size_t chroma = static_cast<size_t>(pitch / 2) * (h - 1) + c.w / 2;
            GuardedBytes p0(bytes), p1(chroma), p2(chroma);
            ASSERT_TRUE(p0.ok() && p1.ok() && p2.ok());
            std::memset(p0.data(), 0x60, bytes);
            std::memset(p1.data(), 0x70, chroma);
            std::memset(p2.data(), 0x90, chroma);
            Engine e;
            void* planes[3] = {p0.data(), p1.data(), p2.data()};
            if (c.format == dfPlanar3x8) planes[1] = planes[2] = p0.data();  // full-size planes
            rzDispSetImageEx(e.d, planes, 3, c.format, c.w, h, c.bits, pitch);
            EXPECT_NE(Bits(e), nullptr);
            EXPECT_EQ(rzDispGetError(e.d), 0u);
        }
    }
}

TEST(ConversionBadInput, GeometryBeyondThirtyTwoBitsIsNotConverted) {
    std::vector<uint8_t> pixels(64);
    struct Huge {
        uint32_t format;
        int bits;
        uint32_t w, h;
    } cases[] = {{dfRgb101010, 30, 0x40000000u, 2},
                 {dfMono12PackedLowFirst, 12, 0x10000u, 0x10000u},
                 {dfMono, 16, 0xFFFFFFFFu, 1}};
    for (const Huge& c : cases) {
        SCOPED_TRACE(c.format);
        Engine e;
        void* planes[1] = {pixels.data()};
        rzDispSetImageEx(e.d, planes, 1, c.format, c.w, c.h, c.bits, 64);
        EXPECT_EQ(Bits(e), nullptr);
        EXPECT_EQ(rzDispGetError(e.d), 1u);
    }
}

}  // namespace

// Deep samples through the bit shift, and conversion that runs once per image or shift.
#include <gtest/gtest.h>

#include <vector>

#include "conversion_test_util.h"
#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

using convtest::Engine;
using convtest::Lcg;
using convtest::PutWord;
using convtest::ReadBits;
using convtest::Sat;

// Grey words with the given significant bits, every value of interest included.
std::vector<uint8_t> GreyWords(int w, int h, int pitch, int bits, std::vector<uint16_t>* values) {
    // Row padding is 0xAB rather than zero, so a conversion that ignored the pitch would pick up
    // visibly wrong samples.
    std::vector<uint8_t> src(static_cast<size_t>(pitch) * h, 0xAB);
    Lcg r(static_cast<uint32_t>(bits));
    // For 16 bits the shift is done in 32-bit arithmetic, 65536 - 1 = 65535, which still fits the
    // word.
    const uint16_t top = static_cast<uint16_t>((1u << bits) - 1);
    values->clear();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t v = static_cast<uint16_t>(r.Next() & top);
            // The first four pixels are pinned to the extremes and to both sides of the byte
            // limit: with no shift, 255 stays 255 while 256 must saturate instead of wrapping to
            // 0. All four appear only when w is at least 4.
            if (y == 0 && x == 0) v = top;
            if (y == 0 && x == 1) v = 0;
            if (y == 0 && x == 2) v = 255;
            if (y == 0 && x == 3) v = 256;
            values->push_back(v);
            PutWord(src, static_cast<size_t>(y) * pitch + 2 * x, v);
        }
    return src;
}

// The applied shift is bits - 8 - shift, but not below 0: 16 bits with shift 3 gives 5, and 10
// bits with shift 5 gives 0.
struct ShiftCase {
    int bits;
    int shift;
    int applied;
};

TEST(ConversionShift, GreyWordsAtEveryShift) {
    std::vector<ShiftCase> cases = {{16, 0, 8}, {16, 8, 0}, {16, 3, 5}, {10, 0, 2}, {10, 5, 0}};
    for (int shift = 0; shift <= 8; ++shift)
        cases.push_back({12, shift, shift < 4 ? 4 - shift : 0});
    // Rows hold 14 bytes of samples in a pitch of 20, leaving 6 padding bytes to be skipped.
    const int w = 7, h = 3, pitch = 2 * w + 6;
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << c.bits << " shift " << c.shift);
        std::vector<uint16_t> values;
        std::vector<uint8_t> src = GreyWords(w, h, pitch, c.bits, &values);
        std::vector<uint8_t> want;
        // A raised shift brightens, so large values clamp: 12-bit 4095 with shift 3 is 4095 >> 1 =
        // 2047, stored as 255.
        for (uint16_t v : values) want.push_back(Sat(v, c.applied));
        Engine e;
        rzDispSetShift(e.d, c.shift);
        void* planes[1] = {src.data()};
        rzDispSetImageEx(e.d, planes, 1, dfMono, w, h, c.bits, pitch);
        EXPECT_EQ(ReadBits(e.d, w, h), want);
        EXPECT_EQ(rzDispGetAppliedShift(e.d), c.applied);
        EXPECT_EQ(rzDispGetError(e.d), 0u);
    }
}

TEST(ConversionShift, ByteConversionsKeepTheAppliedShift) {
    Engine e;
    EXPECT_EQ(rzDispGetAppliedShift(e.d), 0);
    std::vector<uint16_t> values;
    std::vector<uint8_t> deep = GreyWords(4, 2, 8, 16, &values);
    void* planes[3] = {deep.data(), deep.data(), deep.data()};
    rzDispSetImageEx(e.d, planes, 1, dfMono, 4, 2, 16, 8);
    // The read makes the engine convert; handing the image over is not enough to change the
    // applied shift.
    ReadBits(e.d, 4, 2);
    EXPECT_EQ(rzDispGetAppliedShift(e.d), 8);
    // A hand-over does not reset it, and neither do conversions of byte samples.
    std::vector<uint8_t> bytes(64, 0x40);
    planes[0] = planes[1] = planes[2] = bytes.data();
    const uint32_t byteFormats[] = {dfPlanar3x8, dfYuv422Yuyv, dfYuv422Uyvy,  dfYuv444Uyv,
                                    dfYuv444Yuv, dfRgb24,      dfYuv422Planar};
    for (uint32_t f : byteFormats) {
        SCOPED_TRACE(f);
        // The two 4:4:4 formats get 24 bits to keep their samples at one byte each.
        rzDispSetImageEx(e.d, planes, 3, f, 2, 2, f == dfYuv444Uyv || f == dfYuv444Yuv ? 24 : 16,
                         16);
        // Checked both before and after the read, to tell the effect of the hand-over from that of
        // the conversion.
        EXPECT_EQ(rzDispGetAppliedShift(e.d), 8);
        // An empty result would mean no conversion was returned, and the unchanged shift would
        // then prove nothing.
        ASSERT_FALSE(ReadBits(e.d, 6, 2).empty());
        EXPECT_EQ(rzDispGetAppliedShift(e.d), 8);
    }
}

// The caller's pixels change under a converted image: what is returned and drawn stays
// the first conversion until a new shift asks for another.
TEST(ConversionShift, ConvertsOncePerImageAndShift) {
    rztest::TestWindow window(40, 20);
    TImageDisplay* d = rzDispInit(window.hwnd());
    rzDispSetDisplayMode(d, dmGdiCopy);
    const int w = 8, h = 4, pitch = 16;
    // The pitch is exactly 2 * w, so pixel i sits at byte 2 * i across the whole buffer.
    std::vector<uint8_t> src(pitch * h);
    for (int i = 0; i < w * h; ++i) PutWord(src, 2 * i, 0x0A0);  // 12 bits: 0x0A0 >> 4 = 10
    void* planes[1] = {src.data()};
    rzDispSetImageEx(d, planes, 1, dfMono, w, h, 12, pitch);
    rzDispSetDisplayRectangle(d, 0, 0, w, h);
    rzDispUpdate(d);
    EXPECT_EQ(ReadBits(d, w, h), std::vector<uint8_t>(w * h, 10));
    EXPECT_EQ(rztest::ReadClient(window.hwnd()).at(3, 2), rztest::Rgb(10, 10, 10));

    // Overwritten in place, without a new hand-over. A repeated conversion would give 0x0F0 >> 4 =
    // 15 instead of 10.
    for (int i = 0; i < w * h; ++i) PutWord(src, 2 * i, 0x0F0);
    EXPECT_EQ(ReadBits(d, w, h), std::vector<uint8_t>(w * h, 10));
    rzDispUpdate(d);
    EXPECT_EQ(rztest::ReadClient(window.hwnd()).at(3, 2), rztest::Rgb(10, 10, 10));

    rzDispSetShift(d, 0);  // the shift already set: still current
    EXPECT_EQ(ReadBits(d, w, h), std::vector<uint8_t>(w * h, 10));

    rzDispSetShift(d, 1);  // applied shift 3: 0x0F0 >> 3 = 30
    // Drawn before any read, so the update itself has to notice the new shift. The result 30 also
    // shows that the current pixels were used, since the old ones would give 0x0A0 >> 3 = 20.
    rzDispUpdate(d);
    EXPECT_EQ(rztest::ReadClient(window.hwnd()).at(3, 2), rztest::Rgb(30, 30, 30));
    EXPECT_EQ(ReadBits(d, w, h), std::vector<uint8_t>(w * h, 30));
    EXPECT_EQ(rzDispGetAppliedShift(d), 3);
    EXPECT_EQ(rzDispGetError(d), 0u);
    rzDispDeinit(&d);
}

// A few converted formats drawn into a real window: what GDI shows is what was returned.
TEST(ConversionShift, ConvertedFormatsReachTheWindow) {
    rztest::TestWindow window(64, 32);
    TImageDisplay* d = rzDispInit(window.hwnd());
    rzDispSetDisplayMode(d, dmGdiCopy);
    // With an odd width, each 4:2:2 row ends in the middle of a pixel pair.
    const int w = 9, h = 5;
    struct Case {
        uint32_t format;
        int bits;
        int rowBytes;
        int bytesPerPixel;
    } cases[] = {
        {dfRgb101010, 30, 4 * w, 3},
        {dfYuv422Uyvy, 16, 2 * w, 3},
        {dfBgr3x16, 48, 6 * w, 3},
        {dfMono12PackedLowFirst, 12, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Lcg r(c.format);
        // The packed format passes pitch 0, so its size falls back to w * h * 2 = 90 bytes, more
        // than the 1.5 bytes per pixel that 12-bit samples take.
        std::vector<uint8_t> src(static_cast<size_t>(c.rowBytes ? c.rowBytes : w) * h * 2);
        for (auto& b : src) b = r.Byte();
        void* planes[1] = {src.data()};
        rzDispSetImageEx(d, planes, 1, c.format, w, h, c.bits, c.rowBytes);
        rzDispSetDisplayRectangle(d, 0, 0, w, h);
        rzDispUpdate(d);
        ASSERT_EQ(rzDispGetError(d), 0u);
        const std::vector<uint8_t> bits = ReadBits(d, c.bytesPerPixel * w, h);
        ASSERT_FALSE(bits.empty());
        const rztest::Pixels p = rztest::ReadClient(window.hwnd());
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // ReadBits has already dropped the row padding, so pixels are indexed by y * w + x
                // without a pitch.
                const uint8_t* px = &bits[(y * w + x) * c.bytesPerPixel];
                // One-byte results are grey and fill all three channels; three-byte results are
                // stored B, G, R, so red comes from px[2].
                const uint32_t want = c.bytesPerPixel == 1 ? rztest::Rgb(px[0], px[0], px[0])
                                                           : rztest::Rgb(px[2], px[1], px[0]);
                // Differences are counted so that a bad format reports one number rather than up
                // to 45 separate failures.
                wrong += p.at(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
    rzDispDeinit(&d);
}

}  // namespace

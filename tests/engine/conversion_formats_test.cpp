// Every engine format converted to the bytes its pixel layout and the colour formula give,
// read back through rzDispGetImage.
#include <gtest/gtest.h>

#include <vector>

#include "conversion_test_util.h"
#include "rzDisplay.h"

namespace {

using convtest::Engine;
using convtest::Lcg;
using convtest::Mismatches;
using convtest::PutWord;
using convtest::ReadBits;
using convtest::Sat;
using convtest::YuvToBgr;

// Sends hand-written or seeded random pixels through rzDispSetImageEx and compares the bytes read
// back with an expected image computed here by plain loops. For samples wider than a byte, the
// shift is set on the engine before the image, and the expected shift is the index of the sample's
// top bit, less 7, less the shift set. Helpers build the sources: Packed422 keeps its samples
// beside the packed bytes, and DecodePacked12 is a simple decoder to compare with. Some tests also
// look into the engine's data for stride, scratch buffer and applied shift. Source buffers stay
// alive until the read-back, because an image can be drawn from the caller's own memory.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    Lcg r(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = r.Byte();
    return v;
}

// Covers the formats held in a single plane. The pointer array is local to this call, while the
// pixels behind it belong to the caller.
void SetOne(Engine& e, void* plane, uint32_t format, int w, int h, int bits, int pitch) {
    void* planes[1] = {plane};
    rzDispSetImageEx(e.d, planes, 1, format, w, h, bits, pitch);
}

TEST(ConversionFormats, DibRowsRepackedAt24Bits) {
    const int w = 5, h = 3, pitch = 20;  // a multiple of 4, but not 3w: copied
    std::vector<uint8_t> src = RandomBytes(pitch * h, 1);
    Engine e;
    SetOne(e, src.data(), dfDib, w, h, 24, pitch);
    std::vector<uint8_t> want;
    // Only the first 15 of every 20 source bytes are expected; the 5 bytes of padding must not
    // appear in the output.
    for (int y = 0; y < h; ++y) want.insert(want.end(), &src[y * pitch], &src[y * pitch + 3 * w]);
    EXPECT_EQ(ReadBits(e.d, 3 * w, h), want);
    // The 15 bytes of a row are rounded up to the next multiple of 4.
    EXPECT_EQ(e.data().dibStride_, 16);
}

TEST(ConversionFormats, DibDrawnFromCallersPlane) {
    std::vector<uint8_t> src = RandomBytes(4 * 3 * 2, 2);
    Engine e;
    // Three 32-bit pixels fill exactly 12 bytes, so the rows need no repacking and the read-back
    // must return the caller's own pointer, not a copy.
    SetOne(e, src.data(), dfDib, 3, 2, 32, 12);
    void* bits = nullptr;
    rzDispGetImage(e.d, &bits, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bits, src.data());
}

TEST(ConversionFormats, ThreePlanesToBgr) {
    const int w = 5, h = 3, pitch = 7;
    std::vector<uint8_t> b = RandomBytes(pitch * h, 3), g = RandomBytes(pitch * h, 4),
                         r = RandomBytes(pitch * h, 5);
    Engine e;
    // The first plane supplies blue, the second green and the third red, matching the B,G,R order
    // of the output.
    void* planes[3] = {b.data(), g.data(), r.data()};
    rzDispSetImageEx(e.d, planes, 3, dfPlanar3x8, w, h, 8, pitch);
    std::vector<uint8_t> want;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            want.insert(want.end(), {b[y * pitch + x], g[y * pitch + x], r[y * pitch + x]});
    EXPECT_EQ(ReadBits(e.d, 3 * w, h), want);
}

TEST(ConversionFormats, GreyBytesRepackedWhenPitchIsNotARow) {
    const int w = 5, h = 3, pitch = 9;
    std::vector<uint8_t> src = RandomBytes(pitch * h, 6);
    Engine e;
    SetOne(e, src.data(), dfMono, w, h, 8, pitch);
    std::vector<uint8_t> want;
    for (int y = 0; y < h; ++y) want.insert(want.end(), &src[y * pitch], &src[y * pitch + w]);
    EXPECT_EQ(ReadBits(e.d, w, h), want);
    // Five grey bytes per row round up to a stride of 8.
    EXPECT_EQ(e.data().dibStride_, 8);
}

TEST(ConversionFormats, RgbBytesBecomeBgr) {
    const int w = 5, h = 2, pitch = 16;
    std::vector<uint8_t> src = RandomBytes(pitch * h, 7);
    Engine e;
    SetOne(e, src.data(), dfRgb24, w, h, 32, pitch);  // the bits handed in are not used
    std::vector<uint8_t> want;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &src[y * pitch + 3 * x];
            want.insert(want.end(), {p[2], p[1], p[0]});
        }
    EXPECT_EQ(ReadBits(e.d, 3 * w, h), want);
}

// Words of three 16-bit samples per pixel, blue first: every sample shifted and saturated.
TEST(ConversionFormats, ThreeWordsPerPixel) {
    const int w = 3, h = 2, pitch = 6 * w + 2;
    // A sample has a third of the given bits. At 48 bits the top bit is 15, so shift 3 leaves 15 -
    // 7 - 3 = 5; at 36 bits the top bit is 11, and shift 2 leaves 2.
    struct Case {
        int bits;
        int shift;
        int applied;
    } cases[] = {{48, 0, 8}, {48, 8, 0}, {48, 3, 5}, {30, 0, 2}, {30, 1, 1}, {36, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << c.bits << " shift " << c.shift);
        Lcg rnd(c.bits * 10 + c.shift);
        // Keeps the random samples within their declared width: 30 bits per pixel gives 10-bit
        // samples and the mask 0x3FF.
        const uint32_t mask = (1u << (c.bits / 3)) - 1;
        std::vector<uint8_t> src(pitch * h);
        std::vector<uint8_t> want;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x) {
                const uint16_t v = static_cast<uint16_t>(rnd.Next() & mask);
                PutWord(src, y * pitch + 2 * x, v);
                want.push_back(Sat(v, c.applied));
            }
        Engine e;
        rzDispSetShift(e.d, c.shift);
        SetOne(e, src.data(), dfBgr3x16, w, h, c.bits, pitch);
        EXPECT_EQ(ReadBits(e.d, 3 * w, h), want);
        EXPECT_EQ(rzDispGetAppliedShift(e.d), c.applied);
        // The scratch width counts samples, not pixels: 9 for a row of three pixels.
        EXPECT_EQ(e.data().tempBufW_, 3 * w);
    }
}

TEST(ConversionFormats, Rgb101010Word) {
    // Blue 0x200, green 0x100, red 0x3FF and both top bits set.
    const uint32_t word = 0xC0000000u | (0x200u << 20) | (0x100u << 10) | 0x3FFu;
    // At applied shift 2 the samples become 0x200 >> 2 = 128, 0x100 >> 2 = 64 and 0x3FF >> 2 =
    // 255. At shift 1 blue would be 256 and clamps to 255, and at shift 0 all three clamp. The two
    // top bits of the word must not leak into blue.
    struct Case {
        int shift;
        int applied;
        uint8_t b, g, r;
    } cases[] = {{0, 2, 128, 64, 255}, {1, 1, 255, 128, 255}, {2, 0, 255, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        std::vector<uint8_t> src(4 * 2 * 2);
        for (int i = 0; i < 4; ++i) std::memcpy(&src[4 * i], &word, 4);
        Engine e;
        rzDispSetShift(e.d, c.shift);
        SetOne(e, src.data(), dfRgb101010, 2, 2, 30, 8);
        const std::vector<uint8_t> want = {c.b, c.g, c.r, c.b, c.g, c.r,
                                           c.b, c.g, c.r, c.b, c.g, c.r};
        EXPECT_EQ(ReadBits(e.d, 6, 2), want);
        EXPECT_EQ(rzDispGetAppliedShift(e.d), c.applied);
    }
}

TEST(ConversionFormats, Rgb101010RandomWordsAtEveryAppliedShift) {
    for (int w : {7, 13}) {
        for (int shift : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "w " << w << " shift " << shift);
            // A 10-bit sample has top bit 9, so 2 is left to shift at setting 0. The four padding
            // bytes per row are random and must be skipped.
            const int h = 5, pitch = 4 * w + 4, applied = 2 - shift;
            std::vector<uint8_t> src = RandomBytes(pitch * h, 8 + w);
            Engine e;
            rzDispSetShift(e.d, shift);
            SetOne(e, src.data(), dfRgb101010, w, h, 30, pitch);
            std::vector<uint8_t> want;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t v;
                    std::memcpy(&v, &src[y * pitch + 4 * x], 4);
                    // Blue lies in bits 20 to 29, green in 10 to 19 and red in 0 to 9, so the
                    // fields are taken from high to low to give B,G,R.
                    want.insert(want.end(),
                                {Sat((v >> 20) & 0x3FF, applied), Sat((v >> 10) & 0x3FF, applied),
                                 Sat(v & 0x3FF, applied)});
                }
            EXPECT_EQ(ReadBits(e.d, 3 * w, h), want);
        }
    }
}

// Decodes a packed 12-bit stream pair by pair, then lays the pixels out in rows.
std::vector<uint16_t> DecodePacked12(const std::vector<uint8_t>& s, int pixels, bool lowFirst) {
    std::vector<uint16_t> out;
    // Two pixels share three bytes. The orders differ only in the first pixel, whose low four bits
    // come from b0 or from the low half of b1; the second takes the high half of b1 and all of the
    // third byte either way.
    for (size_t k = 0; out.size() < static_cast<size_t>(pixels); k += 3) {
        const uint8_t b0 = s[k], b1 = s[k + 1];
        out.push_back(lowFirst ? static_cast<uint16_t>(b0 | ((b1 & 0x0F) << 8))
                               : static_cast<uint16_t>((b0 << 4) | (b1 & 0x0F)));
        // With an odd pixel count the last pair has no third byte. For 15 pixels the stream has 23
        // bytes, the last pair starts at byte 21, and this test keeps byte 23 from being read.
        if (out.size() < static_cast<size_t>(pixels))
            out.push_back(static_cast<uint16_t>((b1 >> 4) | (s[k + 2] << 4)));
    }
    return out;
}

TEST(ConversionFormats, Packed12WorkedBytes) {
    std::vector<uint8_t> src = {0x21, 0x43, 0x65};
    Engine e;
    // The pitch of 0 is accepted because these formats are one continuous stream without row
    // padding.
    SetOne(e, src.data(), dfMono12PackedLowFirst, 2, 1, 12, 0);
    EXPECT_EQ(ReadBits(e.d, 2, 1), (std::vector<uint8_t>{50, 101}));  // 0x321, 0x654 >> 4
    EXPECT_EQ(rzDispGetAppliedShift(e.d), 4);
    // The same engine takes a second image, so this also checks that the new format replaces the
    // earlier result.
    SetOne(e, src.data(), dfMono12PackedHighFirst, 2, 1, 12, 0);
    EXPECT_EQ(ReadBits(e.d, 2, 1), (std::vector<uint8_t>{33, 101}));  // 0x213, 0x654 >> 4
}

TEST(ConversionFormats, Packed12FetchRoutinesAddressPairsByIndex) {
    // Pairs 0x21 0x43 0x65 and 0xA9 0xCB 0xED: pixels 2 and 3 are the second pair.
    const uint8_t stream[6] = {0x21, 0x43, 0x65, 0xA9, 0xCB, 0xED};
    EXPECT_EQ(FetchPacked12LowFirst(stream, 0), 0x321);
    EXPECT_EQ(FetchPacked12LowFirst(stream, 1), 0x654);
    // Index 2 starts the pair at byte 3: 0xA9 supplies the low eight bits and the low half of 0xCB
    // the top four, giving 0xBA9. High first, the same two bytes give 0xA9B.
    EXPECT_EQ(FetchPacked12LowFirst(stream, 2), 0xBA9);
    EXPECT_EQ(FetchPacked12LowFirst(stream, 3), 0xEDC);
    EXPECT_EQ(FetchPacked12HighFirst(stream, 0), 0x213);
    EXPECT_EQ(FetchPacked12HighFirst(stream, 1), 0x654);
    EXPECT_EQ(FetchPacked12HighFirst(stream, 2), 0xA9B);
    EXPECT_EQ(FetchPacked12HighFirst(stream, 3), 0xEDC);
}

// Any other fetch routine is called for every pixel, by its index in the stream.
uint16_t FetchIndexTimesSixteen(const uint8_t*, int32_t i) { return static_cast<uint16_t>(i * 16); }

TEST(ConversionFormats, Packed12WithAnotherFetchRoutine) {
    const int w = 5, h = 4;
    std::vector<uint8_t> src(64);
    Engine e;
    // This first conversion sets up the format, the size and the output that the direct call below
    // then fills.
    SetOne(e, src.data(), dfMono12PackedLowFirst, w, h, 12, 0);
    // Calls the unpacking step directly with a routine that ignores the stream. Pixel i yields
    // 16i, and the default shift of 4 for 12-bit samples brings it back to i, so a wrong or
    // skipped index shows at once.
    e.data().UnpackPacked12({w, h}, FetchIndexTimesSixteen);
    std::vector<uint8_t> want;
    for (int i = 0; i < w * h; ++i) want.push_back(static_cast<uint8_t>(i));  // (16 i) >> 4
    EXPECT_EQ(ReadBits(e.d, w, h), want);
}

TEST(ConversionFormats, Packed12PairAcrossRowsIgnoresPitch) {
    // Odd widths make a pair straddle two rows: at 3 x 2, pixel 2 ends the first row and pixel 3,
    // the other half of its pair, starts the second.
    const struct { int w, h; } sizes[] = {{3, 2}, {13, 3}, {16, 2}, {9, 5}};
    for (const auto& size : sizes) {
        const int w = size.w, h = size.h;
        // Exactly (3wh + 1) / 2 bytes: 9 for 3 x 2.
        std::vector<uint8_t> src = RandomBytes((3 * w * h + 1) / 2, 9 + w);
        for (bool lowFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << " low first " << lowFirst);
            const std::vector<uint16_t> px = DecodePacked12(src, w * h, lowFirst);
            std::vector<uint8_t> want;
            for (uint16_t v : px) want.push_back(Sat(v, 4));
            Engine e;
            // The pitch of 1000 is far longer than the stream, so using it to find the second row
            // would leave the buffer.
            SetOne(e, src.data(), lowFirst ? dfMono12PackedLowFirst : dfMono12PackedHighFirst, w, h,
                   12, 1000);
            EXPECT_EQ(ReadBits(e.d, w, h), want);
        }
    }
}

TEST(ConversionFormats, Packed12ReadsNoByteBeyondStream) {
    const struct { int w, h; } sizes[] = {{5, 3}, {11, 1}, {21, 3}, {64, 2}};
    for (const auto& size : sizes) {
        for (bool lowFirst : {true, false}) {
            const int w = size.w, h = size.h;
            SCOPED_TRACE(testing::Message() << w << " x " << h << " low first " << lowFirst);
            // An odd pixel count leaves the last pair half full: 23 bytes for 5 x 3.
            const size_t bytes = (3 * w * h + 1) / 2;
            // The guarded buffer has exactly the stream's length, so a read past the last byte
            // faults instead of returning stray data.
            convtest::GuardedBytes stream(bytes);
            ASSERT_TRUE(stream.ok());
            // One byte more than the stream is generated, but only the stream's own length is
            // copied into the guarded buffer.
            std::vector<uint8_t> src = RandomBytes(bytes + 1, 10 + w);
            std::memcpy(stream.data(), src.data(), bytes);
            const std::vector<uint16_t> px = DecodePacked12(src, w * h, lowFirst);
            std::vector<uint8_t> want;
            for (uint16_t v : px) want.push_back(Sat(v, 0));
            Engine e;
            // The formula gives 11 - 7 - 6 = -2, which is held at 0, so samples above 255 come out
            // as 255.
            rzDispSetShift(e.d, 6);  // 12-bit samples at shift 4 and above: unshifted, saturated
            SetOne(e, stream.data(), lowFirst ? dfMono12PackedLowFirst : dfMono12PackedHighFirst, w,
                   h, 12, w);
            EXPECT_EQ(ReadBits(e.d, w, h), want);
            EXPECT_EQ(rzDispGetAppliedShift(e.d), 0);
        }
    }
}

// Rows that end on either side of a whole 16- or 8-pixel run, odd widths starting every
// other row with the odd member of a pair, each at every applied shift, the last run of the
// last row ending at the stream's last byte.
TEST(ConversionFormats, Packed12RunBoundariesAtEveryShift) {
    for (int w : {7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33}) {
        const int h = 3;
        const size_t bytes = (3 * w * h + 1) / 2;
        convtest::GuardedBytes stream(bytes);
        ASSERT_TRUE(stream.ok());
        std::vector<uint8_t> src = RandomBytes(bytes + 1, 40 + w);
        std::memcpy(stream.data(), src.data(), bytes);
        for (bool lowFirst : {true, false}) {
            const std::vector<uint16_t> px = DecodePacked12(src, w * h, lowFirst);
            for (int applied = 0; applied <= 4; ++applied) {
                SCOPED_TRACE(testing::Message()
                             << w << " low first " << lowFirst << " shift " << applied);
                std::vector<uint8_t> want;
                for (uint16_t v : px) want.push_back(Sat(v, applied));
                Engine e;
                // Runs the shift formula backwards: 12-bit samples allow 4, so setting 4 - applied
                // makes the engine shift by exactly the wanted amount.
                rzDispSetShift(e.d, 4 - applied);
                SetOne(e, stream.data(),
                       lowFirst ? dfMono12PackedLowFirst : dfMono12PackedHighFirst, w, h, 12, w);
                EXPECT_EQ(ReadBits(e.d, w, h), want);
                EXPECT_EQ(rzDispGetAppliedShift(e.d), applied);
            }
        }
    }
}

// Packed 4:2:2 rows: pair k of a row has Y0, Y1 at yIndex[0], yIndex[1] and U, V at uIndex,
// vIndex. V is the same across a row, so an odd last pixel's V is that row's V.
struct Packed422 {
    int w, h, pitch;
    bool wide;  // 10-bit samples in 16-bit words
    std::vector<uint8_t> bytes;
    std::vector<int> y, u, v;  // samples per pixel (u and v of its pair)
    Packed422(int width, int height, bool uyvy, bool wideSamples, uint32_t seed)
        : w(width), h(height), pitch(0), wide(wideSamples) {
        const int sampleBytes = wide ? 2 : 1;
        // Each row ends with two samples of padding: width 5 in bytes gives 10 + 2 = 12, and in
        // words 24. The 0xEE fill marks whatever no pixel writes, including the missing half group
        // of an odd width.
        pitch = 2 * w * sampleBytes + 2 * sampleBytes;
        bytes.assign(static_cast<size_t>(pitch) * h, 0xEE);
        Lcg r(seed);
        const uint32_t mask = wide ? 0x3FF : 0xFF;
        // Gives the position of Y0, U, Y1 and V within a group of four: 0, 1, 2, 3 for Y first and
        // 1, 0, 3, 2 for U first.
        const int order[4] = {uyvy ? 1 : 0, uyvy ? 0 : 1, uyvy ? 3 : 2, uyvy ? 2 : 3};  // Y0 U Y1 V
        for (int row = 0; row < h; ++row) {
            // An odd width stores no V for its last pixel, since V travels with the second pixel
            // of a pair. One V for the whole row keeps the expected colour of that pixel defined.
            const int rowV = static_cast<int>(r.Next() & mask);
            int pairU = 0;
            for (int x = 0; x < w; ++x) {
                const int yy = static_cast<int>(r.Next() & mask);
                // U is drawn only at the first pixel of a pair and reused for the second, so both
                // record the same value while it is stored once.
                if (x % 2 == 0) pairU = static_cast<int>(r.Next() & mask);
                y.push_back(yy);
                u.push_back(pairU);
                v.push_back(rowV);
                // Position within the group of four samples: Y0, U for even x; Y1, V for odd.
                const int base = row * pitch + (x / 2) * 4 * sampleBytes;
                // Even x writes entries 0 and 1 of the order, Y0 and U; odd x writes entries 2 and
                // 3, Y1 and V. For x = 3 in bytes with U first, the group starts at 4, Y goes to 4
                // + 3 and V to 4 + 2.
                Put(base + order[(x % 2) * 2] * sampleBytes, yy);
                Put(base + order[(x % 2) * 2 + 1] * sampleBytes, x % 2 ? rowV : pairU);
            }
        }
    }
    // The offset is in bytes for both sample sizes, so callers scale it themselves.
    void Put(int offset, int value) {
        if (wide) {
            PutWord(bytes, offset, static_cast<uint16_t>(value));
        } else {
            bytes[offset] = static_cast<uint8_t>(value);
        }
    }
    // Shifts and saturates each sample before the colour formula. Doing it afterwards would give
    // other colours, because the formula works on bytes.
    std::vector<uint8_t> Expected(int shift) const {
        std::vector<uint8_t> out(3 * y.size());
        for (size_t i = 0; i < y.size(); ++i)
            YuvToBgr(Sat(y[i], shift), Sat(u[i], shift), Sat(v[i], shift), &out[3 * i]);
        return out;
    }
};

struct Yuv422Case {
    uint32_t format;
    int w;
    bool wide;
    int shift;
    int applied;
};

TEST(ConversionFormats, PackedYuv422) {
    const Yuv422Case cases[] = {
        {dfYuv422Yuyv, 8, false, 0, 0}, {dfYuv422Yuyv, 5, false, 0, 0},
        {dfYuv422Yuyv, 6, true, 0, 2},  {dfYuv422Yuyv, 7, true, 1, 1},
        {dfYuv422Uyvy, 8, false, 0, 0}, {dfYuv422Uyvy, 5, false, 0, 0},
        {dfYuv422Uyvy, 1, false, 0, 0}, {dfYuv422Uyvy, 6, true, 0, 2},
        {dfYuv422Uyvy, 7, true, 2, 0},  {dfYuv422Uyvy, 3, true, 0, 2},
    };
    for (const Yuv422Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " w " << c.w << " wide "
                                        << c.wide << " shift " << c.shift);
        const int h = 3;
        Packed422 img(c.w, h, c.format == dfYuv422Uyvy, c.wide, 100 + c.w);
        Engine e;
        rzDispSetShift(e.d, c.shift);
        // The bit count tells the two layouts apart: 20 stands for two 10-bit samples per pixel
        // stored in words, 16 for two bytes.
        SetOne(e, img.bytes.data(), c.format, c.w, h, c.wide ? 20 : 16, img.pitch);
        std::vector<uint8_t> want = img.Expected(c.applied);
        std::vector<uint8_t> got = ReadBits(e.d, 3 * c.w, h);
        // Three rows of one pixel make three expected pixels, at bytes 0, 3 and 6, and each is
        // replaced in turn.
        if (c.w == 1) {
            // A lone pixel has no V sample: only its Y and U are defined, so compare
            // against the neutral V the kit assumes when none is there.
            YuvToBgr(img.y[0], img.u[0], 128, &want[0]);
            YuvToBgr(img.y[1], img.u[1], 128, &want[3]);
            YuvToBgr(img.y[2], img.u[2], 128, &want[6]);
        }
        EXPECT_EQ(Mismatches(got, want, 1), 0);
        EXPECT_EQ(rzDispGetAppliedShift(e.d), c.applied);
    }
}

TEST(ConversionFormats, PlanarYuv422WithOddPitch) {
    // Half of 7 rounds down to 3, which is just enough for the three chroma samples of a six-pixel
    // row.
    const int w = 6, h = 3, pitch = 7;  // chroma rows 3 bytes apart
    std::vector<uint8_t> yp = RandomBytes(pitch * h, 11), up = RandomBytes(pitch * h, 12),
                         vp = RandomBytes(pitch * h, 13);
    Engine e;
    void* planes[3] = {yp.data(), up.data(), vp.data()};
    rzDispSetImageEx(e.d, planes, 3, dfYuv422Planar, w, h, 8, pitch);
    std::vector<uint8_t> want(3 * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            YuvToBgr(yp[y * pitch + x], up[y * 3 + x / 2], vp[y * 3 + x / 2],
                     &want[3 * (y * w + x)]);
    EXPECT_EQ(Mismatches(ReadBits(e.d, 3 * w, h), want, 1), 0);
}

// The multi-pass conversions run over bands of rows: heights below, at and around a band
// (64 rows of a narrow image, a few rows of a 4095-pixel one) and odd widths, so that every
// band boundary and a short last band is checked against the formula.
struct BandCase {
    int w;
    int h;
};
const BandCase kBandCases[] = {{7, 1},   {7, 63},   {7, 64},    {7, 65},
                               {5, 130}, {4095, 3}, {4095, 11}, {4096, 9}};

TEST(ConversionFormats, PackedYuv422AcrossBands) {
    for (const BandCase& c : kBandCases)
        for (uint32_t format :
             {static_cast<uint32_t>(dfYuv422Yuyv), static_cast<uint32_t>(dfYuv422Uyvy)})
            for (bool wide : {false, true}) {
                SCOPED_TRACE(testing::Message() << "format " << format << " w " << c.w << " h "
                                                << c.h << " wide " << wide);
                Packed422 img(c.w, c.h, format == dfYuv422Uyvy, wide, 7 * c.w + c.h);
                Engine e;
                SetOne(e, img.bytes.data(), format, c.w, c.h, wide ? 20 : 16, img.pitch);
                // With no shift set on the engine, 10-bit samples are shifted by 9 - 7 = 2 and
                // bytes not at all.
                EXPECT_EQ(Mismatches(ReadBits(e.d, 3 * c.w, c.h), img.Expected(wide ? 2 : 0), 1),
                          0);
            }
}

TEST(ConversionFormats, PlanarYuv422AndGreyWordsAcrossBands) {
    for (const BandCase& c : kBandCases) {
        SCOPED_TRACE(testing::Message() << "w " << c.w << " h " << c.h);
        // Planar chroma pairs: an even width; the odd pitch puts chroma rows pitch / 2 apart.
        const int w = c.w + (c.w & 1);
        // The width is even, so adding 3 makes the pitch odd in every case. Width 8 gives pitch 11
        // and chroma rows 5 bytes apart, of which 4 are used.
        const int pitch = w + 3;
        const int half = pitch / 2;
        std::vector<uint8_t> yp = RandomBytes(static_cast<size_t>(pitch) * c.h, c.h),
                             up = RandomBytes(static_cast<size_t>(pitch) * c.h, c.h + 1),
                             vp = RandomBytes(static_cast<size_t>(pitch) * c.h, c.h + 2);
        Engine planar;
        void* planes[3] = {yp.data(), up.data(), vp.data()};
        rzDispSetImageEx(planar.d, planes, 3, dfYuv422Planar, w, c.h, 8, pitch);
        std::vector<uint8_t> want(3 * static_cast<size_t>(w) * c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < w; ++x)
                YuvToBgr(yp[y * pitch + x], up[y * half + x / 2], vp[y * half + x / 2],
                         &want[3 * (static_cast<size_t>(y) * w + x)]);
        EXPECT_EQ(Mismatches(ReadBits(planar.d, 3 * w, c.h), want, 1), 0);

        // 16-bit grey through the shift and the narrowing into its own scratch rows.
        const int wordPitch = 2 * c.w + 2;
        std::vector<uint8_t> words = RandomBytes(static_cast<size_t>(wordPitch) * c.h, c.w);
        std::vector<uint8_t> grey;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const size_t off = static_cast<size_t>(y) * wordPitch + 2 * x;
                // Builds the word from its low and high byte. After a shift by 8 only the high
                // byte is left, so 0x1234 becomes 0x12.
                grey.push_back(Sat(words[off] | (words[off + 1] << 8), 8));
            }
        Engine mono;
        SetOne(mono, words.data(), dfMono, c.w, c.h, 16, wordPitch);
        EXPECT_EQ(ReadBits(mono.d, c.w, c.h), grey);
    }
}

// Packed 4:4:4 in the sample order of the format, bytes or 16-bit words.
struct Yuv444Case {
    uint32_t format;
    int bits;
    int shift;
    int applied;
};

TEST(ConversionFormats, PackedYuv444) {
    // An applied shift of -1 marks the byte layouts, which do no shifting. For words the sample
    // has a third of the bits: 30 gives top bit 9, and shift 1 leaves 1.
    const Yuv444Case cases[] = {
        {dfYuv444Uyv, 24, 0, -1}, {dfYuv444Yuv, 24, 0, -1}, {dfYuv444Uyv, 30, 0, 2},
        {dfYuv444Yuv, 30, 1, 1},  {dfYuv444Uyv, 48, 0, 8},  {dfYuv444Yuv, 48, 8, 0},
    };
    const int w = 5, h = 3;
    for (const Yuv444Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "format " << c.format << " bits " << c.bits << " shift " << c.shift);
        const bool wide = c.bits > 24;
        const int sampleBytes = wide ? 2 : 1;
        // Three padding bytes make the pitch 33 for words, so every second row of 16-bit samples
        // starts at an odd offset.
        const int pitch = 3 * w * sampleBytes + 3;
        const uint32_t mask = (1u << (c.bits / 3)) - 1;
        Lcg r(c.bits + c.shift);
        std::vector<uint8_t> src(pitch * h);
        std::vector<uint8_t> want(3 * w * h);
        // The marker -1 must not reach the saturation as a shift; byte samples are expected
        // unshifted.
        const int s = c.applied < 0 ? 0 : c.applied;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int yuv[3];
                for (int& v : yuv) v = static_cast<int>(r.Next() & mask);
                // The random triple is always in Y, U, V order. Only its place in memory changes,
                // with U stored first for the one format, so the expected colour needs no case of
                // its own.
                const int stored[3] = {c.format == dfYuv444Uyv ? yuv[1] : yuv[0],
                                       c.format == dfYuv444Uyv ? yuv[0] : yuv[1], yuv[2]};
                for (int k = 0; k < 3; ++k) {
                    const size_t off = y * pitch + (3 * x + k) * sampleBytes;
                    if (wide) {
                        PutWord(src, off, static_cast<uint16_t>(stored[k]));
                    } else {
                        src[off] = static_cast<uint8_t>(stored[k]);
                    }
                }
                YuvToBgr(Sat(yuv[0], s), Sat(yuv[1], s), Sat(yuv[2], s), &want[3 * (y * w + x)]);
            }
        Engine e;
        e.data().appliedShift_ = 7;  // the byte branches leave it as they find it
        rzDispSetShift(e.d, c.shift);
        SetOne(e, src.data(), c.format, w, h, c.bits, pitch);
        EXPECT_EQ(Mismatches(ReadBits(e.d, 3 * w, h), want, 1), 0);
        // The byte layouts must still show the 7 planted above, while the word layouts must have
        // overwritten it.
        EXPECT_EQ(rzDispGetAppliedShift(e.d), c.applied < 0 ? 7 : c.applied);
        // Y,U,V bytes go straight through the kit: no scratch image.
        if (c.format == dfYuv444Yuv && !wide) {
            EXPECT_EQ(e.data().tempBuf_, nullptr);
        }
    }
}

TEST(ConversionFormats, Yuv444WorkedSixteenBitSample) {
    // U, Y, V = 0x0123, 0x0456, 0x0789 at applied shift 3: Y, U, V bytes 138, 36, 241.
    uint8_t bgr[3];
    YuvToBgr(138, 36, 241, bgr);
    const std::vector<uint8_t> want = {bgr[0], bgr[1], bgr[2]};
    // Both formats hold the same three samples in a different order, so one expected pixel serves
    // both.
    for (uint32_t format :
         {static_cast<uint32_t>(dfYuv444Uyv), static_cast<uint32_t>(dfYuv444Yuv)}) {
        SCOPED_TRACE(format);
        std::vector<uint8_t> src(6);
        const bool uyv = format == dfYuv444Uyv;
        // The shifted bytes follow from 0x0456 >> 3 = 138, 0x0123 >> 3 = 36 and 0x0789 >> 3 = 241,
        // none of which needs clamping.
        PutWord(src, 0, uyv ? 0x0123 : 0x0456);
        PutWord(src, 2, uyv ? 0x0456 : 0x0123);
        PutWord(src, 4, 0x0789);
        Engine e;
        rzDispSetShift(e.d, 5);  // 16-bit samples: 15 - 7 - 5 = 3
        SetOne(e, src.data(), format, 1, 1, 48, 6);
        EXPECT_EQ(Mismatches(ReadBits(e.d, 3, 1), want, 1), 0);
        EXPECT_EQ(rzDispGetAppliedShift(e.d), 3);
        // Looks at the step between narrowing and colour conversion: the scratch must already hold
        // bytes in Y, U, V order, whichever order the source had.
        const uint8_t* scratch = static_cast<const uint8_t*>(e.data().tempBuf_);
        ASSERT_NE(scratch, nullptr);
        EXPECT_EQ(scratch[0], 138);
        EXPECT_EQ(scratch[1], 36);
        EXPECT_EQ(scratch[2], 241);
    }
}

}  // namespace

// The one-pass operations against the chains of kit steps they replace, on every code path,
// and the unpacking operations against their definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using kittest::Image;

// Compares fused conversions byte for byte with the separate kit calls that should give the same
// pixels, both sides running on the same forced code path. ForEveryPathAndWidth selects a path and
// hands the test body a random generator and a width; the body builds its images, runs both sides
// and compares the rows, leaving padding out. The 12-bit unpacking is held against Pixel12
// instead, and the last test pins values worked out by hand. The selected path is state inside the
// kit, so a PathGuard puts the automatic choice back when a test ends.
const int kRgbToBgr[3] = {2, 1, 0};
// Entry k names the source byte that lands at position k, so U Y0 V Y1 read at 1, 0, 3, 2 gives Y0
// U Y1 V.
const int kUyvyToYuyv[4] = {1, 0, 3, 2};
// The last order repeats channel 1 and drops channel 2: an order need not be a permutation.
const int kOrders[][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {1, 1, 0}};

// SimdPaths finds the paths by selecting them and ends with kit::Init(), so after this call the
// automatic path is active and the caller has to select the one it wants.
std::vector<kit::CodePath> AllPaths() {
    std::vector<kit::CodePath> paths = {kit::CodePath::kScalar};
    for (kit::CodePath p : kittest::SimdPaths()) paths.push_back(p);
    return paths;
}

// Every path's fused result against the chain run on the same path, for every test width.
template <typename Run>
void ForEveryPathAndWidth(Run run) {
    // Declared ahead of the loop so that its destructor also runs on the early returns below.
    kittest::PathGuard guard;
    // A fixed seed makes failures repeatable. The generator runs on through the loops, so two
    // paths see different bytes at the same width; only the two sides within one body share their
    // input.
    std::mt19937 rng(77);
    for (kit::CodePath path : AllPaths()) {
        ASSERT_EQ(kit::SelectCodePath(path), kit::kStatusOk);
        for (int width : kittest::TestWidths()) {
            SCOPED_TRACE(testing::Message() << kittest::PathName(path) << ", width " << width);
            run(rng, width);
            // A failed ASSERT inside run leaves only that body, so the loop has to look for it and
            // stop; otherwise the same fault would be reported again at the remaining widths.
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(KitConvertRows, PackedYuv444ToBgrIsReorderConvertReorder) {
    ForEveryPathAndWidth([](std::mt19937& rng, int w) {
        const int h = 2;
        Image src(3 * w, h, 1, 5);
        src.Fill(rng);
        for (const auto& order : kOrders) {
            // Offsets and paddings differ between the images, so the two sides write at different
            // alignments and the result must not depend on them.
            Image fused(3 * w, h, 3, 2), chained(3 * w, h, 0, 7), yuv(3 * w, h, 0, 0);
            ASSERT_EQ(
                kit::YuvToBgr8uC3R(src.data(), src.step, fused.data(), fused.step, {w, h}, order),
                0);
            // The order applies to the input, bringing it to Y, U, V before the conversion; the
            // swap to B, G, R afterwards is a separate, fixed step.
            ASSERT_EQ(
                kit::SwapChannels8uC3R(src.data(), src.step, yuv.data(), yuv.step, {w, h}, order),
                0);
            ASSERT_EQ(
                kit::YuvToRgb8uC3R(yuv.data(), yuv.step, chained.data(), chained.step, {w, h}), 0);
            ASSERT_EQ(kit::SwapChannels8uC3IR(chained.data(), chained.step, {w, h}, kRgbToBgr), 0);
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(0, std::memcmp(fused.row(y), chained.row(y), 3 * w)) << "row " << y;
        }
    });
}

TEST(KitConvertRows, Packed422ToBgrIsConvertReorder) {
    ForEveryPathAndWidth([](std::mt19937& rng, int w) {
        const int h = 2;
        // Two bytes per pixel: at an odd width the last pair is cut short, and the row ends with a
        // Y and a U but no V.
        Image src(2 * w, h, 1, 3);
        src.Fill(rng);
        Image fused(3 * w, h, 1, 0), chained(3 * w, h, 2, 4);
        ASSERT_EQ(kit::Yuv422ToBgr8uC2C3R(src.data(), src.step, fused.data(), fused.step, {w, h}),
                  0);
        ASSERT_EQ(
            kit::Yuv422ToRgb8uC2C3R(src.data(), src.step, chained.data(), chained.step, {w, h}), 0);
        ASSERT_EQ(kit::SwapChannels8uC3IR(chained.data(), chained.step, {w, h}, kRgbToBgr), 0);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(fused.row(y), chained.row(y), 3 * w)) << "row " << y;
    });
}

// U Y0 V Y1: copied into groups of four bytes, the last half group's two other bytes left as
// they were, every group swapped to Y0 U Y1 V, then converted and reordered.
TEST(KitConvertRows, UyvyToBgrIsSwapConvertReorder) {
    ForEveryPathAndWidth([](std::mt19937& rng, int w) {
        // The group count rounds up: width 5 gives 3 groups, 12 staged bytes, of which the copy
        // fills 10.
        const int h = 2, groups = (w + 1) / 2;
        Image src(2 * w, h, 3, 1);
        src.Fill(rng);
        Image staged(4 * groups, h, 0, 4);
        // Random bytes go in first so that the two left over at an odd width are arbitrary; a
        // result that depended on them would not match the fused row.
        staged.Fill(rng);
        ASSERT_EQ(kit::Copy8uC1R(src.data(), src.step, staged.data(), staged.step, {2 * w, h}), 0);
        // The width here counts groups of four bytes, each holding two pixels.
        ASSERT_EQ(kit::SwapChannels8uC4IR(staged.data(), staged.step, {groups, h}, kUyvyToYuyv), 0);
        Image fused(3 * w, h, 2, 0), chained(3 * w, h, 0, 2);
        ASSERT_EQ(kit::Yuv422ToRgb8uC2C3R(staged.data(), staged.step, chained.data(), chained.step,
                                          {w, h}),
                  0);
        ASSERT_EQ(kit::SwapChannels8uC3IR(chained.data(), chained.step, {w, h}, kRgbToBgr), 0);
        ASSERT_EQ(kit::Uyvy422ToBgr8uC2C3R(src.data(), src.step, fused.data(), fused.step, {w, h}),
                  0);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(fused.row(y), chained.row(y), 3 * w)) << "row " << y;
    });
}

TEST(KitConvertRows, Planar422ToBgrIsConvertReorder) {
    ForEveryPathAndWidth([](std::mt19937& rng, int w) {
        // Chroma width rounds down but stays at least 1: width 5 has two samples per row, so the
        // fifth pixel has none of its own, and width 1 has one.
        const int h = 3, cw = std::max(1, w / 2);
        Image yp(w, h, 1, 2), up(cw, h, 0, 1), vp(cw, h, 2, 0);
        for (Image* p : {&yp, &up, &vp}) p->Fill(rng);
        const uint8_t* planes[3] = {yp.data(), up.data(), vp.data()};
        // The three planes have different paddings, so mixing up their steps would show from the
        // second row on.
        const int steps[3] = {yp.step, up.step, vp.step};
        Image fused(3 * w, h, 0, 0), chained(3 * w, h, 1, 3);
        ASSERT_EQ(kit::Yuv422ToBgr8uP3C3R(planes, steps, fused.data(), fused.step, {w, h}), 0);
        ASSERT_EQ(kit::Yuv422ToRgb8uP3C3R(planes, steps, chained.data(), chained.step, {w, h}), 0);
        ASSERT_EQ(kit::SwapChannels8uC3IR(chained.data(), chained.step, {w, h}, kRgbToBgr), 0);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(fused.row(y), chained.row(y), 3 * w)) << "row " << y;
    });
}

TEST(KitConvertRows, ShiftSaturateIsShiftThenConvert) {
    ForEveryPathAndWidth([](std::mt19937& rng, int w) {
        const int h = 2;
        // Offset and padding are even, which keeps the 16-bit pointers and steps aligned.
        Image src(2 * w, h, 2, 6);
        src.Fill(rng);
        // Up to 7 a sample can still exceed 255 (65535 >> 7 is 511) and must saturate; from 8 on
        // it fits, and from 16 on nothing is left. 40 is beyond even a 32-bit shift, which plain
        // C++ leaves undefined.
        for (uint32_t shift : {0u, 1u, 4u, 7u, 8u, 12u, 15u, 16u, 17u, 40u}) {
            Image shifted(2 * w, h, 0, 2), fused(w, h, 1, 1), chained(w, h, 0, 3);
            ASSERT_EQ(kit::RShiftConvert16u8uC1R(src.as<uint16_t>(), src.step, shift, fused.data(),
                                                 fused.step, {w, h}),
                      0);
            // The shift comes before the saturation: 0x0FF0 >> 4 is 255, while saturating first
            // would give 255 >> 4 = 15.
            ASSERT_EQ(kit::RShiftC16uC1R(src.as<uint16_t>(), src.step, shift,
                                         shifted.as<uint16_t>(), shifted.step, {w, h}),
                      0);
            ASSERT_EQ(kit::Convert16u8uC1R(shifted.as<uint16_t>(), shifted.step, chained.data(),
                                           chained.step, {w, h}),
                      0);
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(0, std::memcmp(fused.row(y), chained.row(y), w))
                    << "shift " << shift << ", row " << y;
        }
    });
}

// 16-bit packed 4:2:2: the fused row against the shift and saturation into a byte row,
// then the byte conversion of either layout.
TEST(KitConvertRows, SixteenBitPacked422IsShiftSaturateThenConvert) {
    ForEveryPathAndWidth([](std::mt19937& rng, int w) {
        const int h = 2;
        Image src(4 * w, h, 2, 6);
        src.Fill(rng);
        for (bool uyvy : {false, true})
            for (uint32_t shift : {0u, 2u, 6u, 8u, 16u}) {
                Image bytes(2 * w, h, 0, 0), fused(3 * w, h, 1, 2), chained(3 * w, h, 0, 0);
                const auto fusedOp =
                    uyvy ? kit::RShiftUyvy422ToBgr16u8uC2C3R : kit::RShiftYuv422ToBgr16u8uC2C3R;
                // The byte conversions are themselves compared with their chains above, so this
                // test adds only the shift and saturation in front of them.
                const auto byteOp = uyvy ? kit::Uyvy422ToBgr8uC2C3R : kit::Yuv422ToBgr8uC2C3R;
                ASSERT_EQ(
                    fusedOp(src.as<uint16_t>(), src.step, shift, fused.data(), fused.step, {w, h}),
                    0);
                // The width counts samples, two per pixel, since this step knows nothing of the
                // packing.
                ASSERT_EQ(kit::RShiftConvert16u8uC1R(src.as<uint16_t>(), src.step, shift,
                                                     bytes.data(), bytes.step, {2 * w, h}),
                          0);
                ASSERT_EQ(byteOp(bytes.data(), bytes.step, chained.data(), chained.step, {w, h}),
                          0);
                for (int y = 0; y < h; ++y)
                    ASSERT_EQ(0, std::memcmp(fused.row(y), chained.row(y), 3 * w))
                        << (uyvy ? "U Y0 V Y1" : "Y0 U Y1 V") << ", shift " << shift << ", row "
                        << y;
            }
    });
}

// Y, U, V bytes as the shift, the saturation and the reorder give them; B, G, R as their
// conversion and the final reorder give them.
TEST(KitConvertRows, SixteenBitYuv444IsShiftReorderConvertReorder) {
    ForEveryPathAndWidth([](std::mt19937& rng, int w) {
        const int h = 2;
        Image src(6 * w, h, 2, 4);
        src.Fill(rng);
        for (const auto& order : kOrders)
            for (uint32_t shift : {0u, 3u, 8u}) {
                Image yuv(3 * w, h, 1, 5), fused(3 * w, h, 0, 1);
                // One call fills two images: the reordered Y, U, V bytes and the B, G, R pixels
                // made from them.
                ASSERT_EQ(kit::RShiftYuvToBgr16u8uC3R(src.as<uint16_t>(), src.step, shift, order,
                                                      yuv.data(), yuv.step, fused.data(),
                                                      fused.step, {w, h}),
                          0);
                Image bytes(3 * w, h, 0, 0), wantYuv(3 * w, h, 0, 0), chained(3 * w, h, 0, 0);
                ASSERT_EQ(kit::RShiftConvert16u8uC1R(src.as<uint16_t>(), src.step, shift,
                                                     bytes.data(), bytes.step, {3 * w, h}),
                          0);
                ASSERT_EQ(kit::SwapChannels8uC3R(bytes.data(), bytes.step, wantYuv.data(),
                                                 wantYuv.step, {w, h}, order),
                          0);
                ASSERT_EQ(kit::YuvToRgb8uC3R(wantYuv.data(), wantYuv.step, chained.data(),
                                             chained.step, {w, h}),
                          0);
                ASSERT_EQ(kit::SwapChannels8uC3IR(chained.data(), chained.step, {w, h}, kRgbToBgr),
                          0);
                for (int y = 0; y < h; ++y) {
                    // Compared first, so a fault in the shift or the reorder is reported before
                    // the conversion that depends on it.
                    ASSERT_EQ(0, std::memcmp(yuv.row(y), wantYuv.row(y), 3 * w)) << "row " << y;
                    ASSERT_EQ(0, std::memcmp(fused.row(y), chained.row(y), 3 * w)) << "row " << y;
                }
            }
    });
}

// Pixel i of a packed 12-bit stream by the layout's definition.
uint32_t Pixel12(const std::vector<uint8_t>& s, int64_t i, bool highFirst) {
    // Two pixels share three bytes, so pixels 4 and 5 both start from byte 6.
    const uint8_t* b = &s[static_cast<size_t>(i / 2 * 3)];
    // The odd member is the same in both layouts: bytes AB CD EF give 0xC | 0xEF0 = 0xEFC.
    if (i & 1) return (b[1] >> 4) | (b[2] << 4);
    // The even member takes the middle byte's low half: AB CD gives 0xABD high first and 0xDAB low
    // first.
    return highFirst ? (b[0] << 4) | (b[1] & 0x0F) : b[0] | ((b[1] & 0x0F) << 8);
}

// Rows starting at either member of a pair, over a stream that ends with the last byte the
// image needs (AddressSanitizer sees any read past it), on every path and shift.
TEST(KitConvertRows, Packed12FollowsTheLayouts) {
    ForEveryPathAndWidth([](std::mt19937& rng, int w) {
        for (int first : {0, 1, 2, 3})
            for (int h : {1, 3}) {
                // Rows follow one another without padding, so the skipped pixels count too, and an
                // odd width makes successive rows start at alternating members of a pair.
                const int64_t pixels = first + static_cast<int64_t>(w) * h;
                // Rounded up to whole bytes: 5 pixels are 60 bits and need 8 bytes.
                std::vector<uint8_t> stream(static_cast<size_t>((3 * pixels + 1) / 2));
                for (auto& b : stream) b = static_cast<uint8_t>(rng());
                for (bool highFirst : {false, true})
                    for (uint32_t shift : {0u, 2u, 4u, 8u, 13u}) {
                        Image dst(w, h, 1, 3);
                        ASSERT_EQ(kit::Packed12To8uC1R(stream.data(), first, shift, dst.data(),
                                                       dst.step, {w, h}, highFirst),
                                  0);
                        for (int y = 0; y < h; ++y)
                            for (int x = 0; x < w; ++x) {
                                const uint32_t v =
                                    Pixel12(stream, first + static_cast<int64_t>(w) * y + x,
                                            highFirst) >>
                                    shift;
                                // Below shift 4 twelve bits may not fit a byte: 0xFFF >> 2 is 1023
                                // and becomes 255.
                                ASSERT_EQ(dst.row(y)[x], std::min(v, 255u))
                                    << "first " << first << ", h " << h << ", high first "
                                    << highFirst << ", shift " << shift << ", pixel " << x << ","
                                    << y;
                            }
                    }
            }
    });
}

TEST(KitConvertRows, WorkedExamples) {
    kittest::PathGuard guard;
    for (kit::CodePath path : AllPaths()) {
        ASSERT_EQ(kit::SelectCodePath(path), kit::kStatusOk);
        // Bytes 0x21 0x43 0x65: 0x321 and 0x654 low byte first, 0x213 and 0x654 high first.
        const uint8_t pair[3] = {0x21, 0x43, 0x65};
        uint8_t out[2];
        ASSERT_EQ(kit::Packed12To8uC1R(pair, 0, 4, out, 2, {2, 1}, false), 0);
        // 0x321 >> 4 is 0x32, and 0x654 >> 4 is 0x65.
        EXPECT_EQ(out[0], 50);
        EXPECT_EQ(out[1], 101);
        ASSERT_EQ(kit::Packed12To8uC1R(pair, 0, 4, out, 2, {2, 1}, true), 0);
        EXPECT_EQ(out[0], 33);
        EXPECT_EQ(out[1], 101);
        // Blue 0x200, green 0x100, red 0x3FF, both top bits set; eight of them, so that the
        // SIMD steps see it too.
        const uint32_t word = 0xC0000000u | (0x200u << 20) | (0x100u << 10) | 0x3FFu;
        std::vector<uint8_t> words(4 * 9);
        for (int i = 0; i < 9; ++i) std::memcpy(&words[4 * i], &word, 4);
        // At shift 1 blue is 512 >> 1 = 256 and saturates, while green is exactly 128. If the top
        // two bits leaked into blue, shift 2 would give 0xE00 >> 2 = 896, hence 255 instead of
        // 128.
        const struct {
            uint32_t shift;
            uint8_t b, g, r;
        } cases[] = {{2, 128, 64, 255}, {1, 255, 128, 255}, {0, 255, 255, 255}};
        for (const auto& c : cases) {
            std::vector<uint8_t> bgr(27);
            ASSERT_EQ(kit::Unpack101010To8uC3R(words.data(), 36, c.shift, bgr.data(), 27, {9, 1}),
                      0);
            for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(bgr[3 * i], c.b) << kittest::PathName(path) << " shift " << c.shift;
                EXPECT_EQ(bgr[3 * i + 1], c.g) << kittest::PathName(path) << " shift " << c.shift;
                EXPECT_EQ(bgr[3 * i + 2], c.r) << kittest::PathName(path) << " shift " << c.shift;
            }
        }
    }
}

}  // namespace

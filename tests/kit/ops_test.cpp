// Copies, reorders, 16-bit operations, planes to packed and the YUV conversions: the reference
// path against the definitions, every SIMD path against the reference, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using kittest::Image;

// Checks the kit's image operations in three ways. Cases() describes each operation as an OpCase
// whose callable hides the differing signatures; the first test builds random images from that
// record, runs the scalar path once, then runs the SIMD paths on copies of the same starting image
// and compares the bytes. The KitOpsReference fixture holds the scalar path against definitions
// spelled out in its tests. The last test passes broken arguments through a table of its own. The
// code path is state inside the kit, so it has to be selected before a run that depends on it.
struct OpCase {
    const char* name;
    // Source images to build; 0 for the in-place cases, whose callable then gets an empty vector.
    int srcPlanes;
    // Bytes in one row of the given plane. In-place cases are asked for plane 0, and the answer
    // sizes the destination.
    std::function<int(int width, int plane)> srcRowBytes;
    // Sizes the destination row unless inPlace is set.
    int dstPixelBytes;
    int align;     // element size: pointers and steps stay multiples of it
    bool inPlace;  // works on the destination image alone
    // Returns nothing: the comparison goes by the bytes left in dst.
    std::function<void(std::vector<Image>& src, Image& dst, kit::Size size)> run;
};

// A rotation is not its own inverse, so applying it backwards gives other bytes, which a plain
// swap would hide.
const int kOrder3[3] = {2, 0, 1};
// Repeats channel 1 and ends with channel 0. When source and destination are the same image, a
// pixel has to be read whole before it is written: storing byte 0 first would destroy the value
// that byte 2 still needs.
const int kOrder3Dup[3] = {1, 1, 0};
// Channel 1 stays where it is while the other three move round in a cycle.
const int kOrder4[4] = {3, 1, 0, 2};
// Orders the engine and callers use (reverse, first pair swapped, identity), each copying
// and in place.
const struct {
    int order[3];
    // Separate names let a failure message tell the order as well as the form of the operation.
    const char* copyName;
    const char* inPlaceName;
} kOrders3[] = {{{2, 1, 0}, "SwapChannels8uC3R 2,1,0", "SwapChannels8uC3IR 2,1,0"},
                {{1, 0, 2}, "SwapChannels8uC3R 1,0,2", "SwapChannels8uC3IR 1,0,2"},
                {{0, 1, 2}, "SwapChannels8uC3R 0,1,2", "SwapChannels8uC3IR 0,1,2"}};

// Row size for a packed image, or for planes of equal width, as the plane index is ignored.
// perPixel is captured by value because the callable outlives this call; Bytes(3) gives 15 at
// width 5.
std::function<int(int, int)> Bytes(int perPixel) {
    return [perPixel](int w, int) { return w * perPixel; };
}

// The fixed cases come first as one list; the variants that differ by shift or by channel order
// are appended in loops. Callables that need such a parameter capture it by value, since the table
// is used after the loops have ended.
std::vector<OpCase> Cases() {
    std::vector<OpCase> cases = {
        {"Copy8uC1R", 1, Bytes(1), 1, 1, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             kit::Copy8uC1R(s[0].data(), s[0].step, d.data(), d.step, z);
         }},
        {"Copy8uC3R", 1, Bytes(3), 3, 1, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             kit::Copy8uC3R(s[0].data(), s[0].step, d.data(), d.step, z);
         }},
        {"Copy16uC1R", 1, Bytes(2), 2, 2, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             kit::Copy16uC1R(s[0].as<uint16_t>(), s[0].step, d.as<uint16_t>(), d.step, z);
         }},
        {"SwapChannels8uC3R", 1, Bytes(3), 3, 1, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             kit::SwapChannels8uC3R(s[0].data(), s[0].step, d.data(), d.step, z, kOrder3);
         }},
        {"SwapChannels8uC3R same image", 0, Bytes(3), 3, 1, true,
         [](std::vector<Image>&, Image& d, kit::Size z) {
             // The copying form given one image as both source and destination, which has to work
             // as if it were in place.
             kit::SwapChannels8uC3R(d.data(), d.step, d.data(), d.step, z, kOrder3Dup);
         }},
        {"SwapChannels8uC3IR", 0, Bytes(3), 3, 1, true,
         [](std::vector<Image>&, Image& d, kit::Size z) {
             kit::SwapChannels8uC3IR(d.data(), d.step, z, kOrder3);
         }},
        {"SwapChannels8uC4IR", 0, Bytes(4), 4, 1, true,
         [](std::vector<Image>&, Image& d, kit::Size z) {
             kit::SwapChannels8uC4IR(d.data(), d.step, z, kOrder4);
         }},
        {"RShiftC16uC1R", 1, Bytes(2), 2, 2, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             kit::RShiftC16uC1R(s[0].as<uint16_t>(), s[0].step, 5, d.as<uint16_t>(), d.step, z);
         }},
        {"RShiftC16uC1IR", 0, Bytes(2), 2, 2, true,
         [](std::vector<Image>&, Image& d, kit::Size z) {
             kit::RShiftC16uC1IR(3, d.as<uint16_t>(), d.step, z);
         }},
        {"Convert16u8uC1R", 1, Bytes(2), 1, 2, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             // The 16-bit source needs alignment 2. One align value serves both images, so the
             // byte destination lands on even offsets and steps too.
             kit::Convert16u8uC1R(s[0].as<uint16_t>(), s[0].step, d.data(), d.step, z);
         }},
        {"Copy8uP3C3R", 3, Bytes(1), 3, 1, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             // One step serves all planes: plane rows are laid out with plane 0's step.
             const uint8_t* planes[3] = {s[0].data(), s[1].data(), s[2].data()};
             kit::Copy8uP3C3R(planes, s[0].step, d.data(), d.step, z);
         }},
        {"YuvToRgb8uC3R", 1, Bytes(3), 3, 1, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             kit::YuvToRgb8uC3R(s[0].data(), s[0].step, d.data(), d.step, z);
         }},
        {"Yuv422ToRgb8uC2C3R", 1, Bytes(2), 3, 1, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             kit::Yuv422ToRgb8uC2C3R(s[0].data(), s[0].step, d.data(), d.step, z);
         }},
        {"Yuv422ToRgb8uP3C3R", 3,
         [](int w, int plane) { return plane == 0 ? w : std::max(1, w / 2); }, 3, 1, false,
         [](std::vector<Image>& s, Image& d, kit::Size z) {
             const uint8_t* planes[3] = {s[0].data(), s[1].data(), s[2].data()};
             // Luma and chroma rows differ in length and padding, so each plane brings its own
             // step.
             const int steps[3] = {s[0].step, s[1].step, s[2].step};
             kit::Yuv422ToRgb8uP3C3R(planes, steps, d.data(), d.step, z);
         }},
    };
    // The one-pass rows.
    cases.push_back({"Yuv422ToBgr8uC2C3R", 1, Bytes(2), 3, 1, false,
                     [](std::vector<Image>& s, Image& d, kit::Size z) {
                         kit::Yuv422ToBgr8uC2C3R(s[0].data(), s[0].step, d.data(), d.step, z);
                     }});
    cases.push_back({"Uyvy422ToBgr8uC2C3R", 1, Bytes(2), 3, 1, false,
                     [](std::vector<Image>& s, Image& d, kit::Size z) {
                         kit::Uyvy422ToBgr8uC2C3R(s[0].data(), s[0].step, d.data(), d.step, z);
                     }});
    cases.push_back({"Yuv422ToBgr8uP3C3R", 3,
                     [](int w, int plane) { return plane == 0 ? w : std::max(1, w / 2); }, 3, 1,
                     false,
                     [](std::vector<Image>& s, Image& d, kit::Size z) {
                         const uint8_t* planes[3] = {s[0].data(), s[1].data(), s[2].data()};
                         const int steps[3] = {s[0].step, s[1].step, s[2].step};
                         kit::Yuv422ToBgr8uP3C3R(planes, steps, d.data(), d.step, z);
                     }});
    // Shift 0 leaves samples whole, 3 still leaves some above 255 to saturate, 8 brings 16 bits
    // exactly into a byte, and 17 is past the sample width.
    for (uint32_t shift : {0u, 3u, 8u, 17u}) {
        cases.push_back({"RShiftConvert16u8uC1R", 1, Bytes(2), 1, 2, false,
                         [shift](std::vector<Image>& s, Image& d, kit::Size z) {
                             kit::RShiftConvert16u8uC1R(s[0].as<uint16_t>(), s[0].step, shift,
                                                        d.data(), d.step, z);
                         }});
        // Four bytes per pixel: two 16-bit samples, a luma and one of the two chromas.
        cases.push_back({"RShiftYuv422ToBgr16u8uC2C3R", 1, Bytes(4), 3, 2, false,
                         [shift](std::vector<Image>& s, Image& d, kit::Size z) {
                             kit::RShiftYuv422ToBgr16u8uC2C3R(s[0].as<uint16_t>(), s[0].step, shift,
                                                              d.data(), d.step, z);
                         }});
        cases.push_back({"RShiftUyvy422ToBgr16u8uC2C3R", 1, Bytes(4), 3, 2, false,
                         [shift](std::vector<Image>& s, Image& d, kit::Size z) {
                             kit::RShiftUyvy422ToBgr16u8uC2C3R(s[0].as<uint16_t>(), s[0].step,
                                                               shift, d.data(), d.step, z);
                         }});
        // The source is passed as bytes with alignment 1, so its 32-bit words may begin at odd
        // addresses.
        cases.push_back({"Unpack101010To8uC3R", 1, Bytes(4), 3, 1, false,
                         [shift](std::vector<Image>& s, Image& d, kit::Size z) {
                             kit::Unpack101010To8uC3R(s[0].data(), s[0].step, shift, d.data(),
                                                      d.step, z);
                         }});
    }
    for (const auto& c : kOrders3) {
        // Points into the namespace-level table, which outlives the callables; a pointer into a
        // copy local to the loop would dangle once the case is run.
        const int* order = c.order;
        cases.push_back({"YuvToBgr8uC3R", 1, Bytes(3), 3, 1, false,
                         [order](std::vector<Image>& s, Image& d, kit::Size z) {
                             kit::YuvToBgr8uC3R(s[0].data(), s[0].step, d.data(), d.step, z, order);
                         }});
        // Six bytes per pixel, three 16-bit samples, hence the alignment of 2.
        cases.push_back({"RShiftYuvToBgr16u8uC3R", 1, Bytes(6), 3, 2, false,
                         [order](std::vector<Image>& s, Image& d, kit::Size z) {
                             // The operation also writes the reordered Y, U, V bytes. The harness
                             // compares a single destination, so they go to a scratch buffer
                             // without padding, made anew for each run.
                             std::vector<uint8_t> yuv(static_cast<size_t>(3 * z.width) * z.height);
                             kit::RShiftYuvToBgr16u8uC3R(s[0].as<uint16_t>(), s[0].step, 2, order,
                                                         yuv.data(), 3 * z.width, d.data(), d.step,
                                                         z);
                         }});
    }
    for (const auto& c : kOrders3) {
        const int* order = c.order;
        cases.push_back({c.copyName, 1, Bytes(3), 3, 1, false,
                         [order](std::vector<Image>& s, Image& d, kit::Size z) {
                             kit::SwapChannels8uC3R(s[0].data(), s[0].step, d.data(), d.step, z,
                                                    order);
                         }});
        // No source image: the random starting contents of the destination are the input.
        cases.push_back({c.inPlaceName, 0, Bytes(3), 3, 1, true,
                         [order](std::vector<Image>&, Image& d, kit::Size z) {
                             kit::SwapChannels8uC3IR(d.data(), d.step, z, order);
                         }});
    }
    return cases;
}

// Draws from 0 to below - 1 and rounds down to a multiple of `of`: 40 and 2 give even numbers from
// 0 to 38, and with 1 the draw stays as it is. Both arguments must be positive, as they serve as
// divisors.
int RandomMultiple(std::mt19937& rng, int below, int of) {
    return static_cast<int>(rng() % below) / of * of;
}

// Every SIMD path writes exactly the reference bytes, row padding included, on images of
// every small width, at unaligned addresses and strides.
TEST(KitOps, EverySimdPathMatchesTheReference) {
    // The loops below leave a forced path selected; this puts the automatic one back, also when an
    // ASSERT returns early.
    kittest::PathGuard guard;
    // Fetched once, before a path is forced: the probe itself selects paths and finishes with
    // kit::Init().
    const auto paths = kittest::SimdPaths();
    std::mt19937 rng(1234);
    for (const OpCase& op : Cases()) {
        for (int width : kittest::TestWidths()) {
            // With one row there is no padding, and the storage ends with the pixels; with three
            // rows, padding lies between them, where a write past a row would show.
            for (int height : {1, 3}) {
                const int a = op.align;
                // Copy8uP3C3R shares one step between its planes.
                const int sharedPad = RandomMultiple(rng, 40, a);
                std::vector<Image> src;
                for (int p = 0; p < op.srcPlanes; ++p) {
                    // The names are C strings, so one side becomes a std::string to compare text
                    // and not pointers. The planes of this case have equal row lengths, so equal
                    // padding gives the equal steps that the single step argument relies on.
                    const int pad = op.name == std::string("Copy8uP3C3R")
                                        ? sharedPad
                                        : RandomMultiple(rng, 40, a);
                    // Offsets range over 0 to 63, beyond the 32 bytes of an AVX2 register, so the
                    // rows start at varied positions within one. Multiples of the element size
                    // keep 16-bit pointers aligned.
                    src.emplace_back(op.srcRowBytes(width, p), height, RandomMultiple(rng, 64, a),
                                     pad);
                    src.back().Fill(rng);
                }
                // An in-place image holds the input, so it is sized as a source; otherwise the
                // width is multiplied by the output pixel size.
                const int dstRow = op.inPlace ? op.srcRowBytes(width, 0) : width * op.dstPixelBytes;
                Image ref(dstRow, height, RandomMultiple(rng, 64, a), RandomMultiple(rng, 40, a));
                ref.Fill(rng);
                // Taken before the reference run. Each path starts from this copy, because
                // in-place operations overwrite their input and because untouched bytes must be
                // equal on both sides for the storage comparison to hold.
                const Image initial = ref;
                // Selected anew for each image, since the loop over the SIMD paths below leaves
                // another path active.
                ASSERT_EQ(kit::SelectCodePath(kit::CodePath::kScalar), kit::kStatusOk);
                op.run(src, ref, {width, height});
                for (kit::CodePath path : paths) {
                    Image out = initial;
                    ASSERT_EQ(kit::SelectCodePath(path), kit::kStatusOk);
                    op.run(src, out, {width, height});
                    // Compares the whole storage, with the bytes ahead of the first row and
                    // between rows, so a vector store that runs over a row's end is caught even
                    // when the pixels are right.
                    ASSERT_EQ(out.storage, ref.storage)
                        << op.name << " on " << kittest::PathName(path) << ", width " << width
                        << ", height " << height;
                }
            }
        }
    }
}

// The reference path against the operations' definitions.
class KitOpsReference : public ::testing::Test {
protected:
    // A fatal failure here keeps googletest from running the test body, so no definition is
    // checked on a different path.
    void SetUp() override {
        ASSERT_EQ(kit::SelectCodePath(kit::CodePath::kScalar), kit::kStatusOk);
    }
    // As a member it is destroyed with the fixture, after the test body, and then brings back the
    // automatic path.
    kittest::PathGuard guard_;
    // googletest makes a new fixture for each test, so the sequence restarts at the same seed and
    // does not depend on which tests ran before.
    std::mt19937 rng_{99};
    // 37 is odd, so rows do not end on a boundary of two, four or more pixels.
    static constexpr int kW = 37, kH = 5;
};

TEST_F(KitOpsReference, CopiesTouchOnlyTheRows) {
    for (int bpp : {1, 2, 3}) {
        // Offsets and paddings are even so that this layout also suits the 16-bit copy: at 2 bytes
        // per pixel the steps are 74 + 10 = 84 and 74 + 22 = 96.
        Image src(kW * bpp, kH, 2, 10), dst(kW * bpp, kH, 4, 22);
        src.Fill(rng_);
        dst.Fill(rng_);
        const Image before = dst;
        const kit::Size size{kW, kH};
        int status = bpp == 1   ? kit::Copy8uC1R(src.data(), src.step, dst.data(), dst.step, size)
                     : bpp == 3 ? kit::Copy8uC3R(src.data(), src.step, dst.data(), dst.step, size)
                                : kit::Copy16uC1R(src.as<uint16_t>(), src.step, dst.as<uint16_t>(),
                                                  dst.step, size);
        ASSERT_EQ(status, kit::kStatusOk);
        // The expectation starts from the destination before the copy and replaces just the rows,
        // so a change to the padding or to the leading bytes fails the comparison.
        Image want = before;
        for (int y = 0; y < kH; ++y) std::memcpy(want.row(y), src.row(y), kW * bpp);
        EXPECT_EQ(dst.storage, want.storage) << bpp << " bytes per pixel";
    }
}

TEST_F(KitOpsReference, ReordersFollowTheOrder) {
    // One array serves both pixel sizes: the three-channel calls use the first three entries,
    // which therefore stay within 0 to 2, and the four-channel call uses all four.
    const int orders[][4] = {{2, 1, 0, 3}, {0, 0, 1, 0}, {1, 2, 0, 3}, {2, 2, 2, 1}};
    for (const auto& order : orders) {
        Image src(kW * 3, kH, 1, 5), dst(kW * 3, kH, 3, 7);
        src.Fill(rng_);
        ASSERT_EQ(
            kit::SwapChannels8uC3R(src.data(), src.step, dst.data(), dst.step, {kW, kH}, order),
            kit::kStatusOk);
        // Taken from the source, which stays unchanged and so remains the original for both
        // three-channel checks.
        Image inPlace = src;
        ASSERT_EQ(kit::SwapChannels8uC3IR(inPlace.data(), inPlace.step, {kW, kH}, order),
                  kit::kStatusOk);
        Image four(kW * 4, kH, 0, 3);
        four.Fill(rng_);
        const Image four0 = four;
        ASSERT_EQ(kit::SwapChannels8uC4IR(four.data(), four.step, {kW, kH}, order), kit::kStatusOk);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int k = 0; k < 4; ++k) {
                    // Index 3 exists in four-byte pixels alone; in a three-byte image it would
                    // reach into the next pixel.
                    if (k < 3) {
                        EXPECT_EQ(dst.row(y)[3 * x + k], src.row(y)[3 * x + order[k]]);
                        EXPECT_EQ(inPlace.row(y)[3 * x + k], src.row(y)[3 * x + order[k]]);
                    }
                    // row() is not a const member and four0 is const, so the address is worked out
                    // by hand: offset, then y steps, then 4 * x plus the channel that the order
                    // names.
                    EXPECT_EQ(four.row(y)[4 * x + k],
                              four0.storage[four0.offset + y * four0.step + 4 * x + order[k]]);
                }
    }
}

TEST_F(KitOpsReference, ShiftsAndSaturation) {
    Image src(kW * 2, kH, 0, 6);
    src.Fill(rng_);
    // 15 is the last shift that can leave a bit; 16, 17 and 40 must all give zero.
    for (uint32_t shift : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 40u}) {
        Image dst(kW * 2, kH, 2, 4);
        ASSERT_EQ(kit::RShiftC16uC1R(src.as<uint16_t>(), src.step, shift, dst.as<uint16_t>(),
                                     dst.step, {kW, kH}),
                  kit::kStatusOk);
        Image inPlace = src;
        ASSERT_EQ(kit::RShiftC16uC1IR(shift, inPlace.as<uint16_t>(), inPlace.step, {kW, kH}),
                  kit::kStatusOk);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint16_t v = reinterpret_cast<uint16_t*>(src.row(y))[x];
                // The test for 15 comes first because v is promoted to int, and shifting that by
                // 40 would be undefined. The wanted zero is therefore stated, not computed.
                const uint16_t want = shift > 15 ? 0 : static_cast<uint16_t>(v >> shift);
                EXPECT_EQ(reinterpret_cast<uint16_t*>(dst.row(y))[x], want) << "shift " << shift;
                EXPECT_EQ(reinterpret_cast<uint16_t*>(inPlace.row(y))[x], want)
                    << "shift " << shift;
            }
    }
    // The values sit on both sides of 255. The last two have the top bit set, and code that took
    // them for signed numbers would saturate them to 0 instead of 255.
    const uint16_t words[] = {0, 1, 254, 255, 256, 4095, 32768, 65535};
    uint8_t bytes[8];
    ASSERT_EQ(kit::Convert16u8uC1R(words, 16, bytes, 8, {8, 1}), kit::kStatusOk);
    const uint8_t want[] = {0, 1, 254, 255, 255, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(bytes, want, 8));
}

TEST_F(KitOpsReference, PlanesToPacked) {
    // The step is 37 + 9 = 46, so reading a plane as if its rows touched would go wrong from the
    // second row.
    const int step = kW + 9;
    std::vector<uint8_t> planes(3 * step * kH);
    for (auto& b : planes) b = static_cast<uint8_t>(rng_());
    // The planes lie one after another in a single buffer, 46 * 5 = 230 bytes apart, and share
    // that one step.
    const uint8_t* p[3] = {planes.data(), planes.data() + step * kH, planes.data() + 2 * step * kH};
    Image dst(kW * 3, kH, 1, 2);
    ASSERT_EQ(kit::Copy8uP3C3R(p, step, dst.data(), dst.step, {kW, kH}), kit::kStatusOk);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(dst.row(y)[3 * x + k], p[k][y * step + x]);
}

// Null pointers, sizes below 1, steps shorter than a row and bad orders fail and write nothing.
TEST(KitOps, BadInputFailsAndWritesNothing) {
    struct Bad {
        const char* name;
        // A common shape for the calls. What an operation needs beyond it, such as an order, a
        // shift or further planes, is fixed inside its callable, so that the variants below vary
        // the same five arguments throughout.
        std::function<int(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, kit::Size)>
            run;
        // Multiplied by the width to give the shortest valid steps; for the planar operations the
        // source size is that of plane 0.
        int srcPixelBytes, dstPixelBytes;
    };
    // Static storage, so the callables can use it without capturing it. It supplies valid second
    // and third planes, which leaves plane 0 as the one whose pointer is varied.
    static uint8_t planeBuf[3][4096];
    // The auto parameters take their types from the std::function above: a const byte pointer for
    // the source and a writable one for the destination.
    const std::vector<Bad> ops = {
        {"Copy8uC1R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::Copy8uC1R(s, ss, d, ds, z);
         },
         1, 1},
        {"Copy8uC3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::Copy8uC3R(s, ss, d, ds, z);
         },
         3, 3},
        {"Copy16uC1R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::Copy16uC1R(reinterpret_cast<const uint16_t*>(s), ss,
                                    reinterpret_cast<uint16_t*>(d), ds, z);
         },
         2, 2},
        {"SwapChannels8uC3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::SwapChannels8uC3R(s, ss, d, ds, z, kOrder3);
         },
         3, 3},
        {"SwapChannels8uC3IR",
         [](auto s, int, auto d, int ds, kit::Size z) {
             // There is no separate source here, so a null source is passed on as a null image.
             return s ? kit::SwapChannels8uC3IR(d, ds, z, kOrder3)
                      : kit::SwapChannels8uC3IR(nullptr, ds, z, kOrder3);
         },
         3, 3},
        {"SwapChannels8uC4IR",
         [](auto s, int, auto d, int ds, kit::Size z) {
             return s ? kit::SwapChannels8uC4IR(d, ds, z, kOrder4)
                      : kit::SwapChannels8uC4IR(nullptr, ds, z, kOrder4);
         },
         4, 4},
        {"RShiftC16uC1R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::RShiftC16uC1R(reinterpret_cast<const uint16_t*>(s), ss, 2,
                                       reinterpret_cast<uint16_t*>(d), ds, z);
         },
         2, 2},
        {"RShiftC16uC1IR",
         [](auto s, int, auto d, int ds, kit::Size z) {
             return kit::RShiftC16uC1IR(2, s ? reinterpret_cast<uint16_t*>(d) : nullptr, ds, z);
         },
         2, 2},
        {"Convert16u8uC1R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::Convert16u8uC1R(reinterpret_cast<const uint16_t*>(s), ss, d, ds, z);
         },
         2, 1},
        {"Copy8uP3C3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             const uint8_t* p[3] = {s, planeBuf[1], planeBuf[2]};
             return kit::Copy8uP3C3R(p, ss, d, ds, z);
         },
         1, 3},
        {"YuvToRgb8uC3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::YuvToRgb8uC3R(s, ss, d, ds, z);
         },
         3, 3},
        {"Yuv422ToRgb8uC2C3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::Yuv422ToRgb8uC2C3R(s, ss, d, ds, z);
         },
         2, 3},
        {"Yuv422ToRgb8uP3C3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             const uint8_t* p[3] = {s, planeBuf[1], planeBuf[2]};
             // The chroma steps are fixed and long enough for a row, so a refusal comes from the
             // varied luma step or the other arguments.
             const int steps[3] = {ss, 2048, 2048};
             return kit::Yuv422ToRgb8uP3C3R(p, steps, d, ds, z);
         },
         1, 3},
        {"YuvToBgr8uC3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::YuvToBgr8uC3R(s, ss, d, ds, z, kOrder3);
         },
         3, 3},
        {"Yuv422ToBgr8uC2C3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::Yuv422ToBgr8uC2C3R(s, ss, d, ds, z);
         },
         2, 3},
        {"Uyvy422ToBgr8uC2C3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::Uyvy422ToBgr8uC2C3R(s, ss, d, ds, z);
         },
         2, 3},
        {"Yuv422ToBgr8uP3C3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             const uint8_t* p[3] = {s, planeBuf[1], planeBuf[2]};
             const int steps[3] = {ss, 2048, 2048};
             return kit::Yuv422ToBgr8uP3C3R(p, steps, d, ds, z);
         },
         1, 3},
        {"RShiftConvert16u8uC1R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::RShiftConvert16u8uC1R(reinterpret_cast<const uint16_t*>(s), ss, 2, d, ds,
                                               z);
         },
         2, 1},
        {"RShiftYuv422ToBgr16u8uC2C3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::RShiftYuv422ToBgr16u8uC2C3R(reinterpret_cast<const uint16_t*>(s), ss, 2, d,
                                                     ds, z);
         },
         4, 3},
        {"RShiftUyvy422ToBgr16u8uC2C3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::RShiftUyvy422ToBgr16u8uC2C3R(reinterpret_cast<const uint16_t*>(s), ss, 2,
                                                      d, ds, z);
         },
         4, 3},
        {"Unpack101010To8uC3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             return kit::Unpack101010To8uC3R(s, ss, 2, d, ds, z);
         },
         4, 3},
        {"RShiftYuvToBgr16u8uC3R",
         [](auto s, int ss, auto d, int ds, kit::Size z) {
             // A valid intermediate buffer with the exact step for the width of 8 used below, so
             // it gives no reason for a refusal.
             static uint8_t yuv[4096];
             return kit::RShiftYuvToBgr16u8uC3R(reinterpret_cast<const uint16_t*>(s), ss, 2,
                                                kOrder3, yuv, 3 * 8, d, ds, z);
         },
         6, 3},
    };
    const int w = 8, h = 4;
    // Far larger than the images described: the widest rows are 8 * 6 = 48 bytes, 192 for four of
    // them.
    std::vector<uint8_t> src(4096, 7);
    for (const Bad& op : ops) {
        // Exactly one row each, the smallest steps allowed, so that one byte less has to be
        // refused.
        const int ss = w * op.srcPixelBytes, ds = w * op.dstPixelBytes;
        struct Variant {
            const char* what;
            bool nullSrc, nullDst;
            kit::Size size;
            int srcStep, dstStep;
        };
        // Each entry starts from a valid call and spoils one kind of argument, so a refusal can be
        // traced to it.
        const Variant variants[] = {
            {"null source", true, false, {w, h}, ss, ds},
            {"null destination", false, true, {w, h}, ss, ds},
            {"zero width", false, false, {0, h}, ss, ds},
            {"zero height", false, false, {w, 0}, ss, ds},
            {"negative width", false, false, {-3, h}, ss, ds},
            {"short source step", false, false, {w, h}, ss - 1, ds},
            {"short destination step", false, false, {w, h}, ss, ds - 1},
            {"negative step", false, false, {w, h}, -ss, -ds},
        };
        for (const Variant& v : variants) {
            // A new buffer for each call; its pattern differs from the source's 7s, so copied
            // source bytes would stand out.
            std::vector<uint8_t> dst(4096, 0xA5);
            // In-place operations take their image as the destination, so a short source step
            // means nothing to them.
            const bool inPlace = std::string(op.name).find("IR") != std::string::npos;
            // A null destination is skipped as well, because the in-place callables already turn
            // the null source into a null image.
            if (inPlace && (v.nullDst || std::string(v.what) == "short source step")) continue;
            const int status = op.run(v.nullSrc ? nullptr : src.data(), v.srcStep,
                                      v.nullDst ? nullptr : dst.data(), v.dstStep, v.size);
            EXPECT_NE(status, kit::kStatusOk) << op.name << ": " << v.what;
            EXPECT_EQ(dst, std::vector<uint8_t>(4096, 0xA5)) << op.name << ": " << v.what;
        }
    }
    // Orders naming a channel that does not exist, null orders, missing planes, short chroma steps.
    std::vector<uint8_t> dst(4096, 0xA5);
    // The calls below share one destination, compared with this copy once, after the last of them.
    const std::vector<uint8_t> untouched = dst;
    // One order goes past the last of three channels and the other below zero, so both ends of the
    // range are covered.
    const int badOrder3[3] = {0, 3, 1}, badOrder4[4] = {0, 1, -1, 2};
    EXPECT_NE(kit::SwapChannels8uC3R(src.data(), 24, dst.data(), 24, {w, h}, badOrder3),
              kit::kStatusOk);
    EXPECT_NE(kit::SwapChannels8uC3IR(dst.data(), 24, {w, h}, badOrder3), kit::kStatusOk);
    EXPECT_NE(kit::SwapChannels8uC4IR(dst.data(), 32, {w, h}, badOrder4), kit::kStatusOk);
    EXPECT_NE(kit::SwapChannels8uC3R(src.data(), 24, dst.data(), 24, {w, h}, nullptr),
              kit::kStatusOk);
    // The missing plane is the last one, so looking at the first entry is not enough; the next
    // call but one leaves out the array itself.
    const uint8_t* twoPlanes[3] = {src.data(), src.data(), nullptr};
    EXPECT_NE(kit::Copy8uP3C3R(twoPlanes, 8, dst.data(), 24, {w, h}), kit::kStatusOk);
    EXPECT_NE(kit::Copy8uP3C3R(nullptr, 8, dst.data(), 24, {w, h}), kit::kStatusOk);
    // Luma and the first chroma plane have just enough, so the refusal must come from the third
    // step.
    const int shortChroma[3] = {9, 4, 3};  // width 9 needs 4 chroma samples per row
    const uint8_t* yuv[3] = {src.data(), src.data(), src.data()};
    EXPECT_NE(kit::Yuv422ToRgb8uP3C3R(yuv, shortChroma, dst.data(), 27, {9, h}), kit::kStatusOk);
    // Here the array of steps is missing while all three planes are present.
    EXPECT_NE(kit::Yuv422ToRgb8uP3C3R(yuv, nullptr, dst.data(), 27, {9, h}), kit::kStatusOk);
    EXPECT_EQ(dst, untouched);
}

}  // namespace

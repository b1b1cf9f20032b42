// The one-pass conversions give exactly the bytes of the chains of kit steps they replace:
// shift, saturation, group swap, colour conversion and the final R,G,B to B,G,R reorder,
// each run as its own whole-image step here.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "conversion_test_util.h"
#include "kit/kit.h"
#include "rzDisplay.h"

namespace {

using convtest::Engine;
using convtest::Lcg;
using convtest::ReadBits;

// Feeds seeded random images to the engine and compares the bytes read back with the same
// conversion built from separate whole-image kit calls. Chain picks the calls for a single-plane
// case: samples wider than a byte first go through ShiftThenSaturate, and the resulting bytes then
// enter the packed 4:2:2 or 4:4:4 chain. AppliedShift predicts the shift the engine arrives at
// from the one set on it before the image. Planar 4:2:2 has a test of its own, because its planes
// have different steps. Comparisons are exact, with no rounding allowance.
const int kRgbToBgr[3] = {2, 1, 0};

// The pitch is in bytes, also for images of 16-bit words, and bytes holds pitch times h of them.
struct Image {
    int w, h, pitch;
    std::vector<uint8_t> bytes;
};

// Six bytes of padding end each row and are random like the pixels, so padding taken for samples
// would show in the result. Six is even, which keeps rows of words on word boundaries.
Image RandomImage(int w, int h, int rowBytes, uint32_t seed) {
    Image img{w, h, rowBytes + 6, {}};
    img.bytes.resize(static_cast<size_t>(img.pitch) * h);
    Lcg r(seed);
    for (auto& b : img.bytes) b = r.Byte();
    return img;
}

const uint16_t* Words(const std::vector<uint8_t>& v) {
    return reinterpret_cast<const uint16_t*>(v.data());
}
uint16_t* Words(std::vector<uint8_t>& v) { return reinterpret_cast<uint16_t*>(v.data()); }

// Samples in 16-bit words to bytes: a right shift by s into a scratch image (when s is not
// 0), then the saturating conversion, `words` per row.
std::vector<uint8_t> ShiftThenSaturate(const Image& img, int words, int s) {
    std::vector<uint8_t> shifted(2 * static_cast<size_t>(words) * img.h),
        out(static_cast<size_t>(words) * img.h);
    const kit::Size size = {words, img.h};
    // A zero shift skips the scratch image and narrows straight from the source. In both branches
    // values above 255 clamp: 0x0FFF gives 255 unshifted, and also 255 after a shift by 4.
    if (s != 0) {
        kit::RShiftC16uC1R(Words(img.bytes), img.pitch, static_cast<uint32_t>(s), Words(shifted),
                           2 * words, size);
        kit::Convert16u8uC1R(Words(shifted), 2 * words, out.data(), words, size);
    } else {
        kit::Convert16u8uC1R(Words(img.bytes), img.pitch, out.data(), words, size);
    }
    return out;
}

// Packed 4:2:2 bytes (2w per row, `step` apart) in groups of four, U Y0 V Y1 swapped first
// over every group (the last half group of an odd width too), then converted and reordered.
std::vector<uint8_t> Packed422Chain(const uint8_t* src, int step, int w, int h, bool uyvy) {
    // Rounding up gives an odd width a whole last group: width 5 has 3 groups, so 12 staged bytes
    // per row, of which the copy below fills 10. The other two keep the 0x5A filler.
    const int groups = (w + 1) / 2;
    std::vector<uint8_t> staged(4 * static_cast<size_t>(groups) * h, 0x5A),
        out(3 * static_cast<size_t>(w) * h);
    kit::Copy8uC1R(src, step, staged.data(), 4 * groups, {2 * w, h});
    // Exchanging the members of each pair turns U Y0 V Y1 into Y0 U Y1 V, the order the conversion
    // below reads.
    const int swap[4] = {1, 0, 3, 2};
    if (uyvy) kit::SwapChannels8uC4IR(staged.data(), 4 * groups, {groups, h}, swap);
    kit::Yuv422ToRgb8uC2C3R(staged.data(), 4 * groups, out.data(), 3 * w, {w, h});
    kit::SwapChannels8uC3IR(out.data(), 3 * w, {w, h}, kRgbToBgr);
    return out;
}

std::vector<uint8_t> Packed444Chain(const uint8_t* src, int step, int w, int h,
                                    const int order[3]) {
    std::vector<uint8_t> yuv(3 * static_cast<size_t>(w) * h), out(yuv.size());
    // The order array names the source position for each output sample: {1, 0, 2} turns U Y V into
    // Y U V, and {0, 1, 2} just drops the row padding.
    kit::SwapChannels8uC3R(src, step, yuv.data(), 3 * w, {w, h}, order);
    kit::YuvToRgb8uC3R(yuv.data(), 3 * w, out.data(), 3 * w, {w, h});
    kit::SwapChannels8uC3IR(out.data(), 3 * w, {w, h}, kRgbToBgr);
    return out;
}

// Brings the top bit of a sample down to bit 7, less the shift the caller set, held between 0 and
// 8. For 12-bit samples (top bit 11) shifts 0, 3 and 8 give 4, 1 and 0.
int AppliedShift(int msbIndex, int shift) { return std::min(std::max(msbIndex - 7 - shift, 0), 8); }

// The top bit index decides the path: above 7 the samples lie in 16-bit words, so the source bytes
// per pixel double.
struct Case {
    const char* name;
    uint32_t format;
    int bits;
    int msbIndex;
    int srcBytesPerPixel;
    int outBytesPerPixel;
};

const Case kCases[] = {
    {"grey 12", dfMono, 12, 11, 2, 1},           {"grey 16", dfMono, 16, 15, 2, 1},
    {"B,G,R 48", dfBgr3x16, 48, 15, 6, 3},       {"Y0 U Y1 V 8", dfYuv422Yuyv, 16, 7, 2, 3},
    {"Y0 U Y1 V 10", dfYuv422Yuyv, 20, 9, 4, 3}, {"U Y0 V Y1 8", dfYuv422Uyvy, 16, 7, 2, 3},
    {"U Y0 V Y1 10", dfYuv422Uyvy, 20, 9, 4, 3}, {"U Y V 8", dfYuv444Uyv, 24, 7, 3, 3},
    {"U Y V 16", dfYuv444Uyv, 48, 15, 6, 3},     {"Y U V 8", dfYuv444Yuv, 24, 7, 3, 3},
    {"Y U V 10", dfYuv444Yuv, 30, 9, 6, 3},
};

std::vector<uint8_t> Chain(const Case& c, const Image& img, int s) {
    const int w = img.w, h = img.h;
    const int kUyv[3] = {1, 0, 2}, kYuv[3] = {0, 1, 2};
    const int* order = c.format == dfYuv444Uyv ? kUyv : kYuv;
    const bool wide = c.msbIndex > 7;
    switch (c.format) {
        case dfMono:
            return ShiftThenSaturate(img, w, s);
        case dfBgr3x16:
            return ShiftThenSaturate(img, 3 * w, s);
        case dfYuv422Yuyv:
        case dfYuv422Uyvy: {
            const bool uyvy = c.format == dfYuv422Uyvy;
            if (!wide) return Packed422Chain(img.bytes.data(), img.pitch, w, h, uyvy);
            // The narrowed rows are tightly packed, so the next step uses 2w as its row distance
            // and no longer the image's pitch.
            const std::vector<uint8_t> bytes = ShiftThenSaturate(img, 2 * w, s);
            return Packed422Chain(bytes.data(), 2 * w, w, h, uyvy);
        }
        default: {
            if (!wide) return Packed444Chain(img.bytes.data(), img.pitch, w, h, order);
            const std::vector<uint8_t> bytes = ShiftThenSaturate(img, 3 * w, s);
            return Packed444Chain(bytes.data(), 3 * w, w, h, order);
        }
    }
}

TEST(ConversionChained, EveryFusedPathGivesTheChainedBytes) {
    for (const Case& c : kCases)
        for (int w : {1, 2, 3, 7, 16, 33, 67, 261})
            for (int shift : {0, 3, 8}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", width " << w << ", shift " << shift);
                const int h = 3;
                const Image img = RandomImage(w, h, w * c.srcBytesPerPixel, 31 * w + shift);
                Engine e;
                rzDispSetShift(e.d, shift);
                void* planes[1] = {const_cast<uint8_t*>(img.bytes.data())};
                rzDispSetImageEx(e.d, planes, 1, c.format, w, h, c.bits, img.pitch);
                const std::vector<uint8_t> got = ReadBits(e.d, w * c.outBytesPerPixel, h);
                // An empty read-back stops the test here, before the comparison.
                ASSERT_FALSE(got.empty());
                EXPECT_EQ(got, Chain(c, img, AppliedShift(c.msbIndex, shift)));
            }
}

TEST(ConversionChained, PlanarYuv422GivesTheChainedBytes) {
    for (int w : {1, 2, 7, 16, 34, 100})
        for (int extra : {0, 1, 5}) {
            SCOPED_TRACE(testing::Message() << "width " << w << ", pitch " << w + extra);
            const int h = 3, pitch = w + extra;
            std::vector<uint8_t> p[3];
            for (int k = 0; k < 3; ++k) {
                Lcg r(17 * w + k);
                // Chroma planes get the full luma size, although their rows are only half a pitch
                // apart.
                p[k].resize(static_cast<size_t>(pitch) * h);
                for (auto& b : p[k]) b = r.Byte();
            }
            Engine e;
            void* planes[3] = {p[0].data(), p[1].data(), p[2].data()};
            rzDispSetImageEx(e.d, planes, 3, dfYuv422Planar, w, h, 8, pitch);
            const uint8_t* kitPlanes[3] = {p[0].data(), p[1].data(), p[2].data()};
            // Chroma steps round down: width 34 with 5 extra bytes has pitch 39, so chroma rows
            // start 19 bytes apart and use 17 samples each.
            const int steps[3] = {pitch, pitch / 2, pitch / 2};
            std::vector<uint8_t> want(3 * static_cast<size_t>(w) * h);
            kit::Yuv422ToRgb8uP3C3R(kitPlanes, steps, want.data(), 3 * w, {w, h});
            kit::SwapChannels8uC3IR(want.data(), 3 * w, {w, h}, kRgbToBgr);
            EXPECT_EQ(ReadBits(e.d, 3 * w, h), want);
        }
}

}  // namespace

// Rescaling to the display rectangle, checked on the pixels that reach a real window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/image_display.h"
#include "engine/rescale_seam.h"
#include "kit/kit.h"
#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

using rztest::Pixels;
using rztest::ReadClient;
using rztest::Rgb;

// Larger than the largest rectangle painted here, 200 x 200, so a strip of border is left to the
// right and below in every test that looks for one.
const int kWinW = 220;
const int kWinH = 210;
const uint32_t kBorder = Rgb(0x20, 0x40, 0x80);
// Repeated as plain numbers in Prefill, and kBorder likewise in the constructor; each pair has to
// be changed together.
const uint32_t kUntouched = Rgb(0x12, 0x34, 0x56);

// The colour a pixel of an 8-, 16-, 24- or 32-bit top-down bitmap shows (grey palette for 8).
uint32_t ColourOf(const uint8_t* bits, int stride, int bpp, int x, int y) {
    // The row offset uses the stride and not the width, since rows may end in padding. The casts
    // make the products size_t before they are added to the pointer.
    const uint8_t* p = bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * (bpp / 8);
    switch (bpp) {
        case 8:
            return Rgb(p[0], p[0], p[0]);
        case 16: {
            const int v = p[0] | (p[1] << 8);  // x555
            // Widens 5 bits to 8 by repeating the top three bits below the rest, so the ends of
            // the range are met: 0 stays 0, 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 =
            // 132.
            auto five = [](int c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
            return Rgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
        }
        // 24- and 32-bit pixels lie in memory as blue, green, red. The fourth byte of a 32-bit
        // pixel has no effect on the colour.
        default:
            return Rgb(p[2], p[1], p[0]);
    }
}

// A bitmap whose neighbouring samples all differ, with rows packed as the engine draws them
// unconverted (widths are multiples of 4).
struct TestImage {
    // stride is the row length in bytes, rounded up to a multiple of 4 as Windows bitmaps need.
    int w, h, bpp, stride;
    std::vector<uint8_t> bytes;
    TestImage(int width, int height, int bitsPerPixel, int seed = 0)
        : w(width), h(height), bpp(bitsPerPixel), stride((bitsPerPixel / 8 * width + 3) & ~3) {
        bytes.assign(static_cast<size_t>(stride) * h, 0);
        // x counts bytes, not pixels. Modulo 256, bytes side by side differ by 37 and bytes above
        // each other by 91, and a seed of 1 adds 13 to every byte, so two images with seeds 0 and
        // 1 differ at each pixel.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < stride; ++x)
                bytes[static_cast<size_t>(y) * stride + x] =
                    static_cast<uint8_t>(x * 37 + y * 91 + seed * 13 + 5);
    }
    uint32_t Colour(int x, int y) const { return ColourOf(bytes.data(), stride, bpp, x, y); }
};

// Nearest neighbour of destination index i: the source pixel under its centre.
int NearestIndex(int i, int srcLen, int dstLen) {
    // This is floor((i + 0.5) * srcLen / dstLen) in whole numbers, so no rounding of fractions can
    // move an index. For 8 to 18, i = 5 gives 11 * 8 / 36 = 2. The last index, dstLen - 1, stays
    // below srcLen, so no clamp is needed.
    return static_cast<int>((2LL * i + 1) * srcLen / (2LL * dstLen));
}

// Bilinear value of one channel, pixel centres aligned, edges replicated.
double Bilinear(const TestImage& img, int channel, double u, double v) {
    // Clamping the coordinates repeats the edge pixels, because the four neighbours of a border
    // position can lie one step outside the image.
    auto sample = [&](int x, int y) {
        x = x < 0 ? 0 : (x >= img.w ? img.w - 1 : x);
        y = y < 0 ? 0 : (y >= img.h ? img.h - 1 : y);
        return static_cast<double>(img.bytes[static_cast<size_t>(y) * img.stride +
                                             static_cast<size_t>(x) * (img.bpp / 8) + channel]);
    };
    // floor is needed for negative positions, where a cast would round towards zero. For u = -0.3
    // it gives x0 = -1 and fx = 0.7; both samples clamp to column 0 and yield the edge value. A
    // cast would give fx = -0.3 and extrapolate.
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    const double top = sample(x0, y0) * (1 - fx) + sample(x0 + 1, y0) * fx;
    const double bottom = sample(x0, y0 + 1) * (1 - fx) + sample(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// The kit's own resize of a whole image to dw x dh, rows at the engine's rescaled stride.
std::vector<uint8_t> KitResize(const TestImage& img, int dw, int dh, int inter) {
    // Also picks the function below, where any count other than 1 or 3 gets the four-channel one,
    // so this helper is meant for 8-, 24- and 32-bit images.
    const int ch = img.bpp / 8;
    const int stride = (ch * dw + 3) & ~3;
    std::vector<uint8_t> out(static_cast<size_t>(stride) * dh, 0);
    int need = 0;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so doesn't
    // compile in a function that returns one.
    EXPECT_EQ(kit::ResizeGetBufSize({0, 0, img.w, img.h}, {0, 0, dw, dh}, ch, inter, &need), 0);
    std::vector<uint8_t> work(static_cast<size_t>(need) + 64);
    auto fn = ch == 1   ? kit::ResizeSqrPixel8uC1R
              : ch == 3 ? kit::ResizeSqrPixel8uC3R
                        : kit::ResizeSqrPixel8uC4R;
    EXPECT_EQ(
        fn(img.bytes.data(), {img.w, img.h}, img.stride, {0, 0, img.w, img.h}, out.data(), stride,
           {0, 0, dw, dh}, double(dw) / img.w, double(dh) / img.h, 0, 0, inter, work.data()),
        0);
    return out;
}

// The size the kit asks for its work buffer. Tests compare it with recorded allocations byte for
// byte, so bw and bh must be those of the bitmap rectangle in use.
int ScratchNeed(int bw, int bh, int dw, int dh, int ch, int inter) {
    int need = 0;
    EXPECT_EQ(kit::ResizeGetBufSize({0, 0, bw, bh}, {0, 0, dw, dh}, ch, inter, &need), 0);
    return need;
}

// The expected size of the buffer for the rescaled picture, its rows rounded up to 64 bytes: 16
// grey pixels take 64 bytes, so 8 rows take 512. This is the allocation size; the rows drawn from
// it are spaced by the smaller stride, such as 20 for 18 grey pixels.
size_t ResizeBufBytes(int dw, int dh, int ch) {
    return static_cast<size_t>((dw * ch + 63) & ~63) * dh;
}

// Every kit allocation is recorded; the one of exactly g_failBytes fails.
std::vector<size_t> g_allocs;
// Zero means that no allocation is made to fail.
size_t g_failBytes = 0;
// Returning true makes the allocation fail. The choice goes by size alone, so the tests that use
// it first assert that the other buffer has a different size.
bool RecordAlloc(size_t bytes) {
    g_allocs.push_back(bytes);
    return g_failBytes != 0 && bytes == g_failBytes;
}

// Gives each test a window, a display and a record of the kit's allocations. ShowScaled hands over
// an image and sets the scale, Paint draws it over the marker colour, and Wrong or Mismatches
// compare the result with a computed picture or a flat colour. ResizeCallCount and g_allocs then
// tell whether the picture was made anew or reused, which the pixels alone can't show.
class Rescale : public testing::Test {
protected:
    Rescale() : window_(kWinW, kWinH) {
        d_ = rzDispInit(window_.hwnd());
        border_ = CreateSolidBrush(RGB(0x20, 0x40, 0x80));
        rzDispSetBackgroundBrush(d_, border_);
        // Copying without GDI scaling, so whatever is scaled was scaled by the engine.
        rzDispSetDisplayMode(d_, dmGdiCopy);
        // Both variables are global and outlive a test, so they are reset here. The hook goes in
        // last, which keeps the allocations of rzDispInit out of the record.
        g_allocs.clear();
        g_failBytes = 0;
        kit::SetAllocFailHook(RecordAlloc);
    }
    ~Rescale() override {
        // Taken out first, so that the teardown neither adds to the record nor meets a failure
        // that a test left switched on.
        kit::SetAllocFailHook(nullptr);
        rzDispDeinit(&d_);
        DeleteObject(border_);
    }
    void Show(TestImage& img) {
        // The display keeps this pointer instead of copying the bytes: later tests change the
        // pixels behind its back and see them drawn. The image therefore has to outlive the
        // painting.
        rzDispSetImage(d_, img.bytes.data(), img.w, img.h, img.bpp, img.stride);
    }
    void ShowScaled(TestImage& img, uint32_t interpolation, int dw, int dh) {
        // The hand-over comes first because in a loop the image of the previous round is already
        // gone, and the new pointer should replace it before any setting changes.
        Show(img);
        rzDispSetInterpolationMode(d_, interpolation);
        rzDispSetDisplayRectangle(d_, 0, 0, dw, dh);
    }
    void Prefill() {
        HDC dc = GetDC(window_.hwnd());
        HBRUSH b = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
        RECT rc = {0, 0, kWinW, kWinH};
        FillRect(dc, &rc, b);
        DeleteObject(b);
        ReleaseDC(window_.hwnd(), dc);
    }
    Pixels Paint() {
        // Filled again on each call; otherwise a drawing that did nothing would leave the previous
        // picture and look like a success.
        Prefill();
        rzDispUpdate(d_);
        return ReadClient(window_.hwnd());
    }
    // Pixels of {0, 0, w, h} that differ from expected(x, y).
    static int Wrong(const Pixels& p, int w, int h,
                     const std::function<uint32_t(int, int)>& expected) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += p.at(x, y) != expected(x, y);
        return n;
    }
    static int Mismatches(const Pixels& p, int l, int t, int r, int b, uint32_t colour) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += p.at(x, y) != colour;
        return n;
    }
    static std::function<uint32_t(int, int)> NearestOf(const TestImage& img, int dw, int dh) {
        // Holds the image by reference and the sizes by value, so the returned function mustn't be
        // used after the image is gone.
        return [&img, dw, dh](int x, int y) {
            return img.Colour(NearestIndex(x, img.w, dw), NearestIndex(y, img.h, dh));
        };
    }

    rztest::TestWindow window_;
    TImageDisplay* d_ = nullptr;
    HBRUSH border_ = nullptr;
};

TEST_F(Rescale, NearestMatchesIndependentReferenceAtEveryDepth) {
    struct Case {
        int bpp, w, h, dw, dh;
    } cases[] = {
        {8, 8, 4, 16, 8},   {24, 8, 4, 16, 8},
        {32, 8, 4, 16, 8},  // factor 2: every pixel doubled
        {8, 12, 5, 31, 13}, {24, 12, 5, 31, 13},
        {32, 12, 5, 7, 3},  // uneven factors, down too
    };
    // The uneven sizes show errors that a factor of 2 hides. In 12 to 7, column 6 comes from 13 *
    // 12 / 14 = 11, the last image column, so the far edge is tested too.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bpp << " bpp " << c.w << "x" << c.h << " -> " << c.dw << "x" << c.dh);
        TestImage img(c.w, c.h, c.bpp);
        ShowScaled(img, imNearestNeighbour, c.dw, c.dh);
        const Pixels p = Paint();
        EXPECT_EQ(rzDispGetError(d_), 0u);
        EXPECT_EQ(Wrong(p, c.dw, c.dh, NearestOf(img, c.dw, c.dh)), 0);
        // The border begins right where the picture ends, so a picture drawn one column too wide
        // or too narrow fails as well.
        EXPECT_EQ(Mismatches(p, c.dw, 0, kWinW, c.dh, kBorder), 0);
        EXPECT_EQ(Mismatches(p, 0, c.dh, kWinW, kWinH, kBorder), 0);
    }
}

TEST_F(Rescale, InterpolationModesPickTheirKernel) {
    struct Case {
        uint32_t mode;
        int inter;
    } modes[] = {{imLinear, kit::kInterLinear},
                 {imCubic, kit::kInterCubic},
                 {imNearestNeighbour, kit::kInterNearest},
                 {7, kit::kInterNearest}};
    // Uneven factors in both directions, so that the kernels give different results. Mode 7 is
    // none of the named modes and is expected to act as nearest neighbour.
    const int dw = 29, dh = 17;
    for (int bpp : {8, 24, 32}) {
        TestImage img(12, 7, bpp);
        // These pictures come from the same kit as the engine's, so they prove which kernel was
        // chosen, not that it computes correctly. The tests against NearestIndex and Bilinear
        // cover that.
        const std::vector<uint8_t> linear = KitResize(img, dw, dh, kit::kInterLinear);
        const std::vector<uint8_t> cubic = KitResize(img, dw, dh, kit::kInterCubic);
        const std::vector<uint8_t> nearest = KitResize(img, dw, dh, kit::kInterNearest);
        // The image must tell the kernels apart, or this test could not see a wrong one.
        ASSERT_NE(linear, cubic);
        ASSERT_NE(linear, nearest);
        ASSERT_NE(cubic, nearest);
        for (const Case& c : modes) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, mode " << c.mode);
            const std::vector<uint8_t>& want = c.inter == kit::kInterLinear  ? linear
                                               : c.inter == kit::kInterCubic ? cubic
                                                                             : nearest;
            const int stride = (bpp / 8 * dw + 3) & ~3;
            ShowScaled(img, c.mode, dw, dh);
            const Pixels p = Paint();
            EXPECT_EQ(Wrong(p, dw, dh,
                            [&](int x, int y) { return ColourOf(want.data(), stride, bpp, x, y); }),
                      0);
        }
    }
}

TEST_F(Rescale, LinearAgreesWithIndependentBilinear) {
    TestImage img(8, 4, 24);
    const int dw = 20, dh = 11;
    ShowScaled(img, imLinear, dw, dh);
    const Pixels p = Paint();
    int worst = 0;
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            // Maps the centre of a window pixel to image coordinates. x = 0 gives 0.5 * 8 / 20 -
            // 0.5 = -0.3 and x = 19 gives 7.3, so both ends reach past the outer pixel centres and
            // test the repeated edges.
            const double u = (x + 0.5) * img.w / dw - 0.5, v = (y + 0.5) * img.h / dh - 0.5;
            const uint32_t got = p.at(x, y);
            for (int c = 0; c < 3; ++c) {
                const int drawn = static_cast<int>((got >> (8 * c)) & 0xFF);  // c 0 is blue
                const int want = static_cast<int>(std::lround(Bilinear(img, c, u, v)));
                worst = std::max(worst, std::abs(drawn - want));
            }
        }
    }
    // One step of difference is allowed, since two correct calculations may round a channel
    // differently. It is the worst channel of the whole picture that counts, so one bad pixel
    // can't hide in an average.
    EXPECT_LE(worst, 1);
}

TEST_F(Rescale, FlatImageStaysFlatInEveryKernel) {
    for (int bpp : {8, 24, 32}) {
        for (uint32_t mode :
             {uint32_t{imLinear}, uint32_t{imCubic}, uint32_t{imNearestNeighbour}}) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, mode " << mode);
            TestImage img(8, 4, bpp);
            // Replaces the pattern with one colour. The channels get 0x30, 0x70, 0xB0 and, at 32
            // bits, 0xF0, all different, so mixed-up channels would show. A kernel whose weights
            // don't add up to one, or one that pulls in values from outside the image, would
            // change the colour.
            for (int y = 0; y < img.h; ++y)
                for (int x = 0; x < img.w * bpp / 8; ++x)
                    img.bytes[static_cast<size_t>(y) * img.stride + x] =
                        static_cast<uint8_t>(bpp == 8 ? 0x9A : 0x30 + 0x40 * (x % (bpp / 8)));
            ShowScaled(img, mode, 37, 19);
            const Pixels p = Paint();
            EXPECT_EQ(Mismatches(p, 0, 0, 37, 19, img.Colour(0, 0)), 0);
        }
    }
}

TEST_F(Rescale, BitmapOriginAppliesInsideTheRescaledPicture) {
    TestImage img(120, 100, 24);
    Show(img);
    rzDispSetInterpolationMode(d_, imNearestNeighbour);
    // The scale is 200 / 100 = 2, and the origin of 10 counts in rescaled pixels, not image
    // pixels. Window column 0 thus shows image column (0 + 10) / 2 = 5, and column 189 shows
    // column 99.
    rzDispSetBitmapRectangle(d_, 10, 0, 100, 100);
    rzDispSetDisplayRectangle(d_, 0, 0, 200, 200);
    const Pixels p = Paint();
    EXPECT_EQ(rzDispGetError(d_), 0u);
    // The first 100 x 100 image pixels doubled; its columns 10 to 199 from the left edge.
    EXPECT_EQ(Wrong(p, 190, 200, [&](int x, int y) { return img.Colour((x + 10) / 2, y / 2); }), 0);
    // Skipping 10 of the 200 rescaled columns leaves 190, and the 10 columns missing from the
    // display rectangle are filled as border.
    EXPECT_EQ(Mismatches(p, 190, 0, kWinW, 200, kBorder), 0);
}

TEST_F(Rescale, OverlayGetsTheRescaledSourceRectangle) {
    struct Seen {
        int calls = 0;
        int32_t args[8] = {};
    } seen;
    // Captures nothing, because only then does a lambda convert to the plain function pointer the
    // callback needs. The record travels through user instead.
    auto record = [](HDC, HWND, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx,
                     int32_t dy, int32_t dw, int32_t dh, void* user) -> int {
        Seen* s = static_cast<Seen*>(user);
        ++s->calls;
        const int32_t a[8] = {sx, sy, sw, sh, dx, dy, dw, dh};
        std::memcpy(s->args, a, sizeof a);
        return 0;
    };
    TestImage img(12, 8, 24);
    Show(img);
    rzDispSetDisplayMode(d_, dmGdiStretch);
    rzDispSetOverlayCallbackFunction(d_, record, &seen);
    rzDispSetInterpolationMode(d_, imNearestNeighbour);
    rzDispSetBitmapRectangle(d_, 3, 2, 8, 4);
    rzDispSetDisplayRectangle(d_, 0, 0, 16, 8);
    const Pixels p = Paint();
    ASSERT_EQ(seen.calls, 1);
    // The source size has become the rescaled 16 x 8 while the origin (3, 2) stays as it was set.
    // That leaves 16 - 3 = 13 columns and 8 - 2 = 6 rows to draw.
    const int32_t want[8] = {3, 2, 16, 8, 0, 0, 16, 8};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(seen.args[i], want[i]) << i;
    // Rescaled picture columns 3 to 15 and rows 2 to 7 reach the window.
    EXPECT_EQ(Wrong(p, 13, 6, [&](int x, int y) { return img.Colour((x + 3) / 2, (y + 2) / 2); }),
              0);
}

TEST_F(Rescale, OtherDepthsAreDrawnAsWithoutInterpolation) {
    TestImage img(8, 4, 16);
    for (uint32_t mode : {uint32_t{dmGdiStretch}, uint32_t{dmGdiCopy}}) {
        SCOPED_TRACE(testing::Message() << "display mode " << mode);
        rzDispSetDisplayMode(d_, mode);
        Show(img);
        rzDispSetDisplayRectangle(d_, 0, 0, 16, 8);
        rzDispSetInterpolationMode(d_, imNone);
        const Pixels plain = Paint();
        // The counter runs on across tests and updates, so it is the difference that means
        // something. It and the allocation record are taken after the plain drawing, so they cover
        // the interpolated one alone.
        const uint64_t before = rzengine::ResizeCallCount();
        g_allocs.clear();
        rzDispSetInterpolationMode(d_, imNearestNeighbour);
        const Pixels interpolated = Paint();
        EXPECT_EQ(rzDispGetError(d_), 0u);
        EXPECT_EQ(interpolated.data, plain.data);
        EXPECT_EQ(rzengine::ResizeCallCount(), before);
        EXPECT_TRUE(g_allocs.empty());
        void* bits = nullptr;
        uint32_t pitch = 0;
        rzDispGetImage(d_, &bits, nullptr, nullptr, nullptr, &pitch);
        // The caller's own memory comes back with its own pitch, 8 pixels of 2 bytes, so no
        // rescaled picture was put in its place.
        EXPECT_EQ(bits, img.bytes.data());
        EXPECT_EQ(pitch, 16u);
    }
}

TEST_F(Rescale, NoRescaleWithoutAScaleOrWithoutArea) {
    struct Case {
        int bpp, dw, dh;
        bool rescaled;
    } cases[] = {
        {8, 8, 4, false}, {24, 8, 4, false}, {32, 8, 4, false},  // same size as the bitmap
        {8, 9, 4, true},  {24, 8, 5, true},                      // one axis differs
        {8, 0, 4, false}, {24, 8, 0, false},                     // no display area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bpp -> " << c.dw << "x" << c.dh);
        TestImage img(8, 4, c.bpp);
        ShowScaled(img, imLinear, c.dw, c.dh);
        (void)rzDispGetError(d_);
        // Read after the settings and before Paint, so exactly the resizes of this one drawing are
        // counted.
        const uint64_t before = rzengine::ResizeCallCount();
        g_allocs.clear();
        Paint();
        EXPECT_EQ(rzDispGetError(d_), 0u);
        EXPECT_EQ(rzengine::ResizeCallCount() - before, c.rescaled ? 1u : 0u);
        if (!c.rescaled) {
            EXPECT_TRUE(g_allocs.empty());
        }
        void* bits = nullptr;
        rzDispGetImage(d_, &bits, nullptr, nullptr, nullptr, nullptr);
        // Both directions are checked: the caller's pointer comes back when nothing was rescaled,
        // and a different one when something was.
        EXPECT_EQ(bits == img.bytes.data(), !c.rescaled);
    }
    // A bitmap rectangle without area: nothing to rescale either.
    TestImage img(8, 4, 8);
    // Linear interpolation is still set from the last case and 8 x 4 to 16 x 8 is a real scale, so
    // the missing area alone can keep the resize away.
    Show(img);
    rzDispSetDisplayRectangle(d_, 0, 0, 16, 8);
    rzDispSetBitmapRectangle(d_, 0, 0, 0, 4);
    const uint64_t before = rzengine::ResizeCallCount();
    Paint();
    EXPECT_EQ(rzengine::ResizeCallCount(), before);
}

TEST_F(Rescale, GetImageHandsBackTheRescaledPictureUntilReconverted) {
    TestImage img(8, 4, 8);
    ShowScaled(img, imNearestNeighbour, 18, 6);
    Paint();
    void* bits = nullptr;
    uint32_t w = 0, h = 0, bpp = 0, pitch = 0;
    rzDispGetImage(d_, &bits, &w, &h, &bpp, &pitch);
    // Has to stop the test on failure, as the pixels behind the pointer are read below.
    ASSERT_NE(bits, nullptr);
    EXPECT_NE(bits, img.bytes.data());
    EXPECT_EQ(w, 18u);
    EXPECT_EQ(h, 6u);
    EXPECT_EQ(bpp, 8u);
    // 18 grey pixels are padded to the next multiple of 4.
    EXPECT_EQ(pitch, 20u);
    int wrong = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 18; ++x)
            wrong += ColourOf(static_cast<uint8_t*>(bits), 20, 8, x, y) !=
                     img.Colour(NearestIndex(x, 8, 18), NearestIndex(y, 4, 6));
    EXPECT_EQ(wrong, 0);

    // A new display size without a drawing: still the picture drawn last, with its own stride.
    rzDispSetDisplayRectangle(d_, 0, 0, 40, 30);
    void* again = nullptr;
    rzDispGetImage(d_, &again, &w, &h, nullptr, &pitch);
    // Width and height follow the new setting at once, while pointer and pitch still describe the
    // 18 x 6 picture. Reading the memory with the new width would run over the ends of its rows.
    EXPECT_EQ(again, bits);
    EXPECT_EQ(pitch, 20u);
    EXPECT_EQ(w, 40u);
    EXPECT_EQ(h, 30u);

    // A shift change reconverts: the image at its own size and stride.
    rzDispSetShift(d_, 3);
    rzDispGetImage(d_, &again, nullptr, nullptr, nullptr, &pitch);
    // The rescaled picture is dropped as soon as the shift changes, without waiting for a drawing.
    // An 8-bit image needs no conversion here, so the converted picture is the caller's memory.
    EXPECT_EQ(again, img.bytes.data());
    EXPECT_EQ(pitch, 8u);
    EXPECT_EQ(rzDispGetError(d_), 0u);
}

TEST_F(Rescale, HeaderFollowsTheDrawnPicture) {
    TestImage img(8, 4, 24);
    ShowScaled(img, imNearestNeighbour, 13, 7);
    Paint();
    const BITMAPINFOHEADER& rescaled = d_->data()->pBmi_->bmiHeader;
    EXPECT_EQ(rescaled.biWidth, 13);  // stride 40 holds 13 pixels
    EXPECT_EQ(rescaled.biHeight, -7);

    rzDispSetInterpolationMode(d_, imNone);
    rzDispSetDisplayRectangle(d_, 0, 0, 8, 4);
    const Pixels p = Paint();
    // Fetched again and not read through the earlier reference, in case the rebuilt header lies
    // elsewhere.
    const BITMAPINFOHEADER& converted = d_->data()->pBmi_->bmiHeader;
    EXPECT_EQ(converted.biWidth, 8);
    EXPECT_EQ(converted.biHeight, -4);
    EXPECT_EQ(Wrong(p, 8, 4, [&](int x, int y) { return img.Colour(x, y); }), 0);
    EXPECT_EQ(rzDispGetError(d_), 0u);
}

TEST_F(Rescale, MadeOncePerChange) {
    // The two images differ at each pixel, so the colours in the window tell whether a picture was
    // made before or after the change of the caller's bytes.
    const TestImage before(8, 4, 8), after(8, 4, 8, 1);
    TestImage img = before;
    ShowScaled(img, imNearestNeighbour, 16, 8);
    Paint();
    void* first = nullptr;
    rzDispGetImage(d_, &first, nullptr, nullptr, nullptr, nullptr);

    // The caller's pixels change without a hand-over: a reused picture keeps the old ones.
    std::copy(after.bytes.begin(), after.bytes.end(), img.bytes.begin());
    // The steps build on each other, so their order matters. resizes is the number expected for
    // the change and the drawing together, and originX the number of rescaled columns skipped at
    // the left. A change of interpolation mode alone expects 0: the picture made with the old
    // kernel stays in use.
    struct Step {
        const char* what;
        std::function<void()> change;
        uint64_t resizes;
        int originX;
    } steps[] = {
        {"nothing", [] {}, 0, 0},
        {"interpolation mode alone", [&] { rzDispSetInterpolationMode(d_, imCubic); }, 0, 0},
        {"back to nearest", [&] { rzDispSetInterpolationMode(d_, imNearestNeighbour); }, 0, 0},
        {"same display rectangle again", [&] { rzDispSetDisplayRectangle(d_, 0, 0, 16, 8); }, 0, 0},
        {"bitmap origin", [&] { rzDispSetBitmapRectangle(d_, 1, 0, 8, 4); }, 1, 1},
        {"nothing after it", [] {}, 0, 1},
        {"bitmap origin back", [&] { rzDispSetBitmapRectangle(d_, 0, 0, 8, 4); }, 1, 0},
        {"display size", [&] { rzDispSetDisplayRectangle(d_, 0, 0, 24, 12); }, 1, 0},
        {"shift", [&] { rzDispSetShift(d_, 2); }, 1, 0},
        {"new hand-over", [&] { Show(img); }, 1, 0},
        {"nothing at the end", [] {}, 0, 0},
    };
    // Stays true from the first remake on. Until then both the old pixels and the very same buffer
    // are expected.
    bool remade = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Taken before the change, so a resize made by the setter itself would be counted too.
        const uint64_t calls = rzengine::ResizeCallCount();
        s.change();
        const Pixels p = Paint();
        EXPECT_EQ(rzengine::ResizeCallCount() - calls, s.resizes);
        if (s.resizes != 0) remade = true;
        void* bits = nullptr;
        uint32_t w = 0, h = 0;
        rzDispGetImage(d_, &bits, &w, &h, nullptr, nullptr);
        EXPECT_NE(bits, img.bytes.data());
        if (!remade) {
            EXPECT_EQ(bits, first);
        }
        // Always made from the converted picture, never from the previous rescaled one.
        const TestImage& shown = remade ? after : before;
        // With an origin of 1 the 16 columns lose their first one, so 15 are compared and window
        // column x shows rescaled column x + 1.
        const int dw = static_cast<int>(w), dh = static_cast<int>(h), ox = s.originX;
        EXPECT_EQ(Wrong(p, dw - ox, dh,
                        [&](int x, int y) {
                            return shown.Colour(NearestIndex(x + ox, 8, dw),
                                                NearestIndex(y, 4, dh));
                        }),
                  0);
    }
}

TEST_F(Rescale, ModeZeroDrawsTheConvertedPictureAndLeavesTheRescaledOneCurrent) {
    TestImage img(8, 4, 8);
    rzDispSetDisplayMode(d_, dmGdiStretch);
    ShowScaled(img, imNearestNeighbour, 16, 8);
    Paint();
    const TestImage original = img;
    const TestImage changed(8, 4, 8, 1);
    // Overwrites the bytes in place, so the display's pointer stays valid. From here on old pixels
    // mean the stored rescaled picture, and new ones mean the caller's memory.
    std::copy(changed.bytes.begin(), changed.bytes.end(), img.bytes.begin());  // behind its back

    rzDispSetInterpolationMode(d_, imNone);
    const Pixels plain = Paint();
    // The converted picture is the caller's memory itself, stretched by the drawing.
    EXPECT_EQ(Wrong(plain, 16, 8, [&](int x, int y) { return img.Colour(x / 2, y / 2); }), 0);

    const uint64_t before = rzengine::ResizeCallCount();
    rzDispSetInterpolationMode(d_, imNearestNeighbour);
    const Pixels again = Paint();
    // Drawing without interpolation didn't make the stored picture stale: it is used again with
    // the old pixels and without a resize.
    EXPECT_EQ(rzengine::ResizeCallCount(), before);
    EXPECT_EQ(Wrong(again, 16, 8, NearestOf(original, 16, 8)), 0);
}

TEST_F(Rescale, BuffersAreReallocatedOnlyWhenNeeded) {
    TestImage grey(8, 4, 8);
    ShowScaled(grey, imNearestNeighbour, 16, 8);
    g_allocs.clear();
    Paint();
    int largest = ScratchNeed(8, 4, 16, 8, 1, kit::kInterNearest);
    // The order counts as well: the work buffer is allocated first, then the buffer for the
    // picture.
    EXPECT_EQ(g_allocs, (std::vector<size_t>{size_t(largest), ResizeBufBytes(16, 8, 1)}));

    // Stale, same sizes: made again in the buffers it has.
    g_allocs.clear();
    rzDispSetBitmapRectangle(d_, 1, 0, 8, 4);
    Paint();
    EXPECT_TRUE(g_allocs.empty());

    // A larger work need grows the work buffer only; a smaller one after it keeps it.
    const int linear = ScratchNeed(8, 4, 16, 8, 1, kit::kInterLinear);
    ASSERT_GT(linear, largest);
    g_allocs.clear();
    rzDispSetInterpolationMode(d_, imLinear);
    // A new mode alone doesn't remake the picture, so the origin is moved to make it stale. Only
    // then is the larger work buffer asked for.
    rzDispSetBitmapRectangle(d_, 0, 0, 8, 4);
    Paint();
    EXPECT_EQ(g_allocs, std::vector<size_t>{size_t(linear)});
    // Follows the largest size the work buffer has reached. It never shrinks here, so later steps
    // expect an allocation only above this mark.
    largest = linear;
    g_allocs.clear();
    rzDispSetInterpolationMode(d_, imNearestNeighbour);
    rzDispSetBitmapRectangle(d_, 1, 0, 8, 4);
    Paint();
    EXPECT_TRUE(g_allocs.empty());

    // Another channel count at the same display size: a new resize buffer.
    TestImage colour(8, 4, 24);
    // Three channels need 48 bytes a row, rounded up to 64, so the buffer is 512 bytes just as for
    // grey. A new one is expected all the same: the channel count decides, not the byte count. The
    // hand-over also ends the origin of 1, as the check below starts at column 0.
    Show(colour);
    g_allocs.clear();
    Paint();
    std::vector<size_t> want;
    const int need3 = ScratchNeed(8, 4, 16, 8, 3, kit::kInterNearest);
    // How much the kit asks for is its own affair, so the expectation is computed from its answer
    // and not fixed.
    if (need3 > largest) want.push_back(size_t(need3));
    largest = std::max(largest, need3);
    want.push_back(ResizeBufBytes(16, 8, 3));
    EXPECT_EQ(g_allocs, want);
    EXPECT_EQ(Wrong(ReadClient(window_.hwnd()), 16, 8, NearestOf(colour, 16, 8)), 0);

    // A new image of the same depth and another size: the buffers stay.
    TestImage other(12, 6, 24);
    Show(other);
    g_allocs.clear();
    Paint();
    const int needOther = ScratchNeed(12, 6, 16, 8, 3, kit::kInterNearest);
    EXPECT_EQ(g_allocs,
              needOther > largest ? std::vector<size_t>{size_t(needOther)} : std::vector<size_t>{});
    largest = std::max(largest, needOther);

    // A new display size: a new resize buffer.
    rzDispSetDisplayRectangle(d_, 0, 0, 30, 9);
    g_allocs.clear();
    Paint();
    want.clear();
    const int need = ScratchNeed(12, 6, 30, 9, 3, kit::kInterNearest);
    if (need > largest) want.push_back(size_t(need));
    // 30 pixels of 3 bytes make 90, rounded up to 128, times 9 rows: 1152 bytes.
    want.push_back(ResizeBufBytes(30, 9, 3));
    EXPECT_EQ(g_allocs, want);
    EXPECT_EQ(Wrong(ReadClient(window_.hwnd()), 30, 9, NearestOf(other, 30, 9)), 0);
    EXPECT_EQ(rzDispGetError(d_), 0u);
}

TEST_F(Rescale, ResizeBufferFailureReportsOnceAndDrawsNothingUntilTheSizeChanges) {
    TestImage img(8, 4, 24);
    rzDispSetDisplayMode(d_, dmGdiStretch);
    ShowScaled(img, imNearestNeighbour, 16, 8);
    g_failBytes = ResizeBufBytes(16, 8, 3);
    // The hook fails by size, so with equal sizes the work buffer would fail instead and this
    // would test the wrong path.
    ASSERT_NE(g_failBytes, size_t(ScratchNeed(8, 4, 16, 8, 3, kit::kInterNearest)));

    Pixels p = Paint();
    EXPECT_EQ(rzDispGetError(d_), 1u);
    // The picture area keeps the marker while the border is still filled, so the failure costs the
    // picture and not the whole drawing.
    EXPECT_EQ(Mismatches(p, 0, 0, 16, 8, kUntouched), 0);
    EXPECT_EQ(Mismatches(p, 16, 0, kWinW, 8, kBorder), 0);
    void* bits = nullptr;
    rzDispGetImage(d_, &bits, nullptr, nullptr, nullptr, nullptr);
    // With no rescaled picture to offer, the converted one is handed back.
    EXPECT_EQ(bits, img.bytes.data());

    // No new attempt, no new report, still nothing of the image.
    g_allocs.clear();
    p = Paint();
    EXPECT_EQ(rzDispGetError(d_), 0u);
    // The failed size is remembered, so repeated painting doesn't try the same allocation again
    // and again. The error of the first attempt doesn't come back either.
    EXPECT_TRUE(g_allocs.empty());
    EXPECT_EQ(Mismatches(p, 0, 0, 16, 8, kUntouched), 0);

    // Without interpolation the converted picture is drawn as ever.
    rzDispSetInterpolationMode(d_, imNone);
    p = Paint();
    EXPECT_EQ(Wrong(p, 16, 8, [&](int x, int y) { return img.Colour(x / 2, y / 2); }), 0);
    rzDispSetInterpolationMode(d_, imNearestNeighbour);
    p = Paint();
    // Switching interpolation off and on doesn't clear the remembered failure, since the display
    // size is still the one that failed.
    EXPECT_EQ(Mismatches(p, 0, 0, 16, 8, kUntouched), 0);
    EXPECT_EQ(rzDispGetError(d_), 0u);

    // A new display size tries again.
    rzDispSetDisplayRectangle(d_, 0, 0, 24, 12);
    // The hook is still set to fail 512 bytes, but this size needs 128 * 12 = 1536, so the new
    // attempt succeeds.
    p = Paint();
    EXPECT_EQ(rzDispGetError(d_), 0u);
    EXPECT_EQ(Wrong(p, 24, 12, NearestOf(img, 24, 12)), 0);
}

TEST_F(Rescale, WorkBufferFailureIsSilentAndDrawsNothingUntilMoreIsNeeded) {
    TestImage img(8, 4, 8);
    ShowScaled(img, imNearestNeighbour, 16, 8);
    const int nearest = ScratchNeed(8, 4, 16, 8, 1, kit::kInterNearest);
    g_failBytes = size_t(nearest);
    ASSERT_NE(g_failBytes, ResizeBufBytes(16, 8, 1));

    Pixels p = Paint();
    // Unlike a failed picture buffer, a failed work buffer reports no error; the missing picture
    // is the only sign.
    EXPECT_EQ(rzDispGetError(d_), 0u);
    EXPECT_EQ(Mismatches(p, 0, 0, 16, 8, kUntouched), 0);
    EXPECT_EQ(Mismatches(p, 0, 8, kWinW, kWinH, kBorder), 0);

    g_allocs.clear();
    p = Paint();
    EXPECT_TRUE(g_allocs.empty());
    EXPECT_EQ(Mismatches(p, 0, 0, 16, 8, kUntouched), 0);

    // A larger need is a new attempt.
    ASSERT_GT(ScratchNeed(8, 4, 16, 8, 1, kit::kInterCubic), nearest);
    // Here the mode alone is enough for a new attempt, as there is no finished picture to go on
    // using and the cubic kernel needs more than the size that failed.
    rzDispSetInterpolationMode(d_, imCubic);
    p = Paint();
    EXPECT_EQ(rzDispGetError(d_), 0u);
    const std::vector<uint8_t> want = KitResize(img, 16, 8, kit::kInterCubic);
    EXPECT_EQ(Wrong(p, 16, 8, [&](int x, int y) { return ColourOf(want.data(), 16, 8, x, y); }), 0);
}

// The image ends where readable memory ends, so a read past it faults.
class GuardedImage {
public:
    explicit GuardedImage(const TestImage& img) {
        // One x86 page. Protection applies to whole pages, so the image has to end on a page
        // boundary and must fit into a single page; the largest one used here is 8 * 4 * 3 = 96
        // bytes.
        page_ = 4096;
        base_ = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
        // Places the last image byte directly before the page without access, so reading even one
        // byte too many stops the test program.
        bits_ = base_ + page_ - img.bytes.size();
        std::memcpy(bits_, img.bytes.data(), img.bytes.size());
    }
    // MEM_RELEASE needs a size of 0 and the address VirtualAlloc returned, which is why base_ is
    // kept apart from bits_.
    ~GuardedImage() { VirtualFree(base_, 0, MEM_RELEASE); }
    uint8_t* bits() const { return bits_; }

private:
    size_t page_;
    uint8_t* base_;
    uint8_t* bits_;
};

TEST_F(Rescale, BitmapRectangleBeyondTheImageReadsOnlyTheImage) {
    for (int bpp : {8, 24}) {
        TestImage img(8, 4, bpp);
        GuardedImage guarded(img);
        for (uint32_t mode :
             {uint32_t{imNearestNeighbour}, uint32_t{imLinear}, uint32_t{imCubic}}) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, mode " << mode);
            // Calls the display directly because Show would hand over the vector's memory, which
            // has no guarded page behind it.
            rzDispSetImage(d_, guarded.bits(), img.w, img.h, bpp, img.stride);
            rzDispSetInterpolationMode(d_, mode);
            rzDispSetDisplayRectangle(d_, 0, 0, 20, 12);
            Paint();  // the whole resize buffer now holds image pixels
            // The rectangle is 2 columns and 2 rows larger than the image, and 20 / 10 and 12 / 6
            // both scale by 2. The image can thus fill 16 x 8 of the 20 x 12 picture. As the
            // buffer is full of pixels from the drawing before, the rest turns black only if it is
            // cleared.
            rzDispSetBitmapRectangle(d_, 0, 0, 10, 6);
            const Pixels p = Paint();
            EXPECT_EQ(rzDispGetError(d_), 0u);
            // What no image pixel reaches is black, at its scale of 2.
            EXPECT_EQ(Mismatches(p, 16, 0, 20, 12, Rgb(0, 0, 0)), 0);
            EXPECT_EQ(Mismatches(p, 0, 8, 20, 12, Rgb(0, 0, 0)), 0);
            // Exact colours are compared for nearest neighbour alone, as the other kernels blend
            // neighbouring pixels. For those the black area and the guarded page are the test.
            if (mode == imNearestNeighbour) {
                EXPECT_EQ(Wrong(p, 16, 8, [&](int x, int y) { return img.Colour(x / 2, y / 2); }),
                          0);
            }
        }
    }
}

}  // namespace

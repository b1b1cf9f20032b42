// Square-pixel resize: the written region, identity, known small cases, kernels against a
// double-precision evaluation (enlarging and shrinking, which filter in opposite orders), the
// work-buffer size, SIMD paths against the reference at many ratios, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using kittest::Image;

// Picks the entry point by channel count, so one test body can loop over the layouts. A count
// other than 1 or 3 falls through to the four-channel function. The three functions must share one
// signature for the conditional expression to have a single type.
int ResizeC(int channels, const uint8_t* src, kit::Size srcSize, int srcStep, kit::Rect srcRoi,
            uint8_t* dst, int dstStep, kit::Rect dstRoi, double xf, double yf, double xs, double ys,
            int inter, uint8_t* buffer) {
    auto fn = channels == 1   ? kit::ResizeSqrPixel8uC1R
              : channels == 3 ? kit::ResizeSqrPixel8uC3R
                              : kit::ResizeSqrPixel8uC4R;
    return fn(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, xf, yf, xs, ys, inter, buffer);
}

// Filled by position in the tests, so reordering the fields silently changes what the tables mean.
// The factors are destination pixels per source pixel and the shifts are in destination pixels:
// destination = source * factor + shift, measured from pixel edges.
struct Call {
    int channels, inter;
    kit::Size srcSize;
    kit::Rect srcRoi, dstRoi;
    double xf, yf, xs, ys;
    // May be larger than `dstRoi`, which leaves pixels around the region where a stray write can
    // be seen.
    int dstW, dstH;  // destination image
};

// A call run on fresh images: src from `rng` (or constant), dst prefilled with 0xEE.
struct Resized {
    Image src, dst;
    int status;
    // The constructor makes the call, but leaves judging `status` to the test. A negative
    // `constant` keeps the random source, while 0 to 255 replaces it.
    Resized(const Call& c, std::mt19937& rng, int constant = -1)
        : src(c.srcSize.width * c.channels, c.srcSize.height, 3, 5),
          dst(c.dstW * c.channels, c.dstH, 1, 7),
          status(0) {
        src.Fill(rng);
        // The whole storage is overwritten, not just the image rows, so a read past a row's end
        // would still see the same value.
        if (constant >= 0)
            std::fill(src.storage.begin(), src.storage.end(), static_cast<uint8_t>(constant));
        std::fill(dst.storage.begin(), dst.storage.end(), 0xEE);
        int bytes = 0;
        EXPECT_EQ(kit::ResizeGetBufSize(c.srcRoi, c.dstRoi, c.channels, c.inter, &bytes),
                  kit::kStatusOk);
        // Exactly the size asked for, at an odd address, with a guard behind it.
        std::vector<uint8_t> buffer(bytes + 1 + 64, 0x5A);
        // The call starts one byte into the vector, which keeps byte 0 as a guard in front of the
        // work area and makes an aligned buffer unlikely.
        status = ResizeC(c.channels, src.data(), c.srcSize, src.step, c.srcRoi, dst.data(),
                         dst.step, c.dstRoi, c.xf, c.yf, c.xs, c.ys, c.inter, buffer.data() + 1);
        EXPECT_EQ(buffer[0], 0x5A);
        // The guard covers indices `bytes + 1` to `bytes + 64`, the last of which is the vector's
        // final byte.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(buffer[bytes + 1 + i], 0x5A) << "work buffer overrun";
    }
    const uint8_t* px(int x, int y, int channels) { return dst.row(y) + x * channels; }
};

// A destination pixel is written when its centre maps into the (clipped) source region.
bool Written(const Call& c, int x, int y) {
    // Inverts the mapping for one axis. `v` is the destination pixel's centre in source edge
    // coordinates, and the interval is half open: a centre exactly on `lo` is written, one exactly
    // on `hi` is not.
    auto inside = [](int d, int roiStart, int roiLen, int lo, int hi, double f, double s) {
        const double v = (d + 0.5 - s) / f;
        return d >= roiStart && d < roiStart + roiLen && v >= lo && v < hi;
    };
    // The source region may stick out of the image, and only the part inside counts. A region
    // starting at -3 with width 30 over a 13 pixel wide image becomes 0 to 13.
    const int x0 = std::max(0, c.srcRoi.x),
              x1 = std::min(c.srcSize.width, c.srcRoi.x + c.srcRoi.width);
    const int y0 = std::max(0, c.srcRoi.y),
              y1 = std::min(c.srcSize.height, c.srcRoi.y + c.srcRoi.height);
    return inside(x, c.dstRoi.x, c.dstRoi.width, x0, x1, c.xf, c.xs) &&
           inside(y, c.dstRoi.y, c.dstRoi.height, y0, y1, c.yf, c.ys);
}

// Cubic convolution kernel with a = -0.5. It is 1 at distance 0 and 0 at distances 1 and 2, so a
// centre that falls exactly on a source pixel returns that pixel unchanged. Between 1 and 2 it is
// negative, which is where overshoot comes from.
double Keys(double d) {
    d = std::fabs(d);
    const double a = -0.5;
    if (d <= 1) return (a + 2) * d * d * d - (a + 3) * d * d + 1;
    if (d < 2) return a * d * d * d - 5 * a * d * d + 8 * a * d - 4 * a;
    return 0;
}

// The same kernels in double precision, edges replicated at the source region.
double Reference(const Call& c, Image& src, int dx, int dy, int ch) {
    // The clipped region, not the image, bounds the taps: pixels that exist just outside the
    // region must not influence the result.
    const int x0 = std::max(0, c.srcRoi.x),
              x1 = std::min(c.srcSize.width, c.srcRoi.x + c.srcRoi.width);
    const int y0 = std::max(0, c.srcRoi.y),
              y1 = std::min(c.srcSize.height, c.srcRoi.y + c.srcRoi.height);
    // The trailing -0.5 turns edge coordinates into sample positions, where an integer means the
    // centre of that source pixel. With factor 2 and no shift, `dx` 0 gives 0.5 / 2 - 0.5 = -0.25.
    const double cx = (dx + 0.5 - c.xs) / c.xf - 0.5, cy = (dy + 0.5 - c.ys) / c.yf - 0.5;
    // Floor is needed because a plain cast rounds toward zero: -0.25 would become 0 instead of -1
    // and the taps would move by a pixel.
    const int ix = static_cast<int>(std::floor(cx)), iy = static_cast<int>(std::floor(cy));
    // Cubic uses four taps per axis, from one before the base pixel to two after it; linear uses
    // two.
    const int lo = c.inter == kit::kInterCubic ? -1 : 0, hi = c.inter == kit::kInterCubic ? 2 : 1;
    // Distances are in source pixels and are not scaled by the factor, so shrinking does not widen
    // the kernel and source pixels between the taps are skipped.
    auto weight = [&](double d) {
        return c.inter == kit::kInterCubic ? Keys(d) : std::max(0.0, 1 - std::fabs(d));
    };
    double sum = 0;
    for (int j = lo; j <= hi; ++j)
        for (int i = lo; i <= hi; ++i) {
            // Just the pixel fetched is clamped; the weights below use the unclamped position.
            // Taps beyond the edge therefore add their weight to the edge pixel, and the weights
            // still sum to 1.
            const int sx = std::clamp(ix + i, x0, x1 - 1), sy = std::clamp(iy + j, y0, y1 - 1);
            sum +=
                weight(cx - (ix + i)) * weight(cy - (iy + j)) * src.row(sy)[sx * c.channels + ch];
        }
    // Cubic can leave the byte range. The result is not rounded, which is one reason the
    // comparison allows a difference of 1.
    return std::clamp(sum, 0.0, 255.0);
}

// Several tests pick entries by index modulo 3, so adding an entry here or to `kChannels` means
// changing that arithmetic too.
const int kInters[] = {kit::kInterNearest, kit::kInterLinear, kit::kInterCubic};
const int kChannels[] = {1, 3, 4};

// Every interpolation of the call: nothing outside the written region changes, and linear and
// cubic are within 1 of the double-precision kernels.
void ExpectRegionAndKernels(Call c, std::mt19937& rng) {
    for (int inter : kInters) {
        // Replaces whatever the caller's table holds in `inter`. The call was passed by value, so
        // the table itself stays as it was, while the shared `rng` moves on and gives the next
        // round a different source.
        c.inter = inter;
        Resized r(c, rng);
        // A fatal assertion returns from this helper, not from the test that called it, so the
        // caller still goes on to its next geometry.
        ASSERT_EQ(r.status, kit::kStatusOk);
        for (int y = 0; y < c.dstH; ++y)
            for (int x = 0; x < c.dstW; ++x) {
                const uint8_t* p = r.px(x, y, c.channels);
                for (int k = 0; k < c.channels; ++k) {
                    // Nearest gets just this outside check here. Its pixel values are compared in
                    // NearestPicksThePixelUnderTheCentre.
                    if (!Written(c, x, y)) {
                        ASSERT_EQ(p[k], 0xEE)
                            << "written outside at " << x << "," << y << ", inter " << inter;
                    } else if (inter != kit::kInterNearest) {
                        ASSERT_NEAR(p[k], Reference(c, r.src, x, y, k), 1.0)
                            << "at " << x << "," << y << " channel " << k << ", inter " << inter;
                    }
                }
            }
    }
}

TEST(KitResize, FactorOneIsIdentity) {
    std::mt19937 rng(5);
    for (int ch : kChannels)
        for (int inter : kInters) {
            // With factor 1 the centres fall exactly on source samples, where linear and cubic
            // weigh the pixel itself by 1 and its neighbours by 0. Byte equality can therefore be
            // demanded without a tolerance.
            const Call c{ch, inter, {23, 9}, {0, 0, 23, 9}, {0, 0, 23, 9}, 1.0, 1.0, 0, 0, 23, 9};
            Resized r(c, rng);
            ASSERT_EQ(r.status, kit::kStatusOk);
            for (int y = 0; y < 9; ++y)
                EXPECT_EQ(0, std::memcmp(r.dst.row(y), r.src.row(y), 23 * ch))
                    << ch << " channels, inter " << inter;
        }
}

// The engine's call: the whole source onto the whole destination. A flat image stays flat,
// and exactly the destination region is written.
TEST(KitResize, EngineCallFillsTheRegionExactly) {
    std::mt19937 rng(6);
    // Source width and height, then destination width and height. The set includes 1x1 at either
    // end, sources narrower than four cubic taps, and 640x3 to 17x9, which shrinks one axis while
    // enlarging the other.
    const int sizes[][4] = {{7, 5, 3, 2},    {3, 2, 7, 5}, {64, 48, 333, 101},
                            {640, 3, 17, 9}, {1, 1, 5, 4}, {5, 4, 1, 1}};
    for (const auto& s : sizes)
        for (int ch : kChannels)
            for (int inter : kInters) {
                // The destination image is two columns and one row larger than the region, so an
                // overrun to the right or below hits prefilled bytes.
                const Call c{ch,
                             inter,
                             {s[0], s[1]},
                             {0, 0, s[0], s[1]},
                             {0, 0, s[2], s[3]},
                             double(s[2]) / s[0],
                             double(s[3]) / s[1],
                             0,
                             0,
                             s[2] + 2,
                             s[3] + 1};
                // A flat source checks the weights themselves: if rounded weights did not add up
                // to exactly one, 77 could come out as 76 or 78.
                Resized r(c, rng, 77);
                ASSERT_EQ(r.status, kit::kStatusOk);
                for (int y = 0; y < c.dstH; ++y)
                    for (int x = 0; x < c.dstW; ++x)
                        for (int k = 0; k < ch; ++k)
                            ASSERT_EQ(r.px(x, y, ch)[k], x < s[2] && y < s[3] ? 77 : 0xEE)
                                << s[0] << "x" << s[1] << " to " << s[2] << "x" << s[3] << ", "
                                << ch << " channels, inter " << inter << ", at " << x << "," << y;
            }
}

// Regions, shifts and a partly covered destination: only pixels whose centres map into the
// source region are written; linear and cubic are within 1 of the double-precision kernels.
TEST(KitResize, RegionsShiftsAndKernels) {
    std::mt19937 rng(7);
    // In the first entry, column 3 maps to (3.5 + 4.25) / 1.7 = 4.56, left of the region's start
    // at 5, and column 4 maps to 5.15. Columns 4 to 37 are written although the destination region
    // spans 2 to 51. The third entry has a source region that needs clipping on the left and
    // right.
    const Call calls[] = {
        {1, 0, {40, 30}, {5, 3, 20, 17}, {2, 1, 50, 40}, 1.7, 1.3, -4.25, 2.5, 60, 45},
        {3, 0, {40, 30}, {0, 0, 40, 30}, {0, 0, 25, 19}, 0.61, 0.66, 0, 0, 25, 19},
        {4, 0, {13, 11}, {-3, 2, 30, 5}, {1, 0, 40, 30}, 2.9, 3.1, 1.5, -0.75, 42, 31},
        {3, 0, {50, 20}, {10, 5, 30, 10}, {0, 0, 64, 64}, 1.0, 1.0, 3.0, -2.0, 64, 64},
    };
    for (const Call& c : calls) ExpectRegionAndKernels(c, rng);
}

TEST(KitResize, KnownSmallCases) {
    std::mt19937 rng(8);
    // Nearest, 2x down: destination pixel d samples source pixel 2d + 1.
    {
        // The centres map to (d + 0.5) / 0.5 = 2d + 1, exactly on the boundary between two source
        // pixels, and the tie goes to the higher one. The single output row comes from source row
        // 1 for the same reason.
        const Call c{1, kit::kInterNearest, {6, 2}, {0, 0, 6, 2}, {0, 0, 3, 1}, 0.5, 0.5, 0, 0, 3,
                     1};
        Resized r(c, rng);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(r.dst.row(0)[x], r.src.row(1)[2 * x + 1]);
    }
    // Nearest, 2x up: each pixel doubled both ways.
    {
        // Centres map to 0.25, 0.75, 1.25 and 1.75, whose floors are 0, 0, 1, 1; hence the
        // division by 2 in the check.
        const Call c{3, kit::kInterNearest, {2, 2}, {0, 0, 2, 2}, {0, 0, 4, 4}, 2.0, 2.0, 0, 0, 4,
                     4};
        Resized r(c, rng);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(0, std::memcmp(r.px(x, y, 3), r.src.row(y / 2) + 3 * (x / 2), 3));
    }
    // Linear, 2x up of a 0..255 step: centres at -0.25, 0.25, 0.75, 1.25 source pixels.
    // Cubic: the same step overshoots inside and is clamped at the ends.
    {
        // One row with vertical factor 1 leaves just the horizontal filter at work, so the
        // expected values can be worked out by hand.
        const uint8_t src[2] = {0, 255};
        uint8_t dst[4];
        std::vector<uint8_t> buf(4096);
        ASSERT_EQ(kit::ResizeSqrPixel8uC1R(src, {2, 1}, 2, {0, 0, 2, 1}, dst, 4, {0, 0, 4, 1}, 2.0,
                                           1.0, 0, 0, kit::kInterLinear, buf.data()),
                  kit::kStatusOk);
        // At 0.25 the result is 0.25 * 255 = 63.75, rounded to 64, and at 0.75 it is 191.25,
        // rounded to 191. At the two ends both taps land on the same edge pixel.
        EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{0, 64, 191, 255}));
        // The inner values are 255 * (0.2266 - 0.0234) = 51.8 and 255 * (0.8672 - 0.0703) = 203.2.
        // At -0.25 just the outermost tap reaches the 255 pixel, with weight -0.0703, giving about
        // -18, which is clamped to 0; the other end mirrors this above 255.
        ASSERT_EQ(kit::ResizeSqrPixel8uC1R(src, {2, 1}, 2, {0, 0, 2, 1}, dst, 4, {0, 0, 4, 1}, 2.0,
                                           1.0, 0, 0, kit::kInterCubic, buf.data()),
                  kit::kStatusOk);
        // Keys at 0.25: weights -0.0703, 0.8672, 0.2266, -0.0234 over pixels 0, 0, 255, 255.
        EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{0, 52, 203, 255}));
    }
}

TEST(KitResize, EverySimdPathMatchesTheReference) {
    kittest::PathGuard guard;
    const auto paths = kittest::SimdPaths();
    std::mt19937 rng(9);
    // Random small geometries, then large rows up and down.
    const int large[][4] = {{1500, 3, 2311, 5}, {2311, 5, 1500, 3}, {4097, 2, 4096, 3}};
    // The first 60 rounds use random sizes. The other 27 are three large sizes times the nine
    // pairs of channel count and interpolation, which the two modulo expressions run through in
    // any nine consecutive rounds.
    for (int i = 0; i < 60 + 27; ++i) {
        const int ch = kChannels[i % 3];
        const int inter = kInters[(i / 3) % 3];
        int sw = 1 + rng() % 90, sh = 1 + rng() % 20;
        int dw = 1 + rng() % 130, dh = 1 + rng() % 20;
        if (i >= 60) {
            const auto& g = large[(i - 60) / 9];
            sw = g[0], sh = g[1], dw = g[2], dh = g[3];
        }
        const Call base{ch,
                        inter,
                        {sw, sh},
                        {0, 0, sw, sh},
                        {0, 0, dw, dh},
                        double(dw) / sw,
                        double(dh) / sh,
                        0,
                        0,
                        dw,
                        dh};
        // Selected again in each round, because the loop below leaves the last tested path in
        // force.
        ASSERT_EQ(kit::SelectCodePath(kit::CodePath::kScalar), kit::kStatusOk);
        // Both runs seed a fresh generator with the same number, so they resize identical pixels.
        // Drawing from the shared `rng` would give the two runs different sources.
        std::mt19937 same(i);
        Resized ref(base, same);
        for (kit::CodePath p : paths) {
            ASSERT_EQ(kit::SelectCodePath(p), kit::kStatusOk);
            std::mt19937 again(i);
            Resized out(base, again);
            // Compares the whole storage, including bytes outside the image rows, so a vector
            // store that runs past a row's end fails even when the pixels are right.
            ASSERT_EQ(out.dst.storage, ref.dst.storage)
                << kittest::PathName(p) << ": " << sw << "x" << sh << " to " << dw << "x" << dh
                << ", " << ch << " channels, inter " << base.inter;
        }
    }
}

// Shrinking vertically filters vertically first: the same kernels, regions and edges hold.
TEST(KitResize, ShrinkingKeepsRegionsAndKernels) {
    std::mt19937 rng(10);
    // The third entry enlarges horizontally and shrinks vertically. Its row 1 maps to (1.5 - 0.75)
    // / 0.3125 = 2.4, above the region's start at 3, so writing begins at row 2 and ends at row
    // 13, where the source image runs out. The fourth has a region two pixels wide, fewer than the
    // four cubic taps.
    const Call calls[] = {
        {1, 0, {90, 60}, {7, 5, 61, 44}, {3, 2, 40, 30}, 0.47, 0.36, 1.25, -0.5, 45, 33},
        {3, 0, {64, 64}, {0, 0, 64, 64}, {0, 0, 32, 32}, 0.5, 0.5, 0, 0, 32, 32},
        {4, 0, {50, 41}, {-4, 3, 30, 50}, {2, 1, 30, 20}, 1.6, 0.3125, -2.0, 0.75, 33, 22},
        {3, 0, {3, 40}, {1, 0, 2, 40}, {0, 0, 9, 11}, 2.5, 0.27, 0, 0, 9, 11},
        {4, 0, {81, 9}, {0, 0, 81, 9}, {0, 0, 40, 4}, 0.49, 0.45, 0, 0, 40, 4},
    };
    for (const Call& c : calls) ExpectRegionAndKernels(c, rng);
}

// Nearest takes the pixel whose area holds the mapped centre, at every ratio.
TEST(KitResize, NearestPicksThePixelUnderTheCentre) {
    kittest::PathGuard guard;
    std::mt19937 rng(11);
    const double ratios[] = {3.0, 1.5, 1.1, 0.75, 0.5, 0.47, 0.3125, 0.2};
    for (kit::CodePath path :
         {kit::CodePath::kScalar, kit::CodePath::kSsse3, kit::CodePath::kAvx2}) {
        // A path that cannot be selected is skipped, so the test also runs on machines without it.
        if (kit::SelectCodePath(path) != kit::kStatusOk) continue;
        for (int ch : kChannels)
            for (double f : ratios) {
                const int sw = 203, sh = 5;
                // Truncating keeps the destination no wider than the scaled source, so the centres
                // map inside it. For 0.2, 203 * 0.2 = 40.6 gives 40 columns, the last mapping to
                // 197.5.
                const int dw = static_cast<int>(sw * f), dh = 3;
                const Call c{ch,
                             kit::kInterNearest,
                             {sw, sh},
                             {0, 0, sw, sh},
                             {0, 0, dw, dh},
                             f,
                             0.6,
                             0,
                             0,
                             dw,
                             dh};
                Resized r(c, rng);
                ASSERT_EQ(r.status, kit::kStatusOk);
                for (int y = 0; y < dh; ++y)
                    for (int x = 0; x < dw; ++x) {
                        // For ratio 0.2, column 0 maps to 0.5 / 0.2 = 2.5 and takes pixel 2.
                        const int sx =
                            std::min(sw - 1, static_cast<int>(std::floor((x + 0.5) / f)));
                        // The three rows map to 0.83, 2.5 and 4.17, so they take source rows 0, 2
                        // and 4.
                        const int sy =
                            std::min(sh - 1, static_cast<int>(std::floor((y + 0.5) / 0.6)));
                        ASSERT_EQ(0, std::memcmp(r.px(x, y, ch), r.src.row(sy) + sx * ch, ch))
                            << kittest::PathName(path) << ", ratio " << f << ", " << ch
                            << " channels, at " << x << "," << y;
                    }
            }
    }
}

// Every path against the reference over a table of ratios (enlarging and shrinking on each
// axis, so both filter orders), many widths, regions that start inside the image and
// source regions narrower than the cubic window.
TEST(KitResize, EverySimdPathMatchesTheReferenceAtManyRatios) {
    kittest::PathGuard guard;
    const auto paths = kittest::SimdPaths();
    const double xRatios[] = {2.3, 1.5, 1.0 / 0.99, 0.75, 0.5, 0.47, 0.44, 0.4, 0.3125, 0.2};
    const double yRatios[] = {1.5, 0.75, 0.5, 0.36};
    const int widths[] = {1, 2, 3, 5, 16, 17, 31, 33, 47, 64, 67, 101, 250, 1031};
    int n = 0;
    for (int sw : widths)
        for (double xf : xRatios)
            for (double yf : yRatios) {
                // The counter spreads channel counts and interpolations over the table instead of
                // multiplying the number of cases by nine.
                ++n;
                const int ch = kChannels[n % 3];
                const int inter = kInters[(n / 3) % 3];
                const int sh = 9;
                // Every other case takes a region inside the image.
                const bool inner = n % 2 == 1 && sw > 4;
                // Leaves one column on the left, two on the right and two rows above and below.
                // Those pixels are readable but differ from the region's edge, so a path that read
                // them instead of repeating the edge would not match. The `sw > 4` condition keeps
                // the region at least two pixels wide.
                const kit::Rect roi =
                    inner ? kit::Rect{1, 2, sw - 3, sh - 4} : kit::Rect{0, 0, sw, sh};
                // Width 1 at ratio 0.2 rounds to 0 and is raised to 1. The centre of that pixel
                // maps to 2.5, outside the source, so it stays 0xEE in both runs.
                const int dw = std::max(1, static_cast<int>(roi.width * xf + 0.5));
                const int dh = std::max(1, static_cast<int>(roi.height * yf + 0.5));
                // The shifts move the region's top left corner to the destination's origin: source
                // column `roi.x` maps to roi.x * xf - roi.x * xf = 0.
                const Call base{ch,
                                inter,
                                {sw, sh},
                                roi,
                                {0, 0, dw, dh},
                                xf,
                                yf,
                                inner ? -roi.x * xf : 0,
                                inner ? -roi.y * yf : 0,
                                dw,
                                dh};
                ASSERT_EQ(kit::SelectCodePath(kit::CodePath::kScalar), kit::kStatusOk);
                std::mt19937 same(n);
                Resized ref(base, same);
                // Without this check a call refused on both paths would pass, since both
                // destinations would still hold their prefill.
                ASSERT_EQ(ref.status, kit::kStatusOk);
                for (kit::CodePath p : paths) {
                    ASSERT_EQ(kit::SelectCodePath(p), kit::kStatusOk);
                    std::mt19937 again(n);
                    Resized out(base, again);
                    ASSERT_EQ(out.dst.storage, ref.dst.storage)
                        << kittest::PathName(p) << ": width " << sw << ", factors " << xf << " "
                        << yf << ", " << ch << " channels, inter " << inter
                        << (inner ? ", inner region" : "");
                }
            }
}

// Linear halving is the rounded mean of each 2 x 2 block on every path. A shift of half a
// pixel down clamps the first row's taps, which leaves the general two passes to give the
// same means (the first row's block is its source row twice).
TEST(KitResize, LinearHalvingAveragesEachBlock) {
    kittest::PathGuard guard;
    std::mt19937 rng(12);
    for (kit::CodePath path : {kit::CodePath::kScalar, kit::CodePath::kSse2, kit::CodePath::kSsse3,
                               kit::CodePath::kAvx2}) {
        if (kit::SelectCodePath(path) != kit::kStatusOk) continue;
        for (int ch : kChannels)
            for (int dw : {1, 7, 16, 33, 64, 101})
                for (double ys : {0.0, 0.5}) {
                    // For `dw` 7 the source is 15 wide: columns 0 to 13 form the blocks and column
                    // 14 must not contribute.
                    const int sw = 2 * dw + dw % 2,
                              sh = 8;  // an odd width leaves the last column out
                    // Horizontally the sample position is 2x + 0.5, halfway between pixels 2x and
                    // 2x + 1. Vertically it is 2y + 0.5 without the shift and 2y - 0.5 with it,
                    // which pairs rows 2y - 1 and 2y.
                    const Call c{ch,
                                 kit::kInterLinear,
                                 {sw, sh},
                                 {0, 0, sw, sh},
                                 {0, 0, dw, 4},
                                 0.5,
                                 0.5,
                                 0,
                                 ys,
                                 dw,
                                 4};
                    Resized r(c, rng);
                    ASSERT_EQ(r.status, kit::kStatusOk);
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < dw; ++x)
                            for (int k = 0; k < ch; ++k) {
                                // With the shift, row 0 would need source row -1, which clamps to
                                // 0 and makes both taps the same row.
                                const int top = ys > 0 ? std::max(2 * y - 1, 0) : 2 * y;
                                const uint8_t* a = r.src.row(top) + 2 * x * ch + k;
                                const uint8_t* b =
                                    r.src.row(ys > 0 ? 2 * y : 2 * y + 1) + 2 * x * ch + k;
                                // `a[ch]` is the same channel of the next pixel. Adding 2 before
                                // the shift rounds halves up: a sum of 6 has mean 1.5 and gives (6
                                // + 2) >> 2 = 2.
                                ASSERT_EQ(r.px(x, y, ch)[k], (a[0] + a[ch] + b[0] + b[ch] + 2) >> 2)
                                    << kittest::PathName(path) << ", " << ch << " channels, width "
                                    << dw << ", shift " << ys << ", at " << x << "," << y;
                            }
                }
    }
}

TEST(KitResize, BadInputFailsAndWritesNothing) {
    // Large enough for the valid geometry below with four channels: 400 source bytes and 1600
    // destination bytes.
    std::vector<uint8_t> src(4096, 9), dst(4096, 0xEE), buf(1 << 16);
    const std::vector<uint8_t> untouched = dst;
    struct Variant {
        const char* what;
        // Takes the call, the source, destination and buffer pointers and the two steps by
        // reference, so a variant can spoil one argument and leave the others valid.
        std::function<void(Call&, const uint8_t*&, uint8_t*&, uint8_t*&, int&, int&)> change;
    };
    // A source region at x = 20 has no overlap with the 10 pixel wide image, unlike the partly
    // outside regions accepted elsewhere. A destination region gets no such clipping: starting at
    // -1 is an error.
    const Variant variants[] = {
        {"null source", [](Call&, auto& s, auto&, auto&, int&, int&) { s = nullptr; }},
        {"null destination", [](Call&, auto&, auto& d, auto&, int&, int&) { d = nullptr; }},
        {"null buffer", [](Call&, auto&, auto&, auto& b, int&, int&) { b = nullptr; }},
        {"interpolation 3", [](Call& c, auto&, auto&, auto&, int&, int&) { c.inter = 3; }},
        {"source width 0", [](Call& c, auto&, auto&, auto&, int&, int&) { c.srcSize.width = 0; }},
        {"source region height 0",
         [](Call& c, auto&, auto&, auto&, int&, int&) { c.srcRoi.height = 0; }},
        {"destination region width 0",
         [](Call& c, auto&, auto&, auto&, int&, int&) { c.dstRoi.width = 0; }},
        {"short source step", [](Call&, auto&, auto&, auto&, int& ss, int&) { ss -= 1; }},
        {"short destination step", [](Call&, auto&, auto&, auto&, int&, int& ds) { ds -= 1; }},
        {"zero factor", [](Call& c, auto&, auto&, auto&, int&, int&) { c.xf = 0; }},
        {"negative factor", [](Call& c, auto&, auto&, auto&, int&, int&) { c.yf = -1; }},
        {"not a number", [](Call& c, auto&, auto&, auto&, int&, int&) { c.xs = std::nan(""); }},
        {"source region outside",
         [](Call& c, auto&, auto&, auto&, int&, int&) { c.srcRoi.x = 20; }},
        {"negative destination region",
         [](Call& c, auto&, auto&, auto&, int&, int&) { c.dstRoi.x = -1; }},
    };
    for (int ch : kChannels)
        for (const Variant& v : variants) {
            // Rebuilt for each variant, so one variant's damage does not carry over and a failure
            // can be put down to a single argument.
            Call c{
                ch, kit::kInterLinear, {10, 10}, {0, 0, 10, 10}, {0, 0, 20, 20}, 2.0, 2.0, 0, 0, 20,
                20};
            const uint8_t* s = src.data();
            uint8_t* d = dst.data();
            uint8_t* b = buf.data();
            // The steps are exactly one row of pixels, so taking one byte off makes them too
            // short.
            int ss = 10 * ch, ds = 20 * ch;
            v.change(c, s, d, b, ss, ds);
            // Any status other than success is accepted; the test does not fix which error belongs
            // to which input.
            EXPECT_NE(ResizeC(ch, s, c.srcSize, ss, c.srcRoi, d, ds, c.dstRoi, c.xf, c.yf, c.xs,
                              c.ys, c.inter, b),
                      kit::kStatusOk)
                << v.what;
            EXPECT_EQ(dst, untouched) << v.what;
        }
    // A value the query would not return on success, used to show that the failing calls below
    // leave the output alone.
    int bytes = -1;
    EXPECT_NE(kit::ResizeGetBufSize({0, 0, 4, 4}, {0, 0, 4, 4}, 2, kit::kInterLinear, &bytes),
              kit::kStatusOk);
    // Interpolation 0 is refused, so the tables that carry 0 in that field work only because
    // ExpectRegionAndKernels replaces it before calling.
    EXPECT_NE(kit::ResizeGetBufSize({0, 0, 4, 4}, {0, 0, 4, 4}, 3, 0, &bytes), kit::kStatusOk);
    EXPECT_NE(kit::ResizeGetBufSize({0, 0, 4, 4}, {0, 0, 0, 4}, 3, kit::kInterCubic, &bytes),
              kit::kStatusOk);
    EXPECT_NE(kit::ResizeGetBufSize({0, 0, 4, 4}, {0, 0, 4, 4}, 3, kit::kInterCubic, nullptr),
              kit::kStatusOk);
    EXPECT_EQ(bytes, -1);
    // The engine allocates what the query says, so a working query never answers 0.
    ASSERT_EQ(kit::ResizeGetBufSize({0, 0, 1, 1}, {0, 0, 1, 1}, 1, kit::kInterNearest, &bytes),
              kit::kStatusOk);
    EXPECT_GT(bytes, 0);
}

}  // namespace

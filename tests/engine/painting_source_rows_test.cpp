// Which source pixels a drawing shows: the bitmap rectangle in every mode, bitmaps handed in
// at a pitch of their own, the pitch read back, and rectangles at the 32-bit limits. Source
// rows end at an inaccessible page, so a read past them faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "conversion_test_util.h"
#include "engine/image_display.h"
#include "fake_ddraw.h"
#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

using convtest::GuardedBytes;
using rztest::Pixels;
using rztest::ReadClient;
using rztest::Rgb;

const uint32_t kBorder = Rgb(0x20, 0x40, 0x80);

uint32_t Colour(int x, int y) { return rztest::DistinctColour(x, y); }

// A 24-bit image in bitmap rows whose last byte is the last readable one.
struct GuardedColourImage {
    int w, h, stride;
    GuardedBytes bytes;
    GuardedColourImage(int width, int height)
        : w(width), h(height), stride(3 * width), bytes(static_cast<size_t>(3 * width) * height) {
        rztest::Write24BitPixels(bytes.data(), w, h, stride, Colour);
    }
    void HandTo(TImageDisplay* d) const { rzDispSetImage(d, bytes.data(), w, h, 24, stride); }
};

class SourceRows : public testing::Test {
protected:
    SourceRows() : window_(200, 100) {
        d_ = rzDispInit(window_.hwnd());
        border_ = CreateSolidBrush(RGB(0x20, 0x40, 0x80));
        rzDispSetBackgroundBrush(d_, border_);
    }
    ~SourceRows() override {
        rzDispDeinit(&d_);
        DeleteObject(border_);
    }
    // Pixels of {x0, y0, w, h} in the window that differ from image pixel (sx0 + i, sy0 + j).
    int WrongPixels(const Pixels& p, int x0, int y0, int w, int h, int sx0, int sy0) const {
        int wrong = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) wrong += p.at(x0 + i, y0 + j) != Colour(sx0 + i, sy0 + j);
        return wrong;
    }

    rztest::TestWindow window_;
    TImageDisplay* d_ = nullptr;
    HBRUSH border_ = nullptr;
};

struct RectCase {
    int32_t x, y, w, h;
};

// The bitmap rectangle picks the same pixels whether the drawing copies or stretches.
TEST_F(SourceRows, BitmapRectangleSelectsTheSameRowsInEveryMode) {
    GuardedColourImage img(100, 50);
    ASSERT_TRUE(img.bytes.ok());
    const RectCase rects[] = {{0, 10, 100, 20}, {7, 33, 60, 17}, {0, 0, 100, 50}, {30, 49, 5, 1}};
    const uint32_t modes[] = {dmGdiStretch, dmGdiCopy, 7};
    for (uint32_t mode : modes) {
        for (const RectCase& r : rects) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " rectangle " << r.x << "," << r.y
                                            << " " << r.w << "x" << r.h);
            rzDispSetDisplayMode(d_, mode);
            img.HandTo(d_);
            rzDispSetBitmapRectangle(d_, r.x, r.y, r.w, r.h);
            rzDispSetDisplayRectangle(d_, 5, 6, r.w, r.h);
            rzDispUpdate(d_);
            EXPECT_EQ(rzDispGetError(d_), 0u);
            const Pixels p = ReadClient(window_.hwnd());
            EXPECT_EQ(WrongPixels(p, 5, 6, r.w, r.h, r.x, r.y), 0);
            EXPECT_EQ(p.at(5 + r.w, 6), kBorder);
        }
    }
}

// A destination taller than the picture: the copy keeps the rows GDI puts at the bottom.
TEST_F(SourceRows, UnscaledDestinationTallerThanTheImageShowsItsRowsAtTheBottom) {
    GuardedColourImage img(40, 30);
    rzDispSetDisplayMode(d_, dmGdiCopy);
    img.HandTo(d_);
    rzDispSetBitmapRectangle(d_, 0, 0, 40, 15);
    rzDispSetDisplayRectangle(d_, 0, 0, 40, 30);  // scale 2 vertically, copied 1:1
    rzDispUpdate(d_);
    const Pixels p = ReadClient(window_.hwnd());
    // SetDIBitsToDevice aligns the lines it is given with the bottom of the destination.
    EXPECT_EQ(WrongPixels(p, 0, 15, 40, 15, 0, 0), 0);
}

TEST(SourceRowsFullScreen, OneToOneCopyOfTheBitmapRectangle) {
    fakedd::TScenario scenario;
    fakedd::TFakeInstall install(scenario);
    rztest::TestWindow window(64, 48);
    TImageDisplay* d = rzDispInit(window.hwnd());
    rzDispSetDisplayMode(d, dmDirectDrawFullScreen);
    ASSERT_EQ(rzDispGetError(d), 0u);
    GuardedColourImage img(100, 50);
    img.HandTo(d);
    rzDispSetBitmapRectangle(d, 3, 10, 80, 20);
    rzDispSetDisplayRectangle(d, 10, 20, 80, 20);
    rzDispUpdate(d);
    EXPECT_EQ(rzDispGetError(d), 0u);
    const auto* surface = static_cast<const fakedd::TFakeSurface*>(d->data()->dd_.pDDSCurrent_);
    int wrong = 0;
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 80; ++i)
            wrong += surface->Pixel(10 + i, 20 + j) != Colour(3 + i, 10 + j);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(fakedd::Faults(scenario).empty());
    rzDispDeinit(&d);
}

struct PitchedCase {
    int32_t bits;
    int width;
    int pitch;  // -1: the tightest pitch that holds a row
};

// Bitmaps of every depth but 24 at a pitch other than their stride: the rows are read at
// the pitch and handed back, and drawn, as bitmap rows.
TEST_F(SourceRows, BitmapAtAPitchOfItsOwnIsReadRowByRow) {
    const PitchedCase cases[] = {
        {1, 41, -1}, {1, 41, 16}, {0, 41, -1},  {4, 41, -1},  {4, 41, 40},  {8, 41, -1},
        {8, 42, -1}, {8, 41, 60}, {15, 41, -1}, {16, 41, -1}, {16, 41, 90}, {32, 41, 200},
    };
    const int h = 9;
    for (const PitchedCase& c : cases) {
        const int bitCount = c.bits < 1 ? 1 : (c.bits == 15 ? 16 : c.bits);
        const int rowBytes = (c.width * bitCount + 7) / 8;
        const int stride = (c.width * bitCount + 31) / 32 * 4;
        const int pitch = c.pitch < 0 ? rowBytes : c.pitch;
        SCOPED_TRACE(testing::Message()
                     << c.bits << " bits, width " << c.width << ", pitch " << pitch);
        ASSERT_NE(pitch, stride);
        GuardedBytes src(static_cast<size_t>(pitch) * (h - 1) + rowBytes);
        ASSERT_TRUE(src.ok());
        convtest::Lcg lcg(static_cast<uint32_t>(c.bits * 1000 + pitch));
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < rowBytes; ++i) src.data()[y * pitch + i] = lcg.Byte();
        rzDispSetDisplayMode(d_, dmGdiCopy);
        rzDispSetImage(d_, src.data(), c.width, h, c.bits, pitch);
        rzDispSetDisplayRectangle(d_, 0, 0, c.width, h);

        void* bits = nullptr;
        uint32_t gotPitch = 0;
        rzDispGetImage(d_, &bits, nullptr, nullptr, nullptr, &gotPitch);
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(static_cast<int>(gotPitch), stride);
        int wrongRows = 0;
        for (int y = 0; y < h; ++y) {
            wrongRows += std::memcmp(static_cast<const uint8_t*>(bits) + y * stride,
                                     src.data() + y * pitch, rowBytes) != 0;
        }
        EXPECT_EQ(wrongRows, 0);

        rzDispUpdate(d_);
        EXPECT_EQ(rzDispGetError(d_), 0u);
        if (bitCount != 1 && bitCount != 8 && bitCount != 32) continue;  // colours not exact
        const Pixels p = ReadClient(window_.hwnd());
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = src.data() + y * pitch;
            for (int x = 0; x < c.width; ++x) {
                uint32_t want;
                if (bitCount == 1) {
                    want = (row[x / 8] >> (7 - x % 8)) & 1 ? Rgb(255, 255, 255) : 0;
                } else if (bitCount == 8) {
                    want = Rgb(row[x], row[x], row[x]);
                } else {
                    want = Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                }
                wrong += p.at(x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A pitch that cannot hold a row is no layout of the caller's own: bitmap rows as before.
TEST_F(SourceRows, BitmapWithoutARowPitchIsDrawnAsBitmapRows) {
    std::vector<uint8_t> grey(44 * 3, 0x40);
    for (int32_t pitch : {0, -44, 40}) {
        SCOPED_TRACE(pitch);
        rzDispSetImage(d_, grey.data(), 41, 3, 8, pitch);
        EXPECT_EQ(d_->data()->conversionPath_, 0u);
        void* bits = nullptr;
        rzDispGetImage(d_, &bits, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(bits, grey.data());
        EXPECT_EQ(rzDispGetError(d_), 0u);
    }
}

struct StrideCase {
    int32_t bits;
    uint32_t width;
    uint32_t pitch;
};

// A host that reads the returned rows at the returned pitch stays inside the bitmap.
TEST_F(SourceRows, GetImageReportsTheBitmapsOwnStride) {
    const StrideCase cases[] = {
        {1, 100, 16},  {0, 100, 16},  {-4, 33, 8}, {4, 100, 52}, {4, 7, 4},
        {8, 100, 100}, {8, 101, 104}, {16, 5, 12}, {24, 4, 12},  {32, 3, 12},
    };
    std::vector<uint8_t> pixels(4096);
    rzDispSetDisplayRectangle(d_, 0, 0, 77, 55);
    for (const StrideCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, width " << c.width);
        rzDispSetImage(d_, pixels.data(), c.width, 3, c.bits, static_cast<int32_t>(c.pitch));
        void* bits = nullptr;
        uint32_t w = 0, h = 0, pitch = 0;
        rzDispGetImage(d_, &bits, &w, &h, nullptr, &pitch);
        EXPECT_EQ(bits, pixels.data());
        EXPECT_EQ(pitch, c.pitch);
        EXPECT_EQ(w, 77u);  // the display rectangle's, not the image's
        EXPECT_EQ(h, 55u);
    }
}

// Rectangles whose sums pass the 32-bit limits are clipped like any other.
TEST_F(SourceRows, RectanglesAtTheLimitsClip) {
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    GuardedColourImage img(100, 50);
    rzDispSetDisplayMode(d_, dmGdiCopy);

    // Bitmap rectangle from column 10 to far beyond the image, at scale 1: columns 10 to 99.
    img.HandTo(d_);
    rzDispSetBitmapRectangle(d_, 10, 0, kMax, 50);
    rzDispSetDisplayRectangle(d_, 0, 0, kMax, 50);
    rzDispUpdate(d_);
    EXPECT_EQ(rzDispGetError(d_), 0u);
    Pixels p = ReadClient(window_.hwnd());
    EXPECT_EQ(WrongPixels(p, 0, 0, 90, 50, 10, 0), 0);
    EXPECT_EQ(p.at(90, 10), kBorder);

    // Nothing of the picture visible: the whole target is border.
    const RectCase displays[] = {{kMax, kMax, kMax, kMax},
                                 {kMin, kMin, kMax, kMax},
                                 {kMin, kMin, kMin, kMin},
                                 {kMax, 0, kMin, 50}};
    for (uint32_t mode : {dmGdiStretch, dmGdiCopy, dmKeyColorFill}) {
        for (const RectCase& r : displays) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " display " << r.x << "," << r.y
                                            << " " << r.w << "x" << r.h);
            rzDispSetDisplayMode(d_, mode);
            img.HandTo(d_);
            rzDispSetDisplayRectangle(d_, r.x, r.y, r.w, r.h);
            rzDispUpdate(d_);
            p = ReadClient(window_.hwnd());
            int notBorder = 0;
            for (uint32_t v : p.data) notBorder += v != kBorder;
            EXPECT_EQ(notBorder, 0);
        }
    }
    // Interpolating with a display rectangle at the limits builds no header from a wrapped
    // stride and draws nothing it cannot allocate.
    rzDispSetInterpolationMode(d_, imLinear);
    rzDispSetDisplayMode(d_, dmGdiCopy);
    for (const RectCase& r : displays) {
        rzDispSetDisplayRectangle(d_, r.x, r.y, r.w, r.h);
        img.HandTo(d_);
        ASSERT_NE(d_->data()->pBmi_, nullptr);
        const BITMAPINFOHEADER& header = d_->data()->pBmi_->bmiHeader;
        EXPECT_GE(header.biWidth, r.w);  // rows rounded up, never wrapped
        EXPECT_EQ(header.biWidth > 0, r.w > 0);
        EXPECT_EQ(header.biHeight, -std::max(r.h, -kMax));
        rzDispUpdate(d_);
    }
    (void)rzDispGetError(d_);
}

}  // namespace

// GDI painting, checked on the pixels that reach a real window.
#include <gtest/gtest.h>

#include <vector>

#include "engine/image_display.h"
#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

using rztest::DistinctColour;
using rztest::Pixels;
using rztest::ReadClient;
using rztest::Rgb;

// Has to match the brush made in the fixture's constructor. Prefill unpacks such a value with red
// in bits 16 to 23, while the GDI macro RGB keeps red in the low byte, so one form can't stand in
// for the other.
const uint32_t kBorder = Rgb(0x20, 0x40, 0x80);
const uint32_t kUntouched = Rgb(0x12, 0x34, 0x56);

// A 24-bit image: pixel (x, y) has a colour of its own.
using ColourImage = rztest::Image24;

// Gives each test its own window and a display whose border brush has a known colour. A test hands
// over an image, sets modes and rectangles, fills the window with a marker colour, calls
// rzDispUpdate and reads the client area back. The marker has to go in before the update:
// afterwards a pixel is image, border or marker, which tells apart what was drawn, what was filled
// and what was left alone.
class Painting : public testing::Test {
protected:
    // window_ is declared before the other members, so it is constructed by the time the body asks
    // for its handle.
    Painting() : window_(200, 100) {
        d_ = rzDispInit(window_.hwnd());
        border_ = CreateSolidBrush(RGB(0x20, 0x40, 0x80));
        rzDispSetBackgroundBrush(d_, border_);
    }
    // The display goes first because it was given the brush handle, then the brush. The window
    // outlives both, since members are destroyed after this body has run.
    ~Painting() override {
        rzDispDeinit(&d_);
        DeleteObject(border_);
    }
    // Paints the whole client area one colour, so untouched pixels are recognisable.
    void Prefill(uint32_t rgb) {
        HDC dc = GetDC(window_.hwnd());
        HBRUSH b = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        RECT rc = {0, 0, 200, 100};
        FillRect(dc, &rc, b);
        // The brush was passed to FillRect and never selected into the context, so it can be
        // deleted before the context is released.
        DeleteObject(b);
        ReleaseDC(window_.hwnd(), dc);
    }
    // Counts pixels of the rectangle {l, t, r, b} that are not `colour`.
    static int Mismatches(const Pixels& p, int l, int t, int r, int b, uint32_t colour) {
        // Right and bottom are exclusive, as in a RECT, so neighbouring rectangles can share an
        // edge value without counting a pixel twice. An empty rectangle gives 0.
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += p.at(x, y) != colour;
        return n;
    }

    rztest::TestWindow window_;
    TImageDisplay* d_ = nullptr;
    HBRUSH border_ = nullptr;
};

TEST_F(Painting, UpdateBeforeAnyImageReportsOneAndLeavesWindowAlone) {
    Prefill(kUntouched);
    rzDispUpdate(d_);
    EXPECT_EQ(rzDispGetError(d_), 1u);
    EXPECT_EQ(Mismatches(ReadClient(window_.hwnd()), 0, 0, 200, 100, kUntouched), 0);
}

TEST_F(Painting, UnscaledPlacementAndBorderFills) {
    ColourImage img(100, 50);
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    rzDispSetDisplayMode(d_, dmGdiCopy);
    // The arguments are x, y, width and height, so the picture covers {10, 20, 110, 70}. The four
    // border strips checked below and the picture add up to the whole client area: 4000 + 4500 +
    // 500 + 6000 + 5000 = 20000 pixels, with no overlap.
    rzDispSetDisplayRectangle(d_, 10, 20, 100, 50);
    Prefill(kUntouched);
    rzDispUpdate(d_);
    EXPECT_EQ(rzDispGetError(d_), 0u);
    const Pixels p = ReadClient(window_.hwnd());
    EXPECT_EQ(Mismatches(p, 0, 0, 200, 20, kBorder), 0);     // top
    EXPECT_EQ(Mismatches(p, 110, 20, 200, 70, kBorder), 0);  // right
    EXPECT_EQ(Mismatches(p, 0, 20, 10, 70, kBorder), 0);     // left
    EXPECT_EQ(Mismatches(p, 0, 70, 200, 100, kBorder), 0);   // bottom
    int wrong = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) wrong += p.at(10 + x, 20 + y) != DistinctColour(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST_F(Painting, ModeOutsideRangeDrawsLikeUnscaled) {
    ColourImage img(40, 30);
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    rzDispSetDisplayRectangle(d_, 5, 6, 40, 30);
    rzDispSetDisplayMode(d_, dmGdiCopy);
    Prefill(kUntouched);
    rzDispUpdate(d_);
    const Pixels unscaled = ReadClient(window_.hwnd());
    // Two opposite corners prove that the reference frame really shows the image. Without them,
    // two equally blank windows would pass the comparison at the end.
    EXPECT_EQ(unscaled.at(5, 6), DistinctColour(0, 0));
    EXPECT_EQ(unscaled.at(5 + 39, 6 + 29), DistinctColour(39, 29));

    rzDispSetDisplayMode(d_, 9);
    // The setter keeps a number it has no mode for, and the getter returns it unchanged. The
    // fallback to unscaled drawing shows up only in the pixels.
    EXPECT_EQ(rzDispGetDisplayMode(d_), 9u);
    Prefill(kUntouched);
    rzDispUpdate(d_);
    EXPECT_EQ(ReadClient(window_.hwnd()).data, unscaled.data);
}

TEST_F(Painting, StretchedInModeZero) {
    ColourImage img(4, 2);
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    // No display mode is set, so this runs in the mode a new display starts with. 200 / 4 and 100
    // / 2 both give 50, so each image pixel becomes a 50 x 50 block; pixel (3, 1) fills {150, 50,
    // 200, 100}.
    rzDispSetDisplayRectangle(d_, 0, 0, 200, 100);
    rzDispUpdate(d_);
    const Pixels p = ReadClient(window_.hwnd());
    for (int sy = 0; sy < 2; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            SCOPED_TRACE(testing::Message() << sx << "," << sy);
            EXPECT_EQ(
                Mismatches(p, sx * 50, sy * 50, sx * 50 + 50, sy * 50 + 50, DistinctColour(sx, sy)),
                0);
        }
    }
}

TEST_F(Painting, DisplayRectanglePastRightEdgeIsSqueezedNotCropped) {
    ColourImage img(4, 1);
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    // The rectangle runs to x = 500, but the client area ends at 200. Squeezed, each column is 25
    // pixels wide; cropped, each would be 100 wide and column 0 alone would show.
    rzDispSetDisplayRectangle(d_, 100, 0, 400, 100);  // 4 columns into 100 visible pixels
    rzDispUpdate(d_);
    const Pixels p = ReadClient(window_.hwnd());
    EXPECT_EQ(Mismatches(p, 0, 0, 100, 100, kBorder), 0);
    for (int sx = 0; sx < 4; ++sx) {
        // Samples near the middle of each column, at x = 112, 137, 162 and 187, so the exact place
        // of the column edges doesn't matter.
        EXPECT_EQ(p.at(100 + sx * 25 + 12, 50), DistinctColour(sx, 0)) << sx;
    }
}

TEST_F(Painting, GreyBitmapThroughPalette) {
    std::vector<uint8_t> grey(16 * 4);
    // Gives 64 different greys from 0 to 252 in steps of 4. Entry 17 is pixel (1, 1) with value
    // 68, so a wrong palette entry or a shifted row changes the result.
    for (int i = 0; i < 64; ++i) grey[i] = static_cast<uint8_t>(i * 4);
    rzDispSetImage(d_, grey.data(), 16, 4, 8, 16);
    rzDispSetDisplayMode(d_, dmGdiCopy);
    rzDispSetDisplayRectangle(d_, 0, 0, 16, 4);
    rzDispUpdate(d_);
    const Pixels p = ReadClient(window_.hwnd());
    int wrong = 0;
    for (int i = 0; i < 64; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 4);
        wrong += p.at(i % 16, i / 16) != Rgb(v, v, v);
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Painting, KeyColourFillsDestinationOnly) {
    ColourImage img(100, 50);
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    rzDispSetDisplayMode(d_, dmKeyColorFill);
    rzDispSetDDrawOverlayKeyColor(d_, RGB(0xFF, 0x00, 0xFF));
    rzDispSetDisplayRectangle(d_, 10, 20, 100, 50);
    rzDispUpdate(d_);
    const Pixels p = ReadClient(window_.hwnd());
    // The whole destination has the key colour, so no image pixel was copied there even though an
    // image is set.
    EXPECT_EQ(Mismatches(p, 10, 20, 110, 70, Rgb(0xFF, 0x00, 0xFF)), 0);
    EXPECT_EQ(Mismatches(p, 0, 0, 200, 20, kBorder), 0);
    EXPECT_EQ(Mismatches(p, 0, 70, 200, 100, kBorder), 0);
}

TEST_F(Painting, NothingVisibleFillsWholeTargetOrNothingWithoutBrush) {
    ColourImage img(12, 10);
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    // A bitmap rectangle of width 0 leaves no source pixels, so there is no picture area to spare
    // and the border brush covers the whole client area.
    rzDispSetBitmapRectangle(d_, 0, 0, 0, 10);
    Prefill(kUntouched);
    rzDispUpdate(d_);
    EXPECT_EQ(Mismatches(ReadClient(window_.hwnd()), 0, 0, 200, 100, kBorder), 0);

    rzDispSetBackgroundBrush(d_, nullptr);
    // The first update left the border colour everywhere. Without a fresh marker the next check
    // couldn't show that an update without a brush paints nothing.
    Prefill(kUntouched);
    rzDispUpdate(d_);
    EXPECT_EQ(Mismatches(ReadClient(window_.hwnd()), 0, 0, 200, 100, kUntouched), 0);
    EXPECT_EQ(rzDispGetError(d_), 0u);
}

TEST_F(Painting, DefaultBorderIsMenuBarColour) {
    ColourImage img(12, 10);
    TImageDisplay* fresh = rzDispInit(window_.hwnd());  // default brush
    rzDispSetImage(fresh, img.bytes.data(), img.w, img.h, 24, img.stride);
    rzDispSetDisplayMode(fresh, dmGdiCopy);
    // The display rectangle is small, so (5, 5) lies in the picture and (150, 50) in the border.
    rzDispSetDisplayRectangle(fresh, 0, 0, 10, 10);
    rzDispUpdate(fresh);
    const Pixels p = ReadClient(window_.hwnd());
    EXPECT_EQ(p.at(150, 50), rztest::SysColor(COLOR_MENUBAR));
    EXPECT_EQ(p.at(5, 5), DistinctColour(5, 5));
    rzDispDeinit(&fresh);
}

TEST_F(Painting, EmptyPlaneListReportsDrawFailure) {
    // With a plane count of 0 the update fails as a whole: it reports 2 and doesn't fill even the
    // borders. Compare the next test, where one plane exists but its pointer is null.
    rzDispSetImageEx(d_, nullptr, 0, dfMono, 8, 8, 8, 8);
    Prefill(kUntouched);
    rzDispUpdate(d_);
    EXPECT_EQ(rzDispGetError(d_), 2u);
    EXPECT_EQ(Mismatches(ReadClient(window_.hwnd()), 0, 0, 200, 100, kUntouched), 0);
}

TEST_F(Painting, NullFirstPlaneDrawsBordersOnly) {
    void* planes[1] = {nullptr};
    rzDispSetImageEx(d_, planes, 1, dfMono, 8, 8, 8, 8);
    rzDispSetDisplayMode(d_, dmGdiCopy);
    rzDispSetDisplayRectangle(d_, 10, 10, 8, 8);
    Prefill(kUntouched);
    rzDispUpdate(d_);
    const Pixels p = ReadClient(window_.hwnd());
    EXPECT_EQ(rzDispGetError(d_), 0u);
    // The destination keeps the marker colour and no error is reported: a null plane skips the
    // picture but not the borders around it.
    EXPECT_EQ(Mismatches(p, 10, 10, 18, 18, kUntouched), 0);
    EXPECT_EQ(Mismatches(p, 0, 0, 200, 10, kBorder), 0);
}

// Filled by DrawOverlay through the user pointer. args holds the source x, y, width and height,
// then the same four for the destination.
struct OverlayCall {
    int calls = 0;
    HDC dc = nullptr;
    HWND window = nullptr;
    int32_t args[8] = {};
};

// Records what it was called with, then draws well beyond the destination on purpose. The context
// shares the window's coordinates: the bar at rows 45 to 54 is expected at the same rows of the
// client area.
int DrawOverlay(HDC dc, HWND window, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx,
                int32_t dy, int32_t dw, int32_t dh, void* user) {
    OverlayCall* call = static_cast<OverlayCall*>(user);
    ++call->calls;
    call->dc = dc;
    call->window = window;
    const int32_t a[8] = {sx, sy, sw, sh, dx, dy, dw, dh};
    for (int i = 0; i < 8; ++i) call->args[i] = a[i];
    // A white bar across the whole memory bitmap: only the destination may reach the window.
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT bar = {0, 45, 200, 55};
    FillRect(dc, &bar, white);
    DeleteObject(white);
    return 0;
}

TEST_F(Painting, OverlayCallbackDrawsInsideDestinationOnly) {
    ColourImage img(20, 10);
    OverlayCall call;
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    rzDispSetBitmapRectangle(d_, 0, 0, 20, 10);
    // 20 x 10 image pixels go into 40 x 20, a factor of 2. Window pixel (89, 44) is therefore
    // image pixel ((89 - 50) / 2, (44 - 40) / 2) = (19, 2).
    rzDispSetDisplayRectangle(d_, 50, 40, 40, 20);
    rzDispSetOverlayCallbackFunction(d_, DrawOverlay, &call);
    Prefill(kUntouched);
    rzDispUpdate(d_);
    EXPECT_EQ(rzDispGetError(d_), 0u);
    // Stops the test here if the callback didn't run, because the arguments compared next would
    // still be the initial zeros.
    ASSERT_EQ(call.calls, 1);
    EXPECT_EQ(call.window, window_.hwnd());
    EXPECT_NE(call.dc, nullptr);
    const int32_t expected[8] = {0, 0, 20, 10, 50, 40, 40, 20};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(call.args[i], expected[i]) << i;

    const Pixels p = ReadClient(window_.hwnd());
    // Picture at (50, 40), doubled; the bar shows only inside {50, 40, 90, 60}.
    EXPECT_EQ(p.at(50, 40), DistinctColour(0, 0));
    EXPECT_EQ(p.at(89, 44), DistinctColour(19, 2));
    EXPECT_EQ(Mismatches(p, 50, 45, 90, 55, Rgb(255, 255, 255)), 0);
    EXPECT_EQ(Mismatches(p, 0, 45, 50, 55, kBorder), 0);
    EXPECT_EQ(Mismatches(p, 90, 45, 200, 55, kBorder), 0);

    // Kept for reuse; a new image drops the memory context and the next drawing makes one.
    EXPECT_NE(d_->data()->hOverlayDC_.get(), nullptr);
    // No earlier bitmap is waiting to be selected back once the update has returned. A bitmap
    // should be out of its context before it is deleted, and the next hand-over drops both.
    EXPECT_EQ(d_->data()->hOldBitmap_, nullptr);
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    EXPECT_EQ(d_->data()->hOverlayDC_.get(), nullptr);
    EXPECT_EQ(d_->data()->hOverlayBitmap_.get(), nullptr);
    rzDispUpdate(d_);
    // The callback and its user pointer survive the new image, so call must stay alive for as long
    // as updates can run.
    EXPECT_EQ(call.calls, 2);
    EXPECT_NE(d_->data()->hOverlayDC_.get(), nullptr);
}

TEST_F(Painting, ClearFillsClientAreaWithBackgroundOrMenuBarBrush) {
    Prefill(kUntouched);
    rzDispClear(d_);
    EXPECT_EQ(Mismatches(ReadClient(window_.hwnd()), 0, 0, 200, 100, kBorder), 0);
    // Clearing falls back to the menu bar colour when there is no brush, whereas an update without
    // one leaves the window as it was.
    rzDispSetBackgroundBrush(d_, nullptr);
    rzDispClear(d_);
    EXPECT_EQ(
        Mismatches(ReadClient(window_.hwnd()), 0, 0, 200, 100, rztest::SysColor(COLOR_MENUBAR)), 0);
    EXPECT_EQ(rzDispGetError(d_), 0u);
}

TEST_F(Painting, GetImageReportsConvertedPictureAndDisplaySize) {
    std::vector<uint8_t> grey(640 * 480, 7);
    rzDispSetImage(d_, grey.data(), 640, 480, 8, 640);
    rzDispSetDisplayRectangle(d_, 0, 0, 320, 240);
    void* bits = nullptr;
    uint32_t w = 0, h = 0, bpp = 0, pitch = 0;
    rzDispGetImage(d_, &bits, &w, &h, &bpp, &pitch);
    // The two halves of the answer differ in origin: the pointer and pitch belong to the picture,
    // here the caller's own memory, while width and height are those of the display rectangle. No
    // update is needed first.
    EXPECT_EQ(bits, grey.data());
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    EXPECT_EQ(bpp, 8u);
    EXPECT_EQ(pitch, 640u);
    rzDispGetImage(d_, nullptr, nullptr, nullptr, nullptr, nullptr);  // writes nothing
}

TEST_F(Painting, HeaderRebuiltWhenItDoesNotDescribeDrawnPicture) {
    ColourImage img(32, 20);
    rzDispSetInterpolationMode(d_, imLinear);
    rzDispSetDisplayRectangle(d_, 0, 0, 320, 240);
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    // Interpolation mode and display size were set before the hand-over, so the header already
    // describes the rescaled width before anything is drawn. Drawing unscaled below has to replace
    // it.
    EXPECT_EQ(d_->data()->pBmi_->bmiHeader.biWidth, 320);
    rzDispSetInterpolationMode(d_, imNone);
    rzDispSetDisplayMode(d_, dmGdiCopy);
    rzDispSetDisplayRectangle(d_, 0, 0, 32, 20);
    rzDispUpdate(d_);
    EXPECT_EQ(d_->data()->pBmi_->bmiHeader.biWidth, 32);
    // A negative height marks a top-down bitmap, whose first row in memory is the top one. With a
    // positive height the picture would appear upside down.
    EXPECT_EQ(d_->data()->pBmi_->bmiHeader.biHeight, -20);
    EXPECT_EQ(ReadClient(window_.hwnd()).at(31, 19), DistinctColour(31, 19));
}

TEST_F(Painting, DirectDrawModeWithoutStartUpHasNoSurface) {
    ColourImage img(10, 10);
    rzDispSetImage(d_, img.bytes.data(), img.w, img.h, 24, img.stride);
    TImageDisplay* hidden = rzDispInit(nullptr);
    rzDispSetImage(hidden, img.bytes.data(), img.w, img.h, 24, img.stride);
    rzDispSetDisplayMode(hidden, dmDirectDrawFullScreen);
    (void)rzDispGetError(hidden);  // the start-up's own result is not under test here
    rzDispSetDisplayMode(hidden, dmGdiCopy);
    rzDispSetDisplayMode(hidden, dmDirectDrawFullScreen);
    // Whether DirectDraw starts depends on the machine, so the result is checked only when it
    // isn't active. The pending error is read first, so that the 2 expected afterwards comes from
    // the update.
    if (!hidden->data()->dd_.active_) {
        (void)rzDispGetError(hidden);
        rzDispUpdate(hidden);
        EXPECT_EQ(rzDispGetError(hidden), 2u);
    }
    rzDispDeinit(&hidden);
}

}  // namespace

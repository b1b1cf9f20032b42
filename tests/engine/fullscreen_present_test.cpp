// Full screen on the real DirectDraw: frames that reach the screen, leaving for GDI and
// coming back, the topmost reset, and the start-ups that fail by themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image_display.h"
#include "rzDisplay.h"
#include "support/test_support.h"
#include "tinted_image.h"

namespace {

using rztest::Pixels;
using rztest::Rgb;
using Lines = std::vector<std::string>;

const uint32_t kBlack = 0;

bool IsTopmost(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Whether `p` shows img at (x0, y0) with black around it; with `border` also far away.
bool ShowsFrame(const Pixels& p, const TintedImage& img, int x0, int y0, bool border) {
    // The picture needs a spare column and row past the image, since the border check reads x0 +
    // img.w and y0 + img.h. A 64x32 image at (10, 20) needs at least 75x53.
    if (p.width < x0 + img.w + 1 || p.height < y0 + img.h + 1) return false;
    const int xs[] = {0, 1, img.w / 2, img.w - 1};
    const int ys[] = {0, img.h / 3, img.h - 1};
    for (int y : ys)
        for (int x : xs)
            if (p.at(x0 + x, y0 + y) != img.colour(x, y)) return false;
    if (!border) return true;
    // These reads go one pixel left of and above the image, so `border` may be set only with x0
    // and y0 of at least 1.
    return p.at(x0 - 1, y0) == kBlack && p.at(x0 + img.w, y0 + img.h - 1) == kBlack &&
           p.at(x0, y0 + img.h) == kBlack && p.at(x0, y0 - 1) == kBlack &&
           p.at(p.width - 1, p.height - 1) == kBlack;
}

// The screen, as the desktop shows it.
Pixels ReadScreen() { return rztest::ReadClient(GetDesktopWindow()); }

TEST(RealFullScreen, FramesReachTheScreenAndGdiDrawsAgainAfterLeaving) {
    rztest::TestWindow window(200, 100);
    rztest::DebugOutputCapture capture;
    TImageDisplay* d = rzDispInit(window.hwnd());
    // The checks read the context through this one reference in all three rounds, so the context
    // object has to outlive each mode change.
    TDDrawContext& dd = d->data()->dd_;
    // Each round leaves full screen for another GDI mode.
    const uint32_t gdiModes[] = {dmGdiStretch, dmGdiCopy, dmGdiStretch};
    // The tint steps by 70 a frame and wraps at 256: full-screen frames use 10 and 80, then 150
    // and 220, then 34 and 104. The GDI image takes the next value, so within a round no image
    // repeats the tint of the one before.
    uint8_t tint = 10;
    for (uint32_t gdiMode : gdiModes) {
        SCOPED_TRACE(testing::Message() << "back to mode " << gdiMode);
        rzDispSetDisplayMode(d, dmDirectDrawFullScreen);
        ASSERT_EQ(rzDispGetError(d), 0u);
        ASSERT_TRUE(dd.active_);
        rzDispSetDisplayRectangle(d, 10, 20, 64, 32);

        // Two frames: they go through both offscreen surfaces.
        for (int frame = 0; frame < 2; ++frame, tint += 70) {
            const TintedImage img(64, 32, tint);
            rzDispSetImage(d, img.pixels(), img.w, img.h, 24, img.stride);
            rzDispUpdate(d);
            EXPECT_EQ(rzDispGetError(d), 0u);
            // The lambda reads the screen afresh on each call, so the frame may arrive late, up to
            // the limit.
            EXPECT_TRUE(rztest::PumpUntil(
                [&] { return ShowsFrame(ReadScreen(), img, 10, 20, true); }, 3000))
                << "frame " << frame;
        }

        rzDispSetDisplayMode(d, gdiMode);
        EXPECT_FALSE(dd.active_);
        EXPECT_EQ(dd.pDD_.get(), nullptr);
        EXPECT_FALSE(IsTopmost(window.hwnd()));
        // The GDI image sits at the client origin, where the border check would read column -1, so
        // it is compared without a border.
        rzDispSetDisplayRectangle(d, 0, 0, 64, 32);
        const TintedImage img(64, 32, tint);
        rzDispSetImage(d, img.pixels(), img.w, img.h, 24, img.stride);
        rzDispUpdate(d);
        EXPECT_EQ(rzDispGetError(d), 0u);
        EXPECT_TRUE(ShowsFrame(rztest::ReadClient(window.hwnd()), img, 0, 0, false));
    }
    rzDispDeinit(&d);
    // The capture was opened before the engine, so this covers the start-ups and shutdowns of all
    // rounds.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(RealFullScreen, DestroyingAnActiveEngineTakesTheWindowOutOfTopmost) {
    rztest::TestWindow window(200, 100);
    TImageDisplay* d = rzDispInit(window.hwnd());
    rzDispSetDisplayMode(d, dmDirectDrawFullScreen);
    ASSERT_EQ(rzDispGetError(d), 0u);
    ASSERT_TRUE(IsTopmost(window.hwnd()));  // exclusive full screen puts it there
    // No mode change comes first, so the topmost reset has to come from the engine's destruction.
    rzDispDeinit(&d);
    EXPECT_FALSE(IsTopmost(window.hwnd()));
    EXPECT_TRUE(IsWindow(window.hwnd()));
}

// A display window's engine has no construction window; the cooperative level needs one.
TEST(RealFullScreen, WithoutAWindowTheCooperativeLevelFails) {
    rztest::DebugOutputCapture capture;
    TImageDisplay* d = rzDispInit(nullptr);
    const TintedImage img(16, 8, 0);
    rzDispSetImage(d, img.pixels(), img.w, img.h, 24, img.stride);
    rzDispSetDisplayMode(d, dmDirectDrawFullScreen);
    // The result is printed twice, as a signed decimal and as hex: 0x80070057 less 2^32 is
    // -2147024809.
    EXPECT_EQ(capture.Lines(),
              Lines({"rzDisplay(DirectX mode): pDD_->SetCooperativeLevel(( hWnd_, DDSCL_EXCLUSIVE "
                     "| DDSCL_FULLSCREEN )) FAILED: -2147024809(0x80070057)\n"}));
    // Reading the error clears it, so the deDrawFailed below comes from the drawing itself. The
    // requested mode stays set although its start-up failed.
    EXPECT_EQ(rzDispGetError(d), static_cast<uint32_t>(deFullScreenFailed));
    EXPECT_EQ(rzDispGetDisplayMode(d), static_cast<uint32_t>(dmDirectDrawFullScreen));
    EXPECT_EQ(d->data()->dd_.pDD_.get(), nullptr);
    rzDispUpdate(d);
    EXPECT_EQ(rzDispGetError(d), static_cast<uint32_t>(deDrawFailed));
    rzDispDeinit(&d);
}

TEST(RealFullScreen, DestroyedConstructionWindowFailsLikeAMissingOne) {
    // The handle is copied out of the inner scope and outlives its window, so the engine is built
    // on a stale, non-null handle.
    HWND gone;
    {
        rztest::TestWindow window(200, 100);
        gone = window.hwnd();
    }
    rztest::DebugOutputCapture capture;
    TImageDisplay* d = rzDispInit(gone);
    rzDispSetDisplayMode(d, dmDirectDrawFullScreen);
    EXPECT_EQ(capture.Lines(),
              Lines({"rzDisplay(DirectX mode): pDD_->SetCooperativeLevel(( hWnd_, DDSCL_EXCLUSIVE "
                     "| DDSCL_FULLSCREEN )) FAILED: -2147024809(0x80070057)\n"}));
    EXPECT_EQ(rzDispGetError(d), static_cast<uint32_t>(deFullScreenFailed));
    // Leaving for GDI and asking again runs the start-up a second time, which adds a second line
    // to the capture.
    rzDispSetDisplayMode(d, dmGdiStretch);
    rzDispSetDisplayMode(d, dmDirectDrawFullScreen);
    EXPECT_EQ(capture.Lines().size(), 2u);
    rzDispDeinit(&d);
}

}  // namespace

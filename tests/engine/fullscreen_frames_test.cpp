// Full-screen frames against a DirectDraw stand-in: which offscreen surface each frame
// goes into, what reaches it, how it is presented, and the restore of lost surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image_display.h"
#include "fake_ddraw.h"
#include "rzDisplay.h"
#include "support/test_support.h"
#include "tinted_image.h"

namespace {

using fakedd::TFakeSurface;
using fakedd::TScenario;
using Log = std::vector<std::string>;
using rztest::Rgb;

const uint32_t kBlack = 0;

// An engine in full-screen mode on the stand-in, with the picture at (10, 20).
class FullScreenFrames : public testing::Test {
protected:
    // The fake is installed by the initializer list, before the body switches the mode and so
    // starts DirectDraw. Clearing the log last leaves only what a test itself causes.
    FullScreenFrames() : install_(scenario_), window_(64, 48) {
        d_ = rzDispInit(window_.hwnd());
        rzDispSetDisplayMode(d_, dmDirectDrawFullScreen);
        rzDispSetDisplayRectangle(d_, 10, 20, 16, 8);
        scenario_.log.clear();
    }
    // The engine goes while install_ and scenario_ still exist, since releasing its surfaces calls
    // the fakes.
    ~FullScreenFrames() override { rzDispDeinit(&d_); }

    TDDrawContext& dd() { return d_->data()->dd_; }
    // The cast holds because every surface comes from the fake's CreateSurface.
    TFakeSurface* Surface(IDirectDrawSurface7* s) { return static_cast<TFakeSurface*>(s); }
    // One call makes one frame, and so moves the toggle once.
    void Show(const TintedImage& img) {
        rzDispSetImage(d_, img.pixels(), img.w, img.h, 24, img.stride);
        rzDispUpdate(d_);
    }
    // Whether the surface holds img at (10, 20) and black around it.
    static void ExpectFrame(const TFakeSurface* s, const TintedImage& img) {
        // The picture is 16 by 8 and shown at its own size, so its corners fall on columns 10 and
        // 10 + 15 = 25 and rows 20 and 20 + 7 = 27.
        EXPECT_EQ(s->Pixel(10, 20), img.colour(0, 0));
        EXPECT_EQ(s->Pixel(25, 20), img.colour(15, 0));
        EXPECT_EQ(s->Pixel(10, 27), img.colour(0, 7));
        EXPECT_EQ(s->Pixel(25, 27), img.colour(15, 7));
        // One point just outside each edge: left, right, below and above. A picture shifted or
        // stretched by a single pixel fails here.
        EXPECT_EQ(s->Pixel(9, 20), kBlack);
        EXPECT_EQ(s->Pixel(26, 27), kBlack);
        EXPECT_EQ(s->Pixel(10, 28), kBlack);
        EXPECT_EQ(s->Pixel(10, 19), kBlack);
        // The far corner shows that the background is painted across the whole screen, not just
        // around the picture.
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_EQ(s->Pixel(w - 1, h - 1), kBlack);
    }

    // The order matters: install_ holds the address of scenario_, so it is built after it and
    // destroyed before it.
    TScenario scenario_;
    fakedd::TFakeInstall install_;
    rztest::TestWindow window_;
    TImageDisplay* d_ = nullptr;
};

TEST_F(FullScreenFrames, FrameIsDrawnIntoAnOffscreenSurfaceThenBlittedAndFlipped) {
    TDDrawContext::s_offscreenToggle = 0;
    const TintedImage img(16, 8, 40);
    Show(img);

    EXPECT_EQ(rzDispGetError(d_), 0u);
    // Comparing the whole log also rules out extra calls and '!' entries.
    EXPECT_EQ(scenario_.log, Log({"Restore offscreen1", "GetDC offscreen1", "ReleaseDC offscreen1",
                                  "BltFast back <- offscreen1", "Flip primary"}));
    ExpectFrame(Surface(dd().pDDSOffscreen1_.get()), img);
    EXPECT_EQ(scenario_.bltX, 0u);
    EXPECT_EQ(scenario_.bltY, 0u);
    // This flag is 0, and so is the expected position; the scenario's starting 99s make sure the
    // zeros came from a call.
    EXPECT_EQ(scenario_.bltFlags, static_cast<DWORD>(DDBLTFAST_NOCOLORKEY));
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(EqualRect(&scenario_.bltSource, &screen));
    EXPECT_EQ(scenario_.flipOverride, nullptr);
    EXPECT_EQ(scenario_.flipFlags, 0u);
}

// From 0 the toggle picks surface 1, then 2, then 1 again, so the third frame replaces the first
// and leaves the second as it was.
TEST_F(FullScreenFrames, FramesAlternateAndEachSurfaceKeepsItsLastFrame) {
    TDDrawContext::s_offscreenToggle = 0;
    const TintedImage first(16, 8, 40), second(16, 8, 90), third(16, 8, 150);
    Show(first);
    Show(second);
    EXPECT_EQ(dd().pDDSCurrent_, dd().pDDSOffscreen2_.get());
    ExpectFrame(Surface(dd().pDDSOffscreen1_.get()), first);
    ExpectFrame(Surface(dd().pDDSOffscreen2_.get()), second);
    Show(third);
    EXPECT_EQ(dd().pDDSCurrent_, dd().pDDSOffscreen1_.get());
    ExpectFrame(Surface(dd().pDDSOffscreen1_.get()), third);
    ExpectFrame(Surface(dd().pDDSOffscreen2_.get()), second);
    EXPECT_EQ(std::count(scenario_.log.begin(), scenario_.log.end(), "Flip primary"), 3);
    EXPECT_EQ(rzDispGetError(d_), 0u);
}

// Works only on a surface not drawn before, where the fake's marker still fills each pixel outside
// the picture.
TEST_F(FullScreenFrames, NullBackgroundBrushLeavesTheBorderUnpainted) {
    rzDispSetBackgroundBrush(d_, nullptr);
    TDDrawContext::s_offscreenToggle = 0;
    const TintedImage img(16, 8, 40);
    Show(img);
    const TFakeSurface* s = Surface(dd().pDDSOffscreen1_.get());
    EXPECT_EQ(s->Pixel(10, 20), img.colour(0, 0));
    EXPECT_EQ(s->Pixel(9, 20), TFakeSurface::kUnpainted);
    EXPECT_EQ(s->Pixel(0, 0), TFakeSurface::kUnpainted);
}

// The toggle counts the frames of every engine in the process.
TEST_F(FullScreenFrames, AlternationIsSharedByAllEngines) {
    // Both engines' surfaces carry the same names in the log, so this test compares surface
    // pointers instead.
    rztest::TestWindow otherWindow(64, 48);
    TImageDisplay* other = rzDispInit(otherWindow.hwnd());
    rzDispSetDisplayMode(other, dmDirectDrawFullScreen);
    rzDispSetDisplayRectangle(other, 10, 20, 16, 8);
    TDDrawContext& odd = other->data()->dd_;
    const TintedImage img(16, 8, 40);
    rzDispSetImage(other, img.pixels(), img.w, img.h, 24, img.stride);

    // Set after both engines have started. The frames then go to surface 1 here, 2 in the other
    // engine and 1 here again; with a toggle per engine, this one's second frame would have gone
    // to surface 2.
    TDDrawContext::s_offscreenToggle = 0;
    Show(img);
    EXPECT_EQ(dd().pDDSCurrent_, dd().pDDSOffscreen1_.get());
    rzDispUpdate(other);
    EXPECT_EQ(odd.pDDSCurrent_, odd.pDDSOffscreen2_.get());
    Show(img);
    EXPECT_EQ(dd().pDDSCurrent_, dd().pDDSOffscreen1_.get());
    EXPECT_EQ(TDDrawContext::s_offscreenToggle, 1);
    EXPECT_EQ(rzDispGetError(other), 0u);
    rzDispDeinit(&other);
}

// Start-up makes surface 1 current even with the toggle at 1. The first frame then follows the
// toggle to surface 2 and sets it back to 0.
TEST_F(FullScreenFrames, StartUpLeavesTheToggleAlone) {
    rzDispSetDisplayMode(d_, dmGdiStretch);
    TDDrawContext::s_offscreenToggle = 1;
    rzDispSetDisplayMode(d_, dmDirectDrawFullScreen);
    EXPECT_EQ(dd().pDDSCurrent_, dd().pDDSOffscreen1_.get());
    EXPECT_EQ(TDDrawContext::s_offscreenToggle, 1);
    const TintedImage img(16, 8, 40);
    Show(img);
    EXPECT_EQ(dd().pDDSCurrent_, dd().pDDSOffscreen2_.get());
    ExpectFrame(Surface(dd().pDDSOffscreen2_.get()), img);
    EXPECT_EQ(TDDrawContext::s_offscreenToggle, 0);
}

// The failed GetDC leaves a null context, which is still passed to ReleaseDC, and the blit and
// flip follow as in a good frame.
TEST_F(FullScreenFrames, NoSurfaceDeviceContextIsErrorTwoAndStillPresents) {
    TDDrawContext::s_offscreenToggle = 0;
    scenario_.getDCResult = DDERR_SURFACEBUSY;
    Show(TintedImage(16, 8, 40));
    EXPECT_EQ(rzDispGetError(d_), static_cast<uint32_t>(deDrawFailed));
    EXPECT_EQ(scenario_.log,
              Log({"Restore offscreen1", "GetDC offscreen1", "ReleaseDC offscreen1 null",
                   "BltFast back <- offscreen1", "Flip primary"}));
}

// One frame with chosen failures. A result of DDERR_SURFACELOST from the blit or flip should bring
// on the restores; other failures should not.
struct LostCase {
    const char* name;
    HRESULT blt, flip, restorePrimary, restoreOffscreen1;
    Log present;  // what Present does after the blit
};

// Restoring goes primary, surface 1, surface 2 and stops at the first failure: if the primary
// stays lost, the log shows only its restore before the flip.
TEST_F(FullScreenFrames, LostSurfacesAreRestoredInOrderAndTheFlipIsStillTried) {
    const Log chain = {"Restore primary", "Restore offscreen1", "Restore offscreen2"};
    const LostCase cases[] = {
        {"blit lost",
         DDERR_SURFACELOST,
         DD_OK,
         DD_OK,
         DD_OK,
         {chain[0], chain[1], chain[2], "Flip primary"}},
        {"flip lost",
         DD_OK,
         DDERR_SURFACELOST,
         DD_OK,
         DD_OK,
         {"Flip primary", chain[0], chain[1], chain[2]}},
        {"both lost",
         DDERR_SURFACELOST,
         DDERR_SURFACELOST,
         DD_OK,
         DD_OK,
         {chain[0], chain[1], chain[2], "Flip primary", chain[0], chain[1], chain[2]}},
        {"primary stays lost",
         DDERR_SURFACELOST,
         DD_OK,
         DDERR_SURFACELOST,
         DD_OK,
         {chain[0], "Flip primary"}},
        {"surface 1 stays lost",
         DD_OK,
         DDERR_SURFACELOST,
         DD_OK,
         DDERR_SURFACELOST,
         {"Flip primary", chain[0], chain[1]}},
        {"other failures are ignored",
         DDERR_WASSTILLDRAWING,
         DDERR_GENERIC,
         DD_OK,
         DD_OK,
         {"Flip primary"}},
    };
    for (const LostCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All four results are set each time, because the scenario keeps those of the case before.
        scenario_.bltResult = c.blt;
        scenario_.flipResult = c.flip;
        scenario_.restorePrimary = c.restorePrimary;
        scenario_.restoreOffscreen1 = c.restoreOffscreen1;
        // The previous frame moved the toggle; without this reset every second case would draw
        // into surface 2 and miss the expected names.
        TDDrawContext::s_offscreenToggle = 0;
        scenario_.log.clear();
        Show(TintedImage(16, 8, 40));
        // The same start for every case. With surface 1 still lost, the restore that opens the
        // frame fails as well, yet drawing goes on.
        Log expected = {"Restore offscreen1", "GetDC offscreen1", "ReleaseDC offscreen1",
                        "BltFast back <- offscreen1"};
        expected.insert(expected.end(), c.present.begin(), c.present.end());
        EXPECT_EQ(scenario_.log, expected);
        EXPECT_EQ(rzDispGetError(d_), 0u);  // Present reports nothing
    }
}

TEST_F(FullScreenFrames, NothingIsPresentedOnceFullScreenIsLeft) {
    rzDispSetDisplayMode(d_, dmGdiStretch);
    // Leaving the mode logs the releases, which are not what this test is about.
    scenario_.log.clear();
    // The context is idle; its surfaces are released and must not be touched.
    dd().Present();
    dd().SwapOffscreenSurfaces();
    EXPECT_EQ(dd().pDDSCurrent_, nullptr);
    EXPECT_EQ(dd().GetCurrentSurfaceDC(), nullptr);
    dd().ReleaseCurrentSurfaceDC(nullptr);
    // A call on a released fake would have been logged, so an empty log shows that none was made.
    EXPECT_TRUE(scenario_.log.empty());
}

}  // namespace

// Full-screen start-up and shutdown against a DirectDraw stand-in that fails any step on
// demand: the debugger line of each failure, what is released and in which order, the
// construction window, the engine's error and mode, and the topmost reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image_display.h"
#include "fake_ddraw.h"
#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

using fakedd::TScenario;
using Log = std::vector<std::string>;

const char kPrefix[] = "rzDisplay(DirectX mode): ";

// Logs the window's destruction into the scenario, to see it come after the releases.
WNDPROC g_testWindowProc = nullptr;
// The line is logged before the original procedure sees the message, and only while a scenario is
// installed. Every message, WM_DESTROY included, is still passed on.
LRESULT CALLBACK LoggingWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY && fakedd::Current()) fakedd::Log("WM_DESTROY");
    return CallWindowProcA(g_testWindowProc, hwnd, msg, wp, lp);
}
// The previous procedure is kept in one global, so hook one window at a time and only once.
// Hooking the same window again would store LoggingWndProc as its own successor, and it would call
// itself without end.
void LogDestruction(HWND hwnd) {
    g_testWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LoggingWndProc)));
}

bool IsTopmost(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
void MakeTopmost(HWND hwnd) {
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored, so only the z-order changes.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// An engine with a small image, ready to draw.
struct Engine {
    // 16 pixels of 3 bytes make the 48-byte stride, and 8 such rows the 384 bytes allocated.
    explicit Engine(HWND hwnd) : d(rzDispInit(hwnd)), pixels(16 * 8 * 3, 0x80) {
        rzDispSetImage(d, pixels.data(), 16, 8, 24, 48);
    }
    ~Engine() { rzDispDeinit(&d); }
    TDDrawContext& dd() { return d->data()->dd_; }
    TImageDisplay* d;
    std::vector<uint8_t> pixels;
};

// Holds after a failed start-up as well as after a shutdown: both must leave the context as if
// nothing had been started.
void ExpectIdle(const TDDrawContext& dd) {
    EXPECT_FALSE(dd.active_);
    EXPECT_EQ(dd.pDD_.get(), nullptr);
    EXPECT_EQ(dd.pDDSPrimary_.get(), nullptr);
    EXPECT_EQ(dd.pDDSOffscreen1_.get(), nullptr);
    EXPECT_EQ(dd.pDDSOffscreen2_.get(), nullptr);
    // No pointer is left at a released surface, not even the borrowed ones.
    EXPECT_EQ(dd.pDDSBack_, nullptr);
    EXPECT_EQ(dd.pDDSCurrent_, nullptr);
}

// The order has to follow fakedd::TStep, because a step's number plus one is used as the count of
// entries to take from here.
const Log kFullStartUp = {
    "DirectDrawCreateEx",      "SetCooperativeLevel",        "SetDisplayMode",
    "CreateSurface primary",   "GetAttachedSurface primary", "CreateSurface offscreen1",
    "CreateSurface offscreen2"};

// The start-up calls up to and including the failing step.
Log CallsThrough(int count) { return Log(kFullStartUp.begin(), kFullStartUp.begin() + count); }

// `a` is taken by value, so the caller's log stays as it was and calls can be nested.
Log Concat(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct StepCase {
    fakedd::TStep step;
    HRESULT result;
    // Without the prefix and the line end, which the test adds before comparing.
    const char* message;
    // The releases in their expected order, between the failing call and the window's destruction.
    Log releases;
};

// The releases grow with the steps done: none when creation itself fails, the DirectDraw object
// from the next step on, the primary once it exists. The lines of the two offscreen surfaces carry
// no result code, unlike the others.
const StepCase kStepCases[] = {
    {fakedd::stCreate,
     DDERR_SURFACELOST,
     "DirectDrawCreateEx(( NULL, ( VOID** )&pDD_, IID_IDirectDraw7, NULL )) FAILED: "
     "-2005532222(0x887601c2)",
     {}},
    {fakedd::stCooperativeLevel,
     DDERR_INVALIDPARAMS,
     "pDD_->SetCooperativeLevel(( hWnd_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN )) FAILED: "
     "-2147024809(0x80070057)",
     {"Release dd"}},
    {fakedd::stDisplayMode,
     DDERR_INVALIDMODE,
     "pDD_->SetDisplayMode(( screenW_, screenH_, 32, 0, 0 )) FAILED: -2005532552(0x88760078)",
     {"Release dd"}},
    {fakedd::stPrimary,
     DDERR_OUTOFVIDEOMEMORY,
     "pDD_->CreateSurface(( &ddsd, &pDDSPrimary_, NULL )) FAILED: -2005532292(0x8876017c)",
     {"Release dd"}},
    // Any result but DD_OK is a failure, a positive one too.
    {fakedd::stBackBuffer,
     S_FALSE,
     "pDDSPrimary_->GetAttachedSurface(( &ddscaps, &pDDSBack_ )) FAILED: 1(0x00000001)",
     {"Release primary", "Release dd"}},
    {fakedd::stOffscreen1,
     DDERR_OUTOFMEMORY,
     "Creation of surface 1 failed",
     {"Release primary", "Release dd"}},
    {fakedd::stOffscreen2,
     DDERR_OUTOFVIDEOMEMORY,
     "Creation of surface 2 failed",
     {"Release primary", "Release offscreen1", "Release dd"}},
};

TEST(FullScreenStartUp, EachFailingStepWritesItsLineReleasesAndDestroysTheWindow) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(c.message);
        TScenario scenario;
        scenario.stepResult[c.step] = c.result;
        fakedd::TFakeInstall install(scenario);
        rztest::TestWindow window(64, 48);
        LogDestruction(window.hwnd());
        Engine engine(window.hwnd());
        rztest::DebugOutputCapture capture;

        rzDispSetDisplayMode(engine.d, dmDirectDrawFullScreen);

        EXPECT_EQ(capture.Lines(), Log({std::string(kPrefix) + c.message + "\n"}));
        // When the primary surface fails, for instance, the log holds four start-up calls, then
        // "Release dd", then "WM_DESTROY". The window goes last, after the DirectDraw object bound
        // to it.
        EXPECT_EQ(scenario.log,
                  Concat(Concat(CallsThrough(c.step + 1), c.releases), {"WM_DESTROY"}));
        EXPECT_EQ(scenario.live, 0);
        EXPECT_FALSE(IsWindow(window.hwnd()));
        ExpectIdle(engine.dd());
        EXPECT_EQ(rzDispGetError(engine.d), static_cast<uint32_t>(deFullScreenFailed));
        EXPECT_EQ(rzDispGetDisplayMode(engine.d), static_cast<uint32_t>(dmDirectDrawFullScreen));

        // Later drawings find no surface: error 2, and nothing reaches DirectDraw.
        const size_t calls = scenario.log.size();
        // The start-up error was cleared by the read above, so this error belongs to the drawing.
        // The unchanged log and line count show that a drawing does not retry the start-up.
        rzDispUpdate(engine.d);
        EXPECT_EQ(rzDispGetError(engine.d), static_cast<uint32_t>(deDrawFailed));
        EXPECT_EQ(scenario.log.size(), calls);
        EXPECT_EQ(capture.Lines().size(), 1u);

        // Leaving and coming back tries the start-up again from nothing.
        rzDispSetDisplayMode(engine.d, dmGdiStretch);
        EXPECT_EQ(scenario.live, 0);
        // gtest evaluates the streamed part only when the expectation fails, so an empty fault
        // list is not indexed.
        EXPECT_TRUE(fakedd::Faults(scenario).empty()) << fakedd::Faults(scenario)[0];
    }
}

TEST(FullScreenStartUp, InitReturnsTheFailingCallsResult) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(c.message);
        TScenario scenario;
        scenario.stepResult[c.step] = c.result;
        fakedd::TFakeInstall install(scenario);
        rztest::DebugOutputCapture capture;
        // The context is used without an engine or a window, so the result of Init can be seen
        // directly rather than as the engine's error code.
        TDDrawContext dd(nullptr);
        const HRESULT r = dd.Init();
        // For the offscreen surfaces only failure is promised, not which code comes back.
        if (c.step >= fakedd::stOffscreen1) {
            EXPECT_NE(r, DD_OK);
        } else {
            // S_FALSE has to come back as 1 too. SUCCEEDED would take that for success, so callers
            // must compare with DD_OK.
            EXPECT_EQ(r, c.result);
        }
        EXPECT_EQ(scenario.live, 0);
    }
}

TEST(FullScreenStartUp, CompleteStartUpAsksForTheScreenAndItsSurfaces) {
    TScenario scenario;
    fakedd::TFakeInstall install(scenario);
    rztest::TestWindow window(64, 48);
    rztest::DebugOutputCapture capture;
    TDDrawContext dd(window.hwnd());
    // The expected size comes from the system metrics, so the test holds at any desktop
    // resolution.
    const DWORD w = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
    const DWORD h = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));

    ASSERT_EQ(dd.Init(), DD_OK);

    EXPECT_EQ(scenario.log, kFullStartUp);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_TRUE(IsWindow(window.hwnd()));
    EXPECT_TRUE(dd.active_);
    // Drawing starts on the first offscreen surface. The pointer is borrowed and must equal the
    // owning one.
    EXPECT_EQ(dd.pDDSCurrent_, dd.pDDSOffscreen1_.get());
    EXPECT_NE(dd.pDDSOffscreen1_.get(), dd.pDDSOffscreen2_.get());
    EXPECT_NE(dd.pDDSBack_, nullptr);

    EXPECT_EQ(scenario.cooperativeWindow, window.hwnd());
    EXPECT_EQ(scenario.cooperativeFlags, static_cast<DWORD>(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    const DWORD mode[5] = {w, h, 32, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(scenario.modeArgs[i], mode[i]) << i;

    const DDSURFACEDESC2& p = scenario.primaryDesc;
    EXPECT_EQ(p.dwSize, sizeof(DDSURFACEDESC2));
    EXPECT_EQ(p.dwFlags, 0x21u);
    EXPECT_EQ(p.dwBackBufferCount, 1u);
    EXPECT_EQ(p.ddsCaps.dwCaps, 0x218u);
    EXPECT_EQ(scenario.backCaps.dwCaps, static_cast<DWORD>(DDSCAPS_BACKBUFFER));
    EXPECT_EQ(scenario.backCaps.dwCaps2 | scenario.backCaps.dwCaps3, 0u);
    // Both offscreen surfaces must have the full screen size, not the size of the 64x48 window.
    for (const DDSURFACEDESC2& o : scenario.offscreenDesc) {
        EXPECT_EQ(o.dwSize, sizeof(DDSURFACEDESC2));
        EXPECT_EQ(o.dwFlags, static_cast<DWORD>(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH));
        EXPECT_EQ(o.dwWidth, w);
        EXPECT_EQ(o.dwHeight, h);
        EXPECT_EQ(o.ddsCaps.dwCaps, static_cast<DWORD>(DDSCAPS_OFFSCREENPLAIN));
        EXPECT_EQ(o.ddpfPixelFormat.dwSize, 0u);  // the display's own format
    }
}

TEST(FullScreenStartUp, ShutdownReleasesInOrderAndResetsTopmost) {
    TScenario scenario;
    fakedd::TFakeInstall install(scenario);
    rztest::TestWindow window(64, 48);
    Engine engine(window.hwnd());
    rzDispSetDisplayMode(engine.d, dmDirectDrawFullScreen);
    ASSERT_TRUE(engine.dd().active_);
    MakeTopmost(window.hwnd());
    ASSERT_TRUE(IsTopmost(window.hwnd()));
    // Dropping the start-up calls leaves just the shutdown for the comparison below.
    scenario.log.clear();

    rzDispSetDisplayMode(engine.d, dmGdiCopy);

    // The surfaces go before the DirectDraw object that created them. The back buffer has no
    // release of its own in the log, yet the live count below must still reach zero.
    EXPECT_EQ(scenario.log,
              Log({"Release primary", "Release offscreen1", "Release offscreen2", "Release dd"}));
    EXPECT_EQ(scenario.live, 0);
    ExpectIdle(engine.dd());
    EXPECT_FALSE(IsTopmost(window.hwnd()));
    EXPECT_TRUE(IsWindow(window.hwnd()));
    EXPECT_EQ(rzDispGetError(engine.d), 0u);
}

TEST(FullScreenStartUp, DestroyingAnActiveEngineReleasesEverything) {
    TScenario scenario;
    fakedd::TFakeInstall install(scenario);
    rztest::TestWindow window(64, 48);
    {
        // The inner scope ends the engine while the window and scenario live on, so both can be
        // examined afterwards. No mode change comes first: destruction alone has to do the whole
        // shutdown.
        Engine engine(window.hwnd());
        rzDispSetDisplayMode(engine.d, dmDirectDrawFullScreen);
        rzDispUpdate(engine.d);
        MakeTopmost(window.hwnd());
        scenario.log.clear();
    }
    EXPECT_EQ(scenario.log,
              Log({"Release primary", "Release offscreen1", "Release offscreen2", "Release dd"}));
    EXPECT_EQ(scenario.live, 0);
    EXPECT_FALSE(IsTopmost(window.hwnd()));
}

TEST(FullScreenStartUp, DestroyingAnEngineThatNeverWentFullScreenResetsTopmost) {
    rztest::TestWindow window(64, 48);
    MakeTopmost(window.hwnd());
    ASSERT_TRUE(IsTopmost(window.hwnd()));
    { Engine engine(window.hwnd()); }
    // The reset does not depend on a start-up having happened: an engine built on a window clears
    // a topmost state that was set elsewhere.
    EXPECT_FALSE(IsTopmost(window.hwnd()));
    EXPECT_TRUE(IsWindow(window.hwnd()));
}

TEST(FullScreenStartUp, ShutdownOfAnIdleContextReleasesNothingAndResetsTopmost) {
    TScenario scenario;
    fakedd::TFakeInstall install(scenario);
    rztest::TestWindow window(64, 48);
    TDDrawContext dd(window.hwnd());
    MakeTopmost(window.hwnd());
    // Shutdown is allowed on a context that was not started. It skips the releases but not the
    // topmost reset.
    dd.Shutdown();
    EXPECT_TRUE(scenario.log.empty());
    EXPECT_FALSE(IsTopmost(window.hwnd()));
    dd.Present();  // idle: no surface is touched
    EXPECT_TRUE(scenario.log.empty());
}

TEST(FullScreenStartUp, ContextKeepsTheConstructionWindow) {
    TScenario scenario;
    scenario.stepResult[fakedd::stDisplayMode] = DDERR_INVALIDMODE;
    fakedd::TFakeInstall install(scenario);
    rztest::TestWindow constructed(64, 48);
    rztest::TestWindow attached(64, 48);
    Engine engine(constructed.hwnd());
    rzDispSetWindowHandle(engine.d, attached.hwnd());
    MakeTopmost(constructed.hwnd());
    MakeTopmost(attached.hwnd());

    rzDispSetDisplayMode(engine.d, dmDirectDrawFullScreen);

    EXPECT_EQ(scenario.cooperativeWindow, constructed.hwnd());
    EXPECT_FALSE(IsWindow(constructed.hwnd()));
    EXPECT_TRUE(IsWindow(attached.hwnd()));
    EXPECT_EQ(rzDispGetWindowHandle(engine.d), attached.hwnd());

    // Leaving resets the construction window only (it is gone; that is ignored).
    rzDispSetDisplayMode(engine.d, dmGdiCopy);
    // The attached window keeps its topmost state, which it would lose if the reset followed the
    // engine's current window handle.
    EXPECT_TRUE(IsTopmost(attached.hwnd()));
}

TEST(FullScreenStartUp, PendingErrorWinsOverTheStartUpFailure) {
    TScenario scenario;
    scenario.stepResult[fakedd::stPrimary] = DDERR_OUTOFVIDEOMEMORY;
    fakedd::TFakeInstall install(scenario);
    rztest::DebugOutputCapture capture;
    Engine engine(nullptr);
    rzDispSetWindowHandle(engine.d, nullptr);  // error 3
    rzDispSetDisplayMode(engine.d, dmDirectDrawFullScreen);
    // The start-up did run and wrote its line; only its error code gives way to the earlier one.
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(rzDispGetError(engine.d), static_cast<uint32_t>(deNoWindow));
    // The first read clears the error, and the start-up failure is not queued behind it.
    EXPECT_EQ(rzDispGetError(engine.d), 0u);
}

// Switching in any order, with or without a window, leaves no DirectDraw object behind.
TEST(FullScreenStartUp, SwitchingModesInAnyOrderLeaksNothing) {
    // Repeats are included on purpose: after 3, 3 there must still be one set of objects, not two.
    // Any other value here, 7 included, must leave DirectDraw idle.
    const uint32_t modes[] = {3, 0, 3, 3, 1, 3, 2, 0, 0, 3, 7, 3, 0};
    // -1 stands for a run in which no step fails; the other values index stepResult.
    for (int failAt = -1; failAt < fakedd::stStepCount; ++failAt) {
        for (int withWindow = 0; withWindow < 2; ++withWindow) {
            SCOPED_TRACE(testing::Message() << "fail at " << failAt << ", window " << withWindow);
            TScenario scenario;
            if (failAt >= 0) scenario.stepResult[failAt] = E_FAIL;
            fakedd::TFakeInstall install(scenario);
            rztest::DebugOutputCapture capture;
            rztest::TestWindow window(64, 48);
            {
                // With a window and a failing step, the first start-up destroys the window, so the
                // later switches run on a stale handle.
                Engine engine(withWindow ? window.hwnd() : nullptr);
                for (uint32_t mode : modes) {
                    rzDispSetDisplayMode(engine.d, mode);
                    rzDispUpdate(engine.d);
                    const bool running = mode == 3 && failAt < 0;
                    EXPECT_EQ(engine.dd().active_, running);
                    // The five are the DirectDraw object, the primary, the back buffer and the two
                    // offscreen surfaces.
                    EXPECT_EQ(scenario.live, running ? 5 : 0);  // with the back buffer
                }
            }
            EXPECT_EQ(scenario.live, 0);
            EXPECT_TRUE(fakedd::Faults(scenario).empty()) << fakedd::Faults(scenario)[0];
        }
    }
}

}  // namespace

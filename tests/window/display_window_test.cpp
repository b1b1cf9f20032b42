// Shown display windows: the window and its class, the engine set-up, the handler, the
// redraw triggers, the display rectangle, the refresh timer and the two ways to end.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "window/window_test_util.h"

namespace {

using rztest::ClientSize;
using rztest::PumpUntil;
using rztest::SysColor;
using wintest::IsLive;
using wintest::PixelAt;
using wintest::Recorder;
using wintest::RecordingHandler;
using wintest::Sync;
using wintest::TSolidImage;
using wintest::WaitGone;
using wintest::WaitPixel;

using wintest::kBlue;
using wintest::kGreen;
using wintest::kRed;
using wintest::kYellow;

// A record shown with the recording handler; destroyed, and waited for, at the end.
class ShownWindow : public testing::Test {
protected:
    // The recorder is shared by the tests, so it is cleared before the window exists. The handler
    // goes in before the show, which means that messages missing from the record were kept from it
    // by the library and not by a late registration.
    void SetUp() override {
        Recorder().Clear();
        w_ = rzDispWindowCreate("test");
        ASSERT_NE(w_, nullptr);
        d_ = rzDispWindowGetDisplayHandle(w_);
        rzDispWindowSetMessageHandler(w_, RecordingHandler);
        rzDispWindowShow(w_);
        hwnd_ = rzDispWindowGetWindowHandle(w_);
        ASSERT_NE(hwnd_, nullptr);
        ASSERT_TRUE(Sync(hwnd_));
    }
    void TearDown() override {
        // Tests that end the window themselves leave w_ set but stale, so the registry is asked
        // and the pointer is not followed.
        if (w_ && IsLive(w_)) {
            rzDispWindowDestroy(w_);
            // Waiting here keeps a dying window thread from adding messages to the next test's
            // record.
            EXPECT_TRUE(WaitGone(w_));
        }
    }
    // Hands in a solid image larger than the client area, without drawing it.
    void HandIn(uint32_t rgb) {
        // 700 by 500 exceeds the 640 by 480 outer size of a new window, so the image covers its
        // whole client area. The member keeps the pixels alive beyond this call for later redraws.
        image_ = TSolidImage(700, 500, rgb);
        image_.HandTo(d_);
    }

    TDisplayWindow* w_ = nullptr;
    TImageDisplay* d_ = nullptr;
    HWND hwnd_ = nullptr;
    TSolidImage image_{1, 1, 0};
};

// Reads the size of the display rectangle and passes null for the values it does not want.
// Starting from zero gives 0 by 0 if the call writes nothing.
SIZE DisplaySize(TImageDisplay* d) {
    uint32_t w = 0, h = 0;
    rzDispGetImage(d, nullptr, &w, &h, nullptr, nullptr);
    return SIZE{static_cast<LONG>(w), static_cast<LONG>(h)};
}

TEST_F(ShownWindow, WindowClassAndEngineAsSetUp) {
    EXPECT_TRUE(IsWindow(hwnd_));
    EXPECT_TRUE(IsWindowVisible(hwnd_));
    DWORD pid = 0;
    const DWORD owner = GetWindowThreadProcessId(hwnd_, &pid);
    EXPECT_EQ(pid, GetCurrentProcessId());
    // The window belongs to a thread of its own, not to the one that called show.
    EXPECT_NE(owner, GetCurrentThreadId());

    char text[300] = {};
    GetClassNameA(hwnd_, text, sizeof text);
    EXPECT_STREQ(text, "GenericWClass");
    GetWindowTextA(hwnd_, text, sizeof text);
    EXPECT_STREQ(text, "< VORTALIX > Image Window test");
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE));
    // These bits are WS_OVERLAPPEDWINDOW, WS_VISIBLE and WS_CLIPSIBLINGS. The mask ignores any
    // other style bits.
    EXPECT_EQ(style & 0x14CF0000u, 0x14CF0000u);
    EXPECT_EQ(GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT outer = {};
    GetWindowRect(hwnd_, &outer);
    EXPECT_EQ(outer.right - outer.left, 640);
    EXPECT_EQ(outer.bottom - outer.top, 480);

    // The class belongs to the host executable, not to the library.
    WNDCLASSA wc = {};
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "GenericWClass", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(wc.lpfnWndProc, &DisplayWindowProc);
    // 32515 is the system's cross cursor, IDC_CROSS.
    EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, MAKEINTRESOURCEA(32515)));
    // A class brush may be a system colour index plus one, so 2 stands for COLOR_BACKGROUND. The
    // paint test further down relies on that colour.
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(2)));
    EXPECT_EQ(wc.lpszMenuName, nullptr);
    EXPECT_TRUE(s_windowClassRegistered);

    // The library can get from the window back to its record, and the engine now knows the same
    // window.
    EXPECT_EQ(FindDisplayWindow(hwnd_), w_);
    EXPECT_EQ(rzDispGetWindowHandle(d_), hwnd_);
    EXPECT_EQ(rzDispGetDisplayMode(d_), 1u);
    const SIZE client = ClientSize(hwnd_);
    EXPECT_GT(client.cx, 0);
    EXPECT_EQ(DisplaySize(d_).cx, client.cx);
    EXPECT_EQ(DisplaySize(d_).cy, client.cy);
}

// The handler was in place before the window was created, yet the messages sent during creation
// and first showing must not reach it.
TEST_F(ShownWindow, HandlerRunsOnTheWindowThreadAndMissesTheCreationMessages) {
    EXPECT_EQ(Recorder().threadId, GetWindowThreadProcessId(hwnd_, nullptr));
    const std::vector<uint32_t> seen = Recorder().Snapshot();
    for (uint32_t m : {WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW}) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), m), 0) << "message " << m;
    }
}

// The first show starts the thread and posts no redraw. A further show posts exactly one WM_APP
// and keeps the same thread and window.
TEST_F(ShownWindow, SecondShowPostsOneRedrawAndStartsNoThread) {
    HANDLE thread = w_->hThread_.get();
    EXPECT_EQ(Recorder().Count(WM_APP), 0);
    rzDispWindowShow(w_);
    ASSERT_TRUE(Sync(hwnd_));
    EXPECT_EQ(Recorder().Count(WM_APP), 1);
    // That redraw found no image to draw: the engine's error.
    EXPECT_EQ(rzDispGetError(d_), 1u);
    EXPECT_EQ(w_->hThread_.get(), thread);
    EXPECT_EQ(rzDispWindowGetWindowHandle(w_), hwnd_);
}

TEST_F(ShownWindow, ImageHandedInThroughTheDisplayHandleReachesTheWindow) {
    // Four quadrants, top row first, as large as the client area (mode 1 copies unscaled).
    const SIZE client = ClientSize(hwnd_);
    const int w = client.cx, h = client.cy;
    const uint32_t quadrant[4] = {kRed, kGreen, kBlue, kYellow};
    // The two comparisons form an index from 0 to 3: top left 0, top right 1, bottom left 2,
    // bottom right 3. A flipped or mirrored copy would therefore put the wrong colours in the
    // corners.
    const rztest::Image24 image(
        w, h, [&](int x, int y) { return quadrant[(y >= h / 2) * 2 + (x >= w / 2)]; });
    rzDispSetImage(d_, image.pixels(), w, h, 24, image.stride);
    rzDispWindowShow(w_);
    // The redraw runs on the window thread, so one pixel is waited for before the whole client
    // area is read.
    ASSERT_TRUE(WaitPixel(hwnd_, 10, 10, kRed));
    const rztest::Pixels p = rztest::ReadClient(hwnd_);
    // These pixels sit on the quadrant borders, where a copy shifted by one would show. With a
    // width of 600, column 299 is still red and column 300 is green.
    EXPECT_EQ(p.at(w / 2 - 1, h / 2 - 1), kRed);
    EXPECT_EQ(p.at(w / 2, 10), kGreen);
    EXPECT_EQ(p.at(10, h / 2), kBlue);
    EXPECT_EQ(p.at(w - 1, h - 1), kYellow);
    EXPECT_EQ(rzDispGetError(d_), 0u);
}

// Each round hands in a new colour, checks that the window does not show it yet, fires one trigger
// and waits for the colour to appear.
TEST_F(ShownWindow, EachRedrawTriggerDrawsTheCurrentImage) {
    HandIn(kRed);
    rzDispWindowShow(w_);
    ASSERT_TRUE(WaitPixel(hwnd_, 10, 10, kRed));

    // The refresh timer has to stay last. It keeps running once started and would draw the next
    // colour before that round's trigger was fired.
    struct {
        const char* name;
        void (*trigger)(TDisplayWindow*, HWND);
    } triggers[] = {
        {"show", [](TDisplayWindow* w, HWND) { rzDispWindowShow(w); }},
        {"move",
         [](TDisplayWindow*, HWND hwnd) {
             RECT rc;
             GetWindowRect(hwnd, &rc);
             SetWindowPos(hwnd, nullptr, rc.left + 7, rc.top + 5, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"size",
         [](TDisplayWindow*, HWND hwnd) {
             RECT rc;
             GetWindowRect(hwnd, &rc);
             // The window shrinks by 10 by 6 pixels, so the size really changes and the image
             // still covers it.
             SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left - 10, rc.bottom - rc.top - 6,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"activate",
         [](TDisplayWindow*, HWND hwnd) { SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0); }},
        {"deactivate",
         [](TDisplayWindow*, HWND hwnd) { SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0); }},
        {"redraw message", [](TDisplayWindow*, HWND hwnd) { PostMessageA(hwnd, WM_APP, 0, 0); }},
        {"refresh timer",
         [](TDisplayWindow* w, HWND) { EXPECT_EQ(rzDispWindowSetRefreshTime(w, 10), 1); }},
    };
    const uint32_t colours[2] = {kGreen, kBlue};
    int i = 0;
    for (const auto& t : triggers) {
        // Green and blue alternate after the initial red, so the new colour always differs from
        // the one on screen and an old picture cannot pass for a redraw.
        const uint32_t colour = colours[i++ % 2];
        HandIn(colour);
        // Handing in draws nothing by itself.
        ASSERT_TRUE(Sync(hwnd_));
        EXPECT_NE(PixelAt(hwnd_, 10, 10), colour) << t.name;
        t.trigger(w_, hwnd_);
        EXPECT_TRUE(WaitPixel(hwnd_, 10, 10, colour)) << t.name;
    }
    // Stops the timer that the last trigger started.
    rzDispWindowSetRefreshTime(w_, 0);
}

// A paint request erases with the class brush and draws no image. The image comes back only with
// the next redraw trigger.
TEST_F(ShownWindow, PaintRequestAloneShowsTheClassBackground) {
    HandIn(kRed);
    rzDispWindowShow(w_);
    ASSERT_TRUE(WaitPixel(hwnd_, 10, 10, kRed));
    // Green is handed in but not drawn, so a paint that did draw the image would show green and
    // not the background.
    HandIn(kGreen);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ASSERT_TRUE(Sync(hwnd_));
    const uint32_t background = SysColor(COLOR_BACKGROUND);
    // The background is a user setting. If it matched either image colour, the pixel check below
    // would prove nothing.
    ASSERT_NE(background, kRed);
    ASSERT_NE(background, kGreen);
    EXPECT_TRUE(WaitPixel(hwnd_, 10, 10, background));
    EXPECT_GT(Recorder().Count(WM_PAINT), 0);
    // The next trigger draws the image that was handed in meanwhile.
    rzDispWindowShow(w_);
    EXPECT_TRUE(WaitPixel(hwnd_, 10, 10, kGreen));
}

TEST_F(ShownWindow, DisplayRectangleFollowsTheClientAreaWhileTheDefaultHandlerRuns) {
    struct {
        int w, h;
    } sizes[] = {{400, 300}, {520, 260}, {300, 420}};
    for (const auto& s : sizes) {
        SetWindowPos(hwnd_, nullptr, 0, 0, s.w, s.h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The default handler updates the rectangle on the window thread, so the test lets that
        // thread catch up before it reads the size.
        ASSERT_TRUE(Sync(hwnd_));
        const SIZE client = ClientSize(hwnd_);
        const SIZE shown = DisplaySize(d_);
        EXPECT_EQ(shown.cx, client.cx) << s.w << "x" << s.h;
        EXPECT_EQ(shown.cy, client.cy) << s.w << "x" << s.h;
        EXPECT_EQ(d_->data()->displayX_, 0);
        EXPECT_EQ(d_->data()->displayY_, 0);
    }

    // Without a handler the rectangle stays, and the window still redraws on size.
    rzDispWindowSetMessageHandler(w_, nullptr);
    // With the handler removed, this is the client size of the last step, the 300 by 420 window.
    // It must survive the resize to 450 by 350.
    const SIZE kept = DisplaySize(d_);
    HandIn(kYellow);
    SetWindowPos(hwnd_, nullptr, 0, 0, 450, 350, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitPixel(hwnd_, 10, 10, kYellow));
    // Confirms that the client width really changed. Otherwise an unchanged rectangle would say
    // nothing.
    EXPECT_NE(ClientSize(hwnd_).cx, kept.cx);
    EXPECT_EQ(DisplaySize(d_).cx, kept.cx);
    EXPECT_EQ(DisplaySize(d_).cy, kept.cy);
}

// A double click resizes the window so that its client area takes the size of the display
// rectangle, while the top left corner stays where it is. The 0 by 0 case leaves just the frame,
// and there the minimum size applies.
TEST_F(ShownWindow, DoubleClickFitsTheWindowAroundTheDisplayRectangle) {
    struct {
        int w, h;
    } rects[] = {{300, 200}, {123, 77}, {0, 0}};
    for (const auto& r : rects) {
        rzDispSetDisplayRectangle(d_, 0, 0, r.w, r.h);
        RECT before = {};
        GetWindowRect(hwnd_, &before);
        SendMessageA(hwnd_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
        ASSERT_TRUE(Sync(hwnd_));
        RECT after = {};
        GetWindowRect(hwnd_, &after);
        // The frame of the window's own styles; a sizable window is never made smaller
        // than its minimum tracking size.
        RECT frame = {0, 0, r.w, r.h};
        // This turns the wanted client size into an outer size. If the frame added 16 by 39
        // pixels, 300 by 200 would become 316 by 239. FALSE means that the window has no menu.
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_EXSTYLE)));
        const int expectedW =
            std::max<int>(frame.right - frame.left, GetSystemMetrics(SM_CXMINTRACK));
        const int expectedH =
            std::max<int>(frame.bottom - frame.top, GetSystemMetrics(SM_CYMINTRACK));
        // Width and height are limited separately, so one can be at the minimum while the other
        // still follows the rectangle.
        EXPECT_EQ(after.right - after.left, expectedW) << r.w << "x" << r.h;
        EXPECT_EQ(after.bottom - after.top, expectedH) << r.w << "x" << r.h;
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        // The WM_SIZE that follows takes the display rectangle to the new client area.
        EXPECT_EQ(DisplaySize(d_).cx, ClientSize(hwnd_).cx);
        EXPECT_EQ(DisplaySize(d_).cy, ClientSize(hwnd_).cy);
    }
}

// Each tick becomes a WM_APP redraw. The handler sees those redraws but must never see WM_TIMER
// itself.
TEST_F(ShownWindow, RefreshTimerTicksPostRedrawsButNeverReachTheHandler) {
    EXPECT_EQ(rzDispWindowSetRefreshTime(w_, 10), 1);
    EXPECT_TRUE(PumpUntil([] { return Recorder().Count(WM_APP) >= 5; }, 5000));
    EXPECT_EQ(Recorder().Count(WM_TIMER), 0);

    // Zero and negative values both stop the timer, and both return 1 because the window exists.
    struct {
        int32_t stop;
    } stops[] = {{0}, {-5}};
    for (const auto& s : stops) {
        EXPECT_EQ(rzDispWindowSetRefreshTime(w_, 10), 1);
        EXPECT_EQ(rzDispWindowSetRefreshTime(w_, s.stop), 1);
        // Redraws posted before the stop may still be queued. They are let through first so that
        // the count taken next is final.
        ASSERT_TRUE(Sync(hwnd_));
        const int stopped = Recorder().Count(WM_APP);
        // 150 ms is fifteen periods of the 10 ms timer, long enough for one that was still running
        // to raise the count.
        Sleep(150);
        ASSERT_TRUE(Sync(hwnd_));
        EXPECT_EQ(Recorder().Count(WM_APP), stopped) << "stop value " << s.stop;
    }
    EXPECT_EQ(Recorder().Count(WM_TIMER), 0);
}

TEST_F(ShownWindow, DestroyEndsTheThreadAndFreesTheRecord) {
    // The duplicate belongs to the test, so it can still be waited on after the record and its own
    // handle are gone.
    HANDLE thread = wintest::DuplicateThreadHandle(w_);
    ASSERT_NE(thread, nullptr);
    rzDispWindowDestroy(w_);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    // The record must already be gone when its thread ends, so this is checked at once and not
    // polled for.
    EXPECT_FALSE(IsLive(w_));
    EXPECT_FALSE(IsWindow(hwnd_));
    EXPECT_EQ(FindDisplayWindow(hwnd_), nullptr);
    EXPECT_TRUE(wintest::RegistryGone());
    // The quit message reaches no handler, and nothing destroyed the window before.
    EXPECT_EQ(Recorder().Count(WM_QUIT), 0);
    // Destroy ends the thread through its message loop. Windows removes the windows of a thread
    // that exits, and no WM_DESTROY is seen by the handler on this path.
    EXPECT_EQ(Recorder().Count(WM_DESTROY), 0);

    EXPECT_EQ(rzDispWindowGetWindowHandle(w_), nullptr);
    EXPECT_EQ(rzDispWindowGetDisplayHandle(w_), nullptr);
    EXPECT_EQ(rzDispWindowSetRefreshTime(w_, 5), 0);
    EXPECT_EQ(rzDispWindowGetMessageHandler(w_), nullptr);
    // w_ is stale here, so the show must not start a new thread and the destroy must not free
    // anything again.
    rzDispWindowShow(w_);
    rzDispWindowDestroy(w_);
    EXPECT_EQ(wintest::LiveCount(), 0u);
}

TEST_F(ShownWindow, UserCloseEndsTheThreadAndFreesTheRecord) {
    HANDLE thread = wintest::DuplicateThreadHandle(w_);
    ASSERT_NE(thread, nullptr);
    // This is the command that the close box sends. Default processing turns it into WM_CLOSE and
    // then WM_DESTROY, so the handler sees each once, unlike on the destroy path.
    PostMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_FALSE(IsLive(w_));
    EXPECT_FALSE(IsWindow(hwnd_));
    EXPECT_EQ(Recorder().Count(WM_CLOSE), 1);
    EXPECT_EQ(Recorder().Count(WM_DESTROY), 1);
    EXPECT_EQ(rzDispWindowGetWindowHandle(w_), nullptr);
    EXPECT_EQ(rzDispWindowSetRefreshTime(w_, 5), 0);
    // The user's close has already freed the record, so the host's usual destroy must have no
    // effect.
    rzDispWindowDestroy(w_);
}

// Showing overwrites two settings: the display mode becomes 1, and the rectangle 5, 6, 7, 8
// becomes the client area at 0, 0. Shift and interpolation mode stay as the host set them.
TEST(DisplayWindow, SettingsMadeBeforeShowSurviveExceptModeAndRectangle) {
    TDisplayWindow* w = rzDispWindowCreate("settings");
    ASSERT_NE(w, nullptr);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
    rzDispSetShift(d, 3);
    rzDispSetInterpolationMode(d, imCubic);
    rzDispSetDisplayMode(d, dmKeyColorFill);
    rzDispSetDisplayRectangle(d, 5, 6, 7, 8);
    rzDispWindowShow(w);
    HWND hwnd = rzDispWindowGetWindowHandle(w);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(rzDispGetShift(d), 3);
    EXPECT_EQ(rzDispGetInterpolationMode(d), static_cast<uint32_t>(imCubic));
    EXPECT_EQ(rzDispGetDisplayMode(d), 1u);
    EXPECT_EQ(d->data()->displayX_, 0);
    EXPECT_EQ(d->data()->displayY_, 0);
    EXPECT_EQ(DisplaySize(d).cx, ClientSize(hwnd).cx);
    EXPECT_EQ(DisplaySize(d).cy, ClientSize(hwnd).cy);
    rzDispWindowDestroy(w);
    EXPECT_TRUE(WaitGone(w));
}

// The registry goes away with the last record and comes back with the next one, while the window
// class stays registered throughout.
TEST(DisplayWindow, ClassIsRegisteredOnceAndReusedAfterAllWindowsEnded) {
    TDisplayWindow* a = rzDispWindowCreate("first");
    rzDispWindowShow(a);
    HWND first = rzDispWindowGetWindowHandle(a);
    ASSERT_NE(first, nullptr);
    const ATOM atom = static_cast<ATOM>(GetClassLongPtrA(first, GCW_ATOM));
    EXPECT_NE(atom, 0);
    rzDispWindowDestroy(a);
    ASSERT_TRUE(WaitGone(a));
    EXPECT_TRUE(wintest::RegistryGone());
    EXPECT_EQ(wintest::LiveCount(), 0u);

    TDisplayWindow* b = rzDispWindowCreate("second");
    rzDispWindowShow(b);
    HWND second = rzDispWindowGetWindowHandle(b);
    ASSERT_NE(second, nullptr);
    // An equal atom shows that the second window uses the class registered for the first.
    EXPECT_EQ(static_cast<ATOM>(GetClassLongPtrA(second, GCW_ATOM)), atom);
    EXPECT_FALSE(wintest::RegistryGone());
    EXPECT_EQ(FindDisplayWindow(second), b);
    rzDispWindowDestroy(b);
    EXPECT_TRUE(WaitGone(b));
    EXPECT_TRUE(wintest::RegistryGone());
}

// Whichever thread comes first starts the window. The other must find it and only post a redraw,
// which is why exactly one WM_APP is expected.
TEST(DisplayWindow, TwoThreadsShowingOneNewRecordStartOneWindow) {
    Recorder().Clear();
    TDisplayWindow* w = rzDispWindowCreate("twice");
    rzDispWindowSetMessageHandler(w, RecordingHandler);
    std::atomic<int> ready{0};
    auto show = [&] {
        ready.fetch_add(1);
        // Both threads spin until the other has arrived, so that the two show calls come as close
        // together as possible.
        while (ready.load() < 2) {
        }
        rzDispWindowShow(w);
    };
    std::thread t1(show), t2(show);
    t1.join();
    t2.join();
    HWND hwnd = rzDispWindowGetWindowHandle(w);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(Sync(hwnd));
    EXPECT_EQ(Recorder().Count(WM_APP), 1);
    int windows = 0;
    // Counts top-level windows by their full title, which no other test uses. The counter travels
    // through the LPARAM as a pointer.
    EnumWindows(
        [](HWND h, LPARAM count) -> BOOL {
            char text[300] = {};
            GetWindowTextA(h, text, sizeof text);
            if (std::string(text) == "< VORTALIX > Image Window twice")
                ++*reinterpret_cast<int*>(count);
            // TRUE continues the enumeration, so a second window with this title would be counted
            // too.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    EXPECT_EQ(windows, 1);
    rzDispWindowDestroy(w);
    EXPECT_TRUE(WaitGone(w));
}

// A handler that calls back into the library on the window thread.
std::atomic<int> g_reentered{0};
// Calls the library from inside the handler, an engine redraw included, and adds to the counter
// only if every step came through. It does not pass messages on to the default handler.
void ReenteringHandler(TDisplayWindow* w, uint32_t message, uint64_t, uint64_t) {
    if (message != WM_APP) return;
    if (rzDispWindowGetWindowHandle(w) == nullptr) return;
    rzDispUpdate(rzDispWindowGetDisplayHandle(w));
    rzDispWindowSetRefreshTime(w, 0);
    if (rzDispWindowGetMessageHandler(w) == &ReenteringHandler) g_reentered.fetch_add(1);
}

TEST(DisplayWindow, HandlerMayCallBackIntoTheLibrary) {
    g_reentered = 0;
    TDisplayWindow* w = rzDispWindowCreate("reentry");
    rzDispWindowSetMessageHandler(w, ReenteringHandler);
    rzDispWindowShow(w);
    // The first show only starts the window. This one posts the WM_APP that the handler waits for,
    // so the counter must reach exactly 1.
    rzDispWindowShow(w);
    EXPECT_TRUE(PumpUntil([] { return g_reentered.load() == 1; }, 5000));
    rzDispWindowDestroy(w);
    EXPECT_TRUE(WaitGone(w));
}

// An overlay callback that needs the display-window lock while a host thread holds the
// engine lock of a record whose window another thread is starting.
struct TReentryState {
    TDisplayWindow* w = nullptr;
    // The callback signals inCallback once it holds the engine. The showing thread signals
    // showStarted just before its show call.
    HANDLE inCallback = nullptr;
    HANDLE showStarted = nullptr;
    std::atomic<int> calls{0};
};
// The state is global because the callback is registered with a null user pointer and has no other
// way to reach it.
TReentryState g_state;

int ReenteringOverlay(HDC, HWND, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      int32_t, void*) {
    // Only the first call blocks. Later redraws, including those of the new window, pass straight
    // through.
    if (g_state.calls.fetch_add(1) == 0) {
        SetEvent(g_state.inCallback);
        // The time limit lets the callback go on even if the showing thread never signals.
        WaitForSingleObject(g_state.showStarted, 5000);
        Sleep(50);  // let the start reach the engine set-up while this call holds the engine
    }
    // This needs the display-window lock while the engine lock is still held. If show kept the
    // display-window lock while waiting for the engine, each thread would wait for the other for
    // ever.
    rzDispWindowGetWindowHandle(g_state.w);
    return 0;
}

TEST(DisplayWindow, OverlayCallbackCallingBackDuringTheStartDoesNotDeadlock) {
    rztest::TestWindow host(160, 120);
    g_state.w = rzDispWindowCreate("overlay");
    g_state.inCallback = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_state.showStarted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(g_state.w);
    TSolidImage image(32, 32, kRed);
    image.HandTo(d);
    // The engine is first pointed at an ordinary test window, so that an update can draw and reach
    // the callback before the display window exists.
    rzDispSetWindowHandle(d, host.hwnd());
    rzDispSetDisplayRectangle(d, 0, 0, 160, 120);
    rzDispSetOverlayCallbackFunction(d, ReenteringOverlay, nullptr);

    std::thread drawer([d] { rzDispUpdate(d); });
    // The show may start only once the callback is running and the engine is held. Otherwise the
    // two threads might never meet.
    ASSERT_EQ(WaitForSingleObject(g_state.inCallback, 5000), WAIT_OBJECT_0);
    std::atomic<bool> shown{false};
    std::thread shower([&] {
        SetEvent(g_state.showStarted);
        rzDispWindowShow(g_state.w);
        shown = true;
    });
    if (!PumpUntil([&] { return shown.load(); }, 10000)) {
        // Joining deadlocked threads would hang the whole test run, so they are left behind and
        // the test fails.
        shower.detach();
        drawer.detach();
        FAIL() << "rzDispWindowShow deadlocked against the overlay callback";
    }
    shower.join();
    drawer.join();
    HWND hwnd = rzDispWindowGetWindowHandle(g_state.w);
    ASSERT_NE(hwnd, nullptr);
    // The engine set-up happened after all, once the host's call had let go of it.
    EXPECT_TRUE(PumpUntil([&] { return rzDispGetWindowHandle(d) == hwnd; }, 5000));
    EXPECT_EQ(rzDispGetDisplayMode(d), 1u);
    rzDispWindowDestroy(g_state.w);
    EXPECT_TRUE(WaitGone(g_state.w));
    CloseHandle(g_state.inCallback);
    CloseHandle(g_state.showStarted);
}

}  // namespace

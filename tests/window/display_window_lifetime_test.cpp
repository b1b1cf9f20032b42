// Ends of engines and display windows while calls are made on them: a stale handle acts as
// a null one, a call under way finishes before its engine goes, and a late attach keeps
// what the host set.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/engine_life.h"
#include "window/window_test_util.h"

namespace {

using wintest::IsLive;

// Atomic because the hook may run on another thread than the test's.
std::atomic<int> g_freed{0};
void CountFreed(TDisplayWindow*) { ++g_freed; }

// Counts freed records for the length of one test. The count is reset before the hook goes in, so
// each test starts from 0.
struct TFreedHook {
    TFreedHook() {
        g_freed = 0;
        g_displayWindowFreed = CountFreed;
    }
    ~TFreedHook() { g_displayWindowFreed = nullptr; }
};

// A thread that sits inside a call on an engine until told to leave.
struct THeldCall {
    TImageDisplay* display;
    // Both events are manual-reset and start unset. Once set they stay set, so it does not matter
    // whether the waiting side arrives before or after.
    HANDLE inside = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE leave = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    // The events are made by the member initialisers, before this body starts the thread that uses
    // them. On return the thread is normally inside the engine call, so a test can go straight on
    // to end the engine.
    explicit THeldCall(TImageDisplay* d) : display(d) {
        thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                THeldCall* h = static_cast<THeldCall*>(p);
                // The call lasts for this scope, so it ends only when the thread function returns.
                TEngineCall call(h->display);
                SetEvent(h->inside);
                // The limit lets the thread leave even if the test never tells it to.
                WaitForSingleObject(h->leave, 10000);
                return 0;
            },
            this, 0, nullptr);
        WaitForSingleObject(inside, 5000);
    }
    // May be called twice, as when a test leaves early and the destructor follows: the event is
    // already set and a finished thread's handle stays signalled.
    void Leave() {
        SetEvent(leave);
        WaitForSingleObject(thread, 5000);
    }
    ~THeldCall() {
        // The thread uses this object and its events, so it is waited for before the handles
        // close.
        Leave();
        CloseHandle(thread);
        CloseHandle(inside);
        CloseHandle(leave);
    }
};

// Checks a handle by value through the public calls. The shift of 5 must be dropped, so reading it
// back gives 0, and bits starts at 1 so that even a null written to it would show.
void ExpectActsAsNull(TImageDisplay* d) {
    EXPECT_EQ(rzDispGetError(d), static_cast<uint32_t>(deNoWindow));
    rzDispSetShift(d, 5);
    EXPECT_EQ(rzDispGetShift(d), 0);
    EXPECT_EQ(rzDispGetWindowHandle(d), nullptr);
    EXPECT_EQ(rzDispGetDisplayMode(d), 0u);
    void* bits = reinterpret_cast<void*>(1);
    rzDispGetImage(d, &bits, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bits, reinterpret_cast<void*>(1)) << "nothing is written for a stale handle";
}

TEST(EngineLifetime, HandleKeptAfterDeinitActsAsNull) {
    TImageDisplay* d = rzDispInit(nullptr);
    ASSERT_NE(d, nullptr);
    // rzDispDeinit sets the caller's variable to null, so a second copy is needed to try the stale
    // handle.
    TImageDisplay* kept = d;
    rzDispDeinit(&d);
    EXPECT_EQ(d, nullptr);
    ExpectActsAsNull(kept);
    rzDispDeinit(&kept);  // not freed a second time
    EXPECT_EQ(kept, nullptr);
}

TEST(EngineLifetime, DeinitLeavesADisplayWindowsEngineAlone) {
    TDisplayWindow* w = rzDispWindowCreate("deinit");
    ASSERT_NE(w, nullptr);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
    TImageDisplay* copy = d;
    // The engine belongs to the display window's record. Deinit is given a copy of the handle, and
    // the shift of 3 set afterwards proves that the engine still works; only destroying the record
    // ends it.
    rzDispDeinit(&copy);
    rzDispSetShift(d, 3);
    EXPECT_EQ(rzDispGetShift(d), 3);
    rzDispWindowDestroy(w);
    ExpectActsAsNull(d);
}

// Host threads keep feeding the window while the user closes it; each sees error 3.
TEST(EngineLifetime, FeedersOfAClosedWindowSeeANullHandle) {
    TDisplayWindow* w = rzDispWindowCreate("closed");
    ASSERT_NE(w, nullptr);
    rzDispWindowShow(w);
    HWND hwnd = rzDispWindowGetWindowHandle(w);
    ASSERT_NE(hwnd, nullptr);
    struct TFeed {
        TDisplayWindow* w;
        TImageDisplay* d;
        // Two bytes a pixel: a row is 64 * 2 = 128 bytes, the last argument given with each frame.
        std::vector<uint8_t> px = std::vector<uint8_t>(64 * 48 * 2, 0x55);
        std::atomic<int> calls{0};
    } feed;
    feed.w = w;
    feed.d = rzDispWindowGetDisplayHandle(w);
    std::vector<HANDLE> feeders;
    for (int i = 0; i < 4; ++i) {
        feeders.push_back(CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                TFeed* f = static_cast<TFeed*>(p);
                void* planes[1] = {f->px.data()};
                const DWORD start = GetTickCount();
                // Bounded by time, so a feeder that never sees the end returns 1 instead of
                // running on.
                for (int32_t k = 0; GetTickCount() - start < 10000; ++k) {
                    rzDispSetImageEx(f->d, planes, 1, dfMono, 64, 48, 12, 128);
                    rzDispSetShift(f->d, k % 5);
                    // Goes on being called after the window has ended, so the record's handle is
                    // tried when stale as well as the engine's.
                    rzDispWindowShow(f->w);
                    ++f->calls;
                    if (rzDispGetError(f->d) == deNoWindow) return 0;
                }
                return 1;
            },
            &feed, 0, nullptr));
    }
    // The counter is shared by the four feeders; past 20 calls, feeding is well under way before
    // the window closes.
    ASSERT_TRUE(rztest::PumpUntil([&] { return feed.calls > 20; }));
    // Posted, so the close runs on the window's own thread while the feeders keep calling.
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(wintest::WaitGone(w));
    // The feeders use feed, which lies on this stack, so they are waited for before the test ends.
    for (HANDLE t : feeders) {
        ASSERT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, 0u) << "a feeder never saw the window's end";
        CloseHandle(t);
    }
    ExpectActsAsNull(feed.d);
}

// A call already inside the engine when its window ends returns before the engine is freed.
TEST(EngineLifetime, WindowEndWaitsForTheCallUnderWay) {
    TFreedHook hook;
    TDisplayWindow* w = rzDispWindowCreate("under way");
    ASSERT_NE(w, nullptr);
    rzDispWindowShow(w);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
    {
        THeldCall held(d);
        rzDispWindowDestroy(w);
        ASSERT_TRUE(wintest::WaitGone(w));
        // Gives a wrong, early free time to show up in the counter.
        Sleep(100);
        EXPECT_EQ(g_freed, 0) << "freed while a call was inside it";
        // The held call still has a whole engine.
        d->SetShift(2);
        // A direct member call works on the object itself, while the rzDisp function below first
        // has its handle checked.
        EXPECT_EQ(d->GetShift(), 2);
        // A call that comes now finds an ended window.
        EXPECT_EQ(rzDispGetError(d), static_cast<uint32_t>(deNoWindow));
        held.Leave();
        // The free may come a little after the held thread has left, so the count is polled.
        EXPECT_TRUE(rztest::PumpUntil([] { return g_freed == 1; }));
    }
    ExpectActsAsNull(d);
}

// Destroying a never-shown record while a call is inside its engine: the destroy waits for
// it, and that call may use display-window functions meanwhile.
TEST(EngineLifetime, DestroyOfAWindowlessRecordWaitsForTheCallUnderWay) {
    TFreedHook hook;
    TDisplayWindow* w = rzDispWindowCreate("windowless");
    ASSERT_NE(w, nullptr);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
    HANDLE destroyer = nullptr;
    {
        THeldCall held(d);
        // The destroy blocks until the held call leaves, and this thread is the one that releases
        // it, so the destroy needs a thread of its own.
        destroyer = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                rzDispWindowDestroy(static_cast<TDisplayWindow*>(p));
                return 0;
            },
            w, 0, nullptr);
        // The record counts as gone before its destroy has returned, which is what lets the calls
        // below be tried in between.
        ASSERT_TRUE(wintest::WaitGone(w));
        // What an overlay callback of that call might do: must not wait for the destroyer.
        EXPECT_EQ(rzDispWindowGetWindowHandle(w), nullptr);
        rzDispWindowShow(w);
        // A time-out is the expected result: the destroyer is still waiting for the held call.
        EXPECT_EQ(WaitForSingleObject(destroyer, 100), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_EQ(g_freed, 0);
        held.Leave();
        EXPECT_EQ(WaitForSingleObject(destroyer, 5000), WAIT_OBJECT_0);
    }
    CloseHandle(destroyer);
    // No polling here: the destroyer has returned, and the free must have happened by then.
    EXPECT_EQ(g_freed, 1);
    ExpectActsAsNull(d);
}

// What the callbacks act on and what they saw. The start values -1 and 1 differ from the expected
// 0 and null, so a callback that never ran fails the test.
struct TSelfEnd {
    TDisplayWindow* w = nullptr;
    TImageDisplay* host = nullptr;
    int freedInCallback = -1;
    HWND handleInCallback = reinterpret_cast<HWND>(1);
};
TSelfEnd g_selfEnd;

// Runs inside rzDispUpdate, thus inside a call on the engine it ends. It notes the free count and
// window handle right after the destroy, for the test to check later.
int EndOwnRecord(HDC, HWND, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                 void*) {
    rzDispWindowDestroy(g_selfEnd.w);
    g_selfEnd.freedInCallback = g_freed;
    g_selfEnd.handleInCallback = rzDispWindowGetWindowHandle(g_selfEnd.w);
    return 0;
}

int EndOwnEngine(HDC, HWND, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                 void*) {
    TImageDisplay* self = g_selfEnd.host;
    rzDispDeinit(&self);
    // Deinit has made self null; storing it back shows the test that the callback ran.
    g_selfEnd.host = self;
    return 0;
}

// An overlay callback that ends its own engine: the drawing finishes, then it is freed.
TEST(EngineLifetime, CallbackEndingItsOwnEngineIsFreedAfterTheCall) {
    TFreedHook hook;
    rztest::TestWindow win(120, 80);
    std::vector<uint8_t> px(32 * 16, 0x80);
    void* planes[1] = {px.data()};

    g_selfEnd = TSelfEnd();
    g_selfEnd.w = rzDispWindowCreate("self");
    ASSERT_NE(g_selfEnd.w, nullptr);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(g_selfEnd.w);
    // This record is never shown and has no window of its own, so the engine draws into the test
    // window.
    rzDispSetWindowHandle(d, win.hwnd());
    rzDispSetDisplayRectangle(d, 0, 0, 120, 80);
    rzDispSetImageEx(d, planes, 1, dfMono, 32, 16, 8, 32);
    rzDispSetOverlayCallbackFunction(d, EndOwnRecord, nullptr);
    rzDispUpdate(d);
    EXPECT_EQ(g_selfEnd.freedInCallback, 0);
    EXPECT_EQ(g_selfEnd.handleInCallback, nullptr);
    // The count was 0 in the callback and is 1 once the update has returned, so the free falls
    // between the two.
    EXPECT_EQ(g_freed, 1);
    ExpectActsAsNull(d);

    // The same for an engine from rzDispInit, which has no display-window record; here the stale
    // handle is the evidence, not the free count.
    TImageDisplay* host = rzDispInit(win.hwnd());
    ASSERT_NE(host, nullptr);
    g_selfEnd.host = host;
    rzDispSetDisplayRectangle(host, 0, 0, 120, 80);
    rzDispSetImageEx(host, planes, 1, dfMono, 32, 16, 8, 32);
    rzDispSetOverlayCallbackFunction(host, EndOwnEngine, nullptr);
    rzDispUpdate(host);
    EXPECT_EQ(g_selfEnd.host, nullptr);
    ExpectActsAsNull(host);
}

// The window thread attaches its engine only after reporting when a host call holds the
// engine; what the host set after rzDispWindowShow returned stays.
TEST(EngineLifetime, LateAttachKeepsWhatTheHostSet) {
    TDisplayWindow* w = rzDispWindowCreate("late attach");
    ASSERT_NE(w, nullptr);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
    HWND hwnd = nullptr;
    {
        TEngineCall call(d);  // as a host call under way on this thread
        // Returns although this thread holds the engine: the window exists by then, but the attach
        // has to wait for the block to end.
        rzDispWindowShow(w);
        hwnd = rzDispWindowGetWindowHandle(w);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(rzDispGetWindowHandle(d), nullptr) << "attached while the engine was busy";
        // Mode and rectangle differ from what an attach sets by itself, as the next test shows, so
        // an overwrite would be seen.
        rzDispSetDisplayMode(d, dmGdiStretch);
        rzDispSetDisplayRectangle(d, 3, 4, 50, 60);
    }
    // The attach happens on the window thread some time after the block ends, hence the polling.
    ASSERT_TRUE(rztest::PumpUntil([&] { return rzDispGetWindowHandle(d) == hwnd; }));
    EXPECT_EQ(rzDispGetDisplayMode(d), static_cast<uint32_t>(dmGdiStretch));
    const TImageDisplayData* data = d->data();
    EXPECT_EQ(data->displayX_, 3);
    EXPECT_EQ(data->displayY_, 4);
    EXPECT_EQ(data->displayW_, 50);
    EXPECT_EQ(data->displayH_, 60);
    rzDispWindowDestroy(w);
    ASSERT_TRUE(wintest::WaitGone(w));
}

// The counterpart of the test above: with nothing set by the host, the attach chooses the
// dmGdiCopy mode and the whole client area.
TEST(EngineLifetime, LateAttachSetsWhatTheHostLeft) {
    TDisplayWindow* w = rzDispWindowCreate("late attach, untouched");
    ASSERT_NE(w, nullptr);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
    HWND hwnd = nullptr;
    {
        TEngineCall call(d);
        rzDispWindowShow(w);
        hwnd = rzDispWindowGetWindowHandle(w);
        ASSERT_NE(hwnd, nullptr);
    }
    ASSERT_TRUE(rztest::PumpUntil([&] { return rzDispGetWindowHandle(d) == hwnd; }));
    EXPECT_EQ(rzDispGetDisplayMode(d), static_cast<uint32_t>(dmGdiCopy));
    const SIZE client = rztest::ClientSize(hwnd);
    EXPECT_EQ(d->data()->displayW_, client.cx);
    EXPECT_EQ(d->data()->displayH_, client.cy);
    rzDispWindowDestroy(w);
    ASSERT_TRUE(wintest::WaitGone(w));
}

TEST(SectionLock, ExcludesOtherThreadsAndIsRecursive) {
    TSectionLock lock;
    lock.Lock();
    EXPECT_TRUE(lock.TryLock());
    // Undoes only the TryLock. One hold remains, so the other thread must still be kept out.
    lock.Unlock();
    struct TArgs {
        TSectionLock* lock;
        // Starts true, so a thread that never ran cannot pass for one that was refused.
        bool got;
    } args = {&lock, true};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            TArgs* a = static_cast<TArgs*>(p);
            a->got = a->lock->TryLock();
            // A lock taken by mistake is released, so the thread does not end as its owner.
            if (a->got) a->lock->Unlock();
            return 0;
        },
        &args, 0, nullptr);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
    EXPECT_FALSE(args.got);
    lock.Unlock();
}

}  // namespace

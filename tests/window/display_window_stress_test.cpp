// Display windows under concurrent use, each run bounded by a fixed amount of work:
// no crash, no hang, no record left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "window/window_test_util.h"

namespace {

using rztest::PumpUntil;
using wintest::LiveCount;
using wintest::TSolidImage;

using wintest::kBlue;
using wintest::kRed;

// Default handling comes first, so the display rectangle keeps following the window. The call back
// on the redraw message WM_APP would hang if the window thread could not take the library's locks
// from inside a handler.
void CountingHandler(TDisplayWindow* w, uint32_t message, uint64_t wParam, uint64_t lParam) {
    DefaultDisplayWindowHandler(w, message, wParam, lParam);
    // Calls back into the library from the window thread, as host handlers may.
    if (message == WM_APP) rzDispWindowGetWindowHandle(w);
}

// Four threads run 12 rounds each, 48 records in all. The threads share one image, which outlives
// them because they are joined before the test returns.
TEST(DisplayWindowStress, HostThreadsCreateShowAndDestroyAtOnce) {
    const int kThreads = 4;
    const int kRounds = 12;
    TSolidImage image(64, 48, kRed);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &image] {
            for (int i = 0; i < kRounds; ++i) {
                TDisplayWindow* w = rzDispWindowCreate("stress");
                // A failed create only skips the round, because the test judges what is left
                // behind and not the number of records made.
                if (!w) continue;
                TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
                image.HandTo(d);
                // Adding t shifts the threads against each other: in round 0 they take cases 0, 1,
                // 2 and 3. Over 12 rounds each thread meets every case three times.
                switch ((t + i) % 4) {
                    case 0:  // never shown
                        break;
                    case 1:
                        rzDispWindowShow(w);
                        break;
                    case 2:
                        // The handler is set before the first show. The second show then posts a
                        // redraw, which makes the handler call back while the record may already
                        // be on its way out.
                        rzDispWindowSetMessageHandler(w, CountingHandler);
                        rzDispWindowShow(w);
                        rzDispWindowShow(w);
                        rzDispWindowSetRefreshTime(w, 1);
                        break;
                    default:
                        rzDispWindowShow(w);
                        rzDispUpdate(d);
                        rzDispWindowSetRefreshTime(w, 2);
                        // The pause lets the timer and the window thread do some work before the
                        // destroy. The other shown cases destroy at once and so catch the thread
                        // early.
                        Sleep(5);
                        break;
                }
                rzDispWindowDestroy(w);
            }
        });
    }
    for (auto& th : threads) th.join();
    // Window threads may still be finishing after the joins, so the end state is polled for and
    // not checked once.
    EXPECT_TRUE(PumpUntil([] { return LiveCount() == 0 && wintest::RegistryGone(); }, 20000))
        << LiveCount() << " records left";
    EXPECT_TRUE(PumpUntil([] { return FindWindowA("GenericWClass", nullptr) == nullptr; }, 5000));
}

TEST(DisplayWindowStress, HostHandsInImagesWhileTheRefreshTimerRedraws) {
    TDisplayWindow* w = rzDispWindowCreate("stream");
    ASSERT_NE(w, nullptr);
    rzDispWindowShow(w);
    HWND hwnd = rzDispWindowGetWindowHandle(w);
    ASSERT_NE(hwnd, nullptr);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
    const SIZE client = rztest::ClientSize(hwnd);
    const int cw = client.cx, ch = client.cy;
    // The 1 ms timer stays on to the end of the test and supplies redraws during the hand-overs
    // and after them.
    ASSERT_EQ(rzDispWindowSetRefreshTime(w, 1), 1);

    // Images of different sizes and formats, so that each hand-over rebuilds the header
    // and the converted bits the redraws read.
    TSolidImage colourA(cw, ch, kRed), colourB(320, 200, kBlue);
    std::vector<uint16_t> grey16(static_cast<size_t>(200) * 150);
    // The mask keeps samples within the 12 bits announced at the hand-over. Index 400, for
    // example, gives 5200, which becomes 1104.
    for (size_t i = 0; i < grey16.size(); ++i) grey16[i] = static_cast<uint16_t>(i * 13 & 0x0FFF);
    std::vector<uint8_t> grey8(static_cast<size_t>(256) * 100);
    // The cast wraps at 256, which is also the row width, so each row is a ramp from 0 to 255.
    for (size_t i = 0; i < grey8.size(); ++i) grey8[i] = static_cast<uint8_t>(i);

    std::thread host([&] {
        for (int i = 0; i < 20000; ++i) {
            switch (i % 4) {
                case 0:
                    colourA.HandTo(d);
                    break;
                case 1:
                    colourB.HandTo(d);
                    break;
                case 2: {
                    void* planes[1] = {grey16.data()};
                    // 200 pixels of two bytes each make the row stride of 400 bytes.
                    rzDispSetImageEx(d, planes, 1, dfMono, 200, 150, 12, 400);
                    break;
                }
                default: {
                    void* planes[1] = {grey8.data()};
                    rzDispSetImageEx(d, planes, 1, dfMono, 256, 100, 8, 256);
                    break;
                }
            }
            // The shift runs through 0 to 8. Since 9 and 4 share no factor, 36 rounds pair each
            // shift with each kind of image.
            rzDispSetShift(d, i % 9);
            // More redraws than the timer alone asks for.
            if (i % 8 == 0) rzDispWindowShow(w);
            if (i % 50 == 0) Sleep(1);
        }
    });
    // The host thread must be finished before the last image goes in, or it could replace that
    // image.
    host.join();

    // The window keeps drawing what it is handed.
    TSolidImage last(cw, ch, kBlue);
    // The final round, 19999, leaves the shift at 1, so it is reset before exact colours are
    // compared.
    rzDispSetShift(d, 0);
    last.HandTo(d);
    EXPECT_TRUE(wintest::WaitPixel(hwnd, 10, 10, kBlue));
    EXPECT_TRUE(wintest::WaitPixel(hwnd, cw - 1, ch - 1, kBlue));
    rzDispWindowDestroy(w);
    EXPECT_TRUE(wintest::WaitGone(w));
}

// Three threads keep calling on one record while its window is closed. Each must run 200 further
// rounds after the end, and all of those must behave as on null.
TEST(DisplayWindowStress, CallsOnARecordThatTheUserClosed) {
    TDisplayWindow* w = rzDispWindowCreate("closed");
    ASSERT_NE(w, nullptr);
    rzDispWindowShow(w);
    HWND hwnd = rzDispWindowGetWindowHandle(w);
    ASSERT_NE(hwnd, nullptr);

    std::atomic<bool> gone{false};
    std::atomic<int> nullResultsAfterEnd{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&] {
            int afterEnd = 0;
            // The upper bound ends the loop even if gone is never set.
            for (int i = 0; i < 100000 && afterEnd < 200; ++i) {
                // The flag is read before the calls. A round that counts as ended then began after
                // the record was gone, and one that straddles the close is not judged.
                const bool ended = gone.load();
                rzDispWindowShow(w);
                rzDispWindowSetRefreshTime(w, 5);
                rzDispWindowSetMessageHandler(w, DefaultDisplayWindowHandler);
                const bool nulls = rzDispWindowGetWindowHandle(w) == nullptr &&
                                   rzDispWindowGetDisplayHandle(w) == nullptr &&
                                   rzDispWindowGetMessageHandler(w) == nullptr &&
                                   rzDispWindowSetRefreshTime(w, 5) == 0;
                if (ended) {
                    ++afterEnd;
                    if (nulls) nullResultsAfterEnd.fetch_add(1);
                }
            }
        });
    }
    // The pause lets the callers work on a live window before the close arrives.
    Sleep(20);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wintest::WaitGone(w, 10000));
    gone = true;
    for (auto& c : callers) c.join();
    // Once the record was gone, every call acted as on a null record.
    EXPECT_EQ(nullResultsAfterEnd.load(), 3 * 200);
    rzDispWindowDestroy(w);
    EXPECT_EQ(LiveCount(), 0u);
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace

// Display-window records before any window exists: titles, handlers, refresh time,
// the null-record rule, and records that are destroyed without ever being shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/engine_life.h"
#include "window/window_test_util.h"

namespace {

using wintest::IsLive;
using wintest::LiveCount;

// The prefix is 26 characters long, its trailing space included. A title of at most 259 characters
// therefore has room for 233 characters of the name.
const char kPrefix[] = "< VORTALIX > Image Window ";

void NoOpHandler(TDisplayWindow*, uint32_t, uint64_t, uint64_t) {}

// Each name is formatted behind the prefix and compared with the whole stored title. An empty name
// leaves the bare prefix, and a null name appears as the text "(null)".
TEST(DisplayWindowRecord, TitleIsFormattedAndCutAt259Characters) {
    const std::string prefix = kPrefix;
    // 259 - 26 gives 233 letters, the longest name kept whole. oneOver has 234 characters and
    // loses just its final "b", so both names must give the same title.
    const std::string fits(259 - prefix.size(), 'a');
    const std::string oneOver = fits + "b";
    const std::string huge(5000, 'z');
    struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"camera 1", prefix + "camera 1"},
        {"", prefix},
        {nullptr, prefix + "(null)"},
        {"%s%d", prefix + "%s%d"},  // the name is an argument, never a format
        {fits.c_str(), prefix + fits},
        {oneOver.c_str(), prefix + fits},
        {huge.c_str(), (prefix + huge).substr(0, 259)},
    };
    // The array holds raw pointers into fits, oneOver and huge, so those strings have to outlive
    // this loop.
    for (const auto& c : cases) {
        TDisplayWindow* w = rzDispWindowCreate(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(std::string(w->title_), c.expected) << (c.name ? c.name : "(null name)");
        rzDispWindowDestroy(w);
    }
}

// The output "abcdef-42" needs nine characters, but eight bytes hold seven and the terminator,
// which leaves "abcdef-".
TEST(DisplayWindowRecord, FormatTruncatedAlwaysTerminates) {
    char buffer[8];
    // Filling the buffer with 'x' first means that a missing terminator cannot be hidden by a zero
    // that was already there.
    std::memset(buffer, 'x', sizeof buffer);
    FormatTruncated(buffer, sizeof buffer, "%s-%d", "abcdef", 42);
    EXPECT_STREQ(buffer, "abcdef-");
    // A size of 1 has room for the terminator alone, so no character of "abc" is written.
    FormatTruncated(buffer, 1, "%s", "abc");
    EXPECT_EQ(buffer[0], '\0');
}

// Two records are alive at once, so that a shared engine would show up as equal display handles.
TEST(DisplayWindowRecord, NewRecordHasNoWindowNoThreadAndItsOwnEngine) {
    TDisplayWindow* a = rzDispWindowCreate("a");
    TDisplayWindow* b = rzDispWindowCreate("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->hWnd_, nullptr);
    EXPECT_EQ(a->hThread_.get(), nullptr);
    EXPECT_EQ(rzDispWindowGetWindowHandle(a), nullptr);
    TImageDisplay* da = rzDispWindowGetDisplayHandle(a);
    // The display handle is the address of a member inside the record, so it is valid only as long
    // as the record is.
    EXPECT_EQ(da, &a->display_);
    EXPECT_NE(da, rzDispWindowGetDisplayHandle(b));
    // An engine constructed without a window.
    EXPECT_EQ(rzDispGetWindowHandle(da), nullptr);
    EXPECT_EQ(rzDispGetDisplayMode(da), 0u);
    EXPECT_EQ(rzDispGetError(da), 0u);
    rzDispWindowDestroy(a);
    rzDispWindowDestroy(b);
}

TEST(DisplayWindowRecord, DefaultHandlerAndItsReplacement) {
    TDisplayWindow* w = rzDispWindowCreate("h");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rzDispWindowGetMessageHandler(w), &DefaultDisplayWindowHandler);
    rzDispWindowSetMessageHandler(w, NoOpHandler);
    EXPECT_EQ(rzDispWindowGetMessageHandler(w), &NoOpHandler);
    // Null is stored as it is and does not bring the default handler back. A shown window then
    // runs with no handler.
    rzDispWindowSetMessageHandler(w, nullptr);
    EXPECT_EQ(rzDispWindowGetMessageHandler(w), nullptr);
    rzDispWindowDestroy(w);
}

// Without a window the call returns 0 even for 0 and -1. On a shown window such values stop the
// timer and return 1.
TEST(DisplayWindowRecord, RefreshTimeBeforeShowIsRefused) {
    TDisplayWindow* w = rzDispWindowCreate("t");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rzDispWindowSetRefreshTime(w, 10), 0);
    EXPECT_EQ(rzDispWindowSetRefreshTime(w, 0), 0);
    EXPECT_EQ(rzDispWindowSetRefreshTime(w, -1), 0);
    rzDispWindowDestroy(w);
}

TEST(DisplayWindowRecord, NullRecordRule) {
    EXPECT_EQ(rzDispWindowGetWindowHandle(nullptr), nullptr);
    EXPECT_EQ(rzDispWindowGetDisplayHandle(nullptr), nullptr);
    EXPECT_EQ(rzDispWindowSetRefreshTime(nullptr, 10), 0);
    EXPECT_EQ(rzDispWindowGetMessageHandler(nullptr), nullptr);
    // The three calls below return nothing, so the unchanged number of live records is the
    // evidence that they did nothing.
    const size_t before = LiveCount();
    rzDispWindowSetMessageHandler(nullptr, NoOpHandler);
    rzDispWindowShow(nullptr);
    rzDispWindowDestroy(nullptr);
    EXPECT_EQ(LiveCount(), before);
}

TEST(DisplayWindowRecord, DestroyWithoutShowFreesTheRecordAndLaterCallsActAsOnNull) {
    const size_t before = LiveCount();
    TDisplayWindow* w = rzDispWindowCreate("never shown");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsLive(w));
    EXPECT_EQ(LiveCount(), before + 1);
    rzDispWindowDestroy(w);
    // From here on w is only a value to look up. Nothing in this test may dereference it.
    EXPECT_FALSE(IsLive(w));
    EXPECT_EQ(LiveCount(), before);

    // The pointer is stale now: every function treats it as a null record.
    EXPECT_EQ(rzDispWindowGetWindowHandle(w), nullptr);
    EXPECT_EQ(rzDispWindowGetDisplayHandle(w), nullptr);
    EXPECT_EQ(rzDispWindowSetRefreshTime(w, 10), 0);
    EXPECT_EQ(rzDispWindowGetMessageHandler(w), nullptr);
    rzDispWindowSetMessageHandler(w, NoOpHandler);
    rzDispWindowShow(w);  // must not start a thread for a freed record
    // A second destroy must find no record and free nothing, which the count below confirms.
    rzDispWindowDestroy(w);
    EXPECT_EQ(LiveCount(), before);
    EXPECT_TRUE(wintest::RegistryGone());
}

TEST(DisplayWindowRecord, EngineCallsOnTheDisplayHandleUseTheEnginesCallLock) {
    TDisplayWindow* w = rzDispWindowCreate("lock");
    ASSERT_NE(w, nullptr);
    TImageDisplay* d = rzDispWindowGetDisplayHandle(w);

    // While another thread holds the engine's call lock (as the window thread does for a
    // redraw), a host call on the engine waits for it.
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    struct TArgs {
        TImageDisplay* d;
        HANDLE held, release;
    } args = {d, held, release};
    HANDLE holder = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            TArgs* a = static_cast<TArgs*>(p);
            // The guard keeps the call lock until the thread function returns, which is after
            // release is signalled or after five seconds.
            TEngineCall call(a->d);
            SetEvent(a->held);
            WaitForSingleObject(a->release, 5000);
            return 0;
        },
        &args, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
    // The flag is written by the caller thread and read here, hence volatile and the interlocked
    // write.
    volatile LONG done = 0;
    struct TCallArgs {
        TImageDisplay* d;
        volatile LONG* done;
    } callArgs = {d, &done};
    HANDLE caller = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            TCallArgs* a = static_cast<TCallArgs*>(p);
            rzDispSetShift(a->d, 4);
            InterlockedExchange(a->done, 1);
            return 0;
        },
        &callArgs, 0, nullptr);
    // A timeout is the wanted result here: the setter must still be blocked after 200 ms, with
    // done at 0.
    EXPECT_EQ(WaitForSingleObject(caller, 200), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(done, 0);
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(caller, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(rzDispGetShift(d), 4);
    // args lives on this stack and the holder uses it, so the holder must have ended before the
    // test returns and its events are closed.
    WaitForSingleObject(holder, 5000);
    CloseHandle(holder);
    CloseHandle(caller);
    CloseHandle(held);
    CloseHandle(release);
    rzDispWindowDestroy(w);
}

}  // namespace

// Allocation failure in rzDispWindowCreate and on a new window thread before it reports.
// This program replaces the global operator new (the library is linked in statically), so
// that chosen allocations fail; it also counts the blocks still allocated.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "window/window_test_util.h"

namespace {

// -1: off. Otherwise the number of allocations that still succeed before one fails.
std::atomic<int> g_failAfter{-1};
// When set, every allocation on a thread other than these two fails.
std::atomic<bool> g_failOtherThreads{false};
std::atomic<DWORD> g_spared1{0}, g_spared2{0};
std::atomic<long> g_outstanding{0};

bool ShouldFail() {
    if (g_failOtherThreads.load()) {
        const DWORD self = GetCurrentThreadId();
        if (self != g_spared1.load() && self != g_spared2.load()) return true;
    }
    int left = g_failAfter.load();
    while (left >= 0) {
        if (g_failAfter.compare_exchange_weak(left, left - 1)) return left == 0;
    }
    return false;
}

}  // namespace

void* operator new(size_t size) {
    if (ShouldFail()) throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    g_outstanding.fetch_add(1);
    return p;
}

void operator delete(void* p) noexcept {
    if (!p) return;
    g_outstanding.fetch_sub(1);
    std::free(p);
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

// True when another thread can take the display-window lock within the time.
bool LockIsFree() {
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            rzDispWindowGetWindowHandle(nullptr);
            return 0;
        },
        nullptr, 0, nullptr);
    const bool done = WaitForSingleObject(t, 5000) == WAIT_OBJECT_0;
    CloseHandle(t);
    return done;
}

TEST(DisplayWindowAllocation, CreateFailsCleanlyAtEveryAllocation) {
    // Whatever the first engine construction sets up once is not counted below.
    rzDispWindowDestroy(rzDispWindowCreate("warm-up"));

    int firstSuccess = -1;
    for (int k = 0; k < 64 && firstSuccess < 0; ++k) {
        const long before = g_outstanding.load();
        g_failAfter = k;
        TDisplayWindow* w = rzDispWindowCreate("short of memory");
        g_failAfter = -1;
        if (w) {
            firstSuccess = k;
            EXPECT_STREQ(w->title_, "< VORTALIX > Image Window short of memory");
            rzDispWindowDestroy(w);
            break;
        }
        EXPECT_EQ(g_outstanding.load(), before) << "allocation " << k << " failed, and leaked";
        EXPECT_EQ(wintest::LiveCount(), 0u);
        EXPECT_TRUE(LockIsFree()) << "allocation " << k;
    }
    // The record, the engine's state and plane list, the engine lock and the live set.
    EXPECT_GE(firstSuccess, 5);
    EXPECT_EQ(wintest::LiveCount(), 0u);
}

struct TShowArgs {
    TDisplayWindow* w;
};

TEST(DisplayWindowAllocation, FailureOnTheWindowThreadBeforeItReportsLeavesItWindowless) {
    TDisplayWindow* w = rzDispWindowCreate("thread short of memory");
    ASSERT_NE(w, nullptr);
    TShowArgs args = {w};
    DWORD showerId = 0;
    HANDLE shower = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            rzDispWindowShow(static_cast<TShowArgs*>(p)->w);
            return 0;
        },
        &args, CREATE_SUSPENDED, &showerId);
    ASSERT_NE(shower, nullptr);
    g_spared1 = GetCurrentThreadId();
    g_spared2 = showerId;
    g_failOtherThreads = true;
    ResumeThread(shower);
    const bool returned = WaitForSingleObject(shower, 10000) == WAIT_OBJECT_0;
    g_failOtherThreads = false;
    CloseHandle(shower);
    ASSERT_TRUE(returned) << "rzDispWindowShow kept waiting for a thread that had failed";

    EXPECT_EQ(rzDispWindowGetWindowHandle(w), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, "< VORTALIX > Image Window thread short of memory"), nullptr);
    EXPECT_TRUE(wintest::RegistryGone());
    EXPECT_TRUE(LockIsFree());
    rzDispWindowDestroy(w);
    EXPECT_EQ(wintest::LiveCount(), 0u);

    // Memory back: the next window starts normally.
    TDisplayWindow* next = rzDispWindowCreate("recovered");
    rzDispWindowShow(next);
    EXPECT_NE(rzDispWindowGetWindowHandle(next), nullptr);
    rzDispWindowDestroy(next);
    EXPECT_TRUE(wintest::WaitGone(next));
}

}  // namespace

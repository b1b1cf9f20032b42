// A host that registered a class of the display window's name first: every record
// stays Windowless, and destroying it frees it. A process of its own, since the
// library registers its class once per process.
#include <gtest/gtest.h>

#include "window/window_test_util.h"

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(ForeignWindowClass, RecordsStayWindowlessAndDestroyFreesThem) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GenericWClass";
    ASSERT_NE(RegisterClassA(&wc), 0);

    for (int round = 0; round < 2; ++round) {
        TDisplayWindow* w = rzDispWindowCreate("foreign");
        ASSERT_NE(w, nullptr);
        rzDispWindowShow(w);
        EXPECT_EQ(rzDispWindowGetWindowHandle(w), nullptr);
        EXPECT_FALSE(s_windowClassRegistered);
        EXPECT_TRUE(wintest::RegistryGone());

        // The thread reported and ended at once; a second show starts no other.
        HANDLE thread = wintest::DuplicateThreadHandle(w);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
        HANDLE first = w->hThread_.get();
        rzDispWindowShow(w);
        EXPECT_EQ(w->hThread_.get(), first);
        EXPECT_EQ(rzDispWindowGetWindowHandle(w), nullptr);
        EXPECT_EQ(rzDispWindowSetRefreshTime(w, 10), 0);
        EXPECT_NE(rzDispWindowGetDisplayHandle(w), nullptr);
        CloseHandle(thread);

        rzDispWindowDestroy(w);
        EXPECT_FALSE(wintest::IsLive(w));
        EXPECT_EQ(wintest::LiveCount(), 0u);
        EXPECT_EQ(rzDispWindowGetDisplayHandle(w), nullptr);
    }
    // No window of the host's class was made by the library.
    EXPECT_EQ(FindWindowA("GenericWClass", nullptr), nullptr);
}

}  // namespace

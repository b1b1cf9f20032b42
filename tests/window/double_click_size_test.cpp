// A double click fits the window around the display rectangle from the window's own frame,
// so that the client area is exactly the rectangle and another double click changes nothing.
#include <gtest/gtest.h>

#include "window/window_test_util.h"

namespace {

using rztest::ClientSize;
using wintest::RecordingHandler;
using wintest::Sync;
using wintest::WaitGone;

// SendMessageA returns only after the window procedure has handled the click, even across threads.
// The point (5, 5) is in client coordinates.
void DoubleClick(HWND hwnd) { SendMessageA(hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5)); }

struct FrameCase {
    const char* what;
    LONG_PTR addExStyle;
    bool menu;
};

TEST(DoubleClickSize, ClientAreaBecomesTheDisplayRectangleAndStays) {
    const FrameCase cases[] = {
        {"the window as created", 0, false},
        {"a client edge", WS_EX_CLIENTEDGE, false},
        {"a modal-dialog frame", WS_EX_DLGMODALFRAME, false},
        {"a menu bar", 0, true},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        wintest::Recorder().Clear();
        TDisplayWindow* w = rzDispWindowCreate("double click");
        ASSERT_NE(w, nullptr);
        // Must precede the first Sync, which waits for this handler to record its marker and would
        // otherwise time out.
        rzDispWindowSetMessageHandler(w, RecordingHandler);
        rzDispWindowShow(w);
        HWND hwnd = rzDispWindowGetWindowHandle(w);
        ASSERT_NE(hwnd, nullptr);
        ASSERT_TRUE(Sync(hwnd));
        if (c.menu) {
            // Destroyed with the window.
            HMENU menu = CreateMenu();
            AppendMenuA(menu, MF_STRING, 1, "File");
            SetMenu(hwnd, menu);
        }
        if (c.addExStyle) {
            const LONG_PTR exStyle = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
            SetWindowLongPtrA(hwnd, GWL_EXSTYLE, exStyle | c.addExStyle);
        }
        // Windows caches frame data, so a changed extended style takes effect only once
        // SWP_FRAMECHANGED forces the client area to be recalculated. The other flags make the
        // zero position and size ignored.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(Sync(hwnd));

        TImageDisplay* d = rzDispWindowGetDisplayHandle(w);
        rzDispSetDisplayRectangle(d, 0, 0, 300, 200);
        // The second click starts with a client area already at 300 by 200, so a fit that added
        // the frame again would show up as growth.
        for (int click = 1; click <= 2; ++click) {
            DoubleClick(hwnd);
            ASSERT_TRUE(Sync(hwnd));
            const SIZE client = ClientSize(hwnd);
            EXPECT_EQ(client.cx, 300) << "click " << click;
            EXPECT_EQ(client.cy, 200) << "click " << click;
        }
        rzDispWindowDestroy(w);
        // Polls for up to 5000 ms until the record leaves the live set, before the next case
        // creates its window.
        EXPECT_TRUE(WaitGone(w));
    }
}

}  // namespace

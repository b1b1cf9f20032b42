// Engine construction defaults, settings, the null-handle rule and the error rule.
#include <gtest/gtest.h>

#include "engine/image_display.h"
#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

TEST(EngineSettings, NewEngineDefaults) {
    // The window size comes back below as the picture size while no image is set.
    rztest::TestWindow window(200, 100);
    TImageDisplay* d = rzDispInit(window.hwnd());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(rzDispGetError(d), 0u);
    EXPECT_EQ(rzDispGetDisplayMode(d), 0u);
    EXPECT_EQ(rzDispGetInterpolationMode(d), 0u);
    EXPECT_EQ(rzDispGetShift(d), 0);
    EXPECT_EQ(rzDispGetAppliedShift(d), 0);
    EXPECT_EQ(rzDispGetWindowHandle(d), window.hwnd());

    // The outputs start at values that differ from the expected ones, so a call that wrote nothing
    // would fail the checks.
    void* bits = reinterpret_cast<void*>(1);
    uint32_t w = 1, h = 1, bpp = 1, pitch = 1;
    rzDispGetImage(d, &bits, &w, &h, &bpp, &pitch);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(w, 200u);
    EXPECT_EQ(h, 100u);
    EXPECT_EQ(bpp, 8u);
    EXPECT_EQ(pitch, 0u);
    rzDispDeinit(&d);
    EXPECT_EQ(d, nullptr);
}

// An engine without a window is still created and usable; its sizes are written as zero, replacing
// the ones set beforehand.
TEST(EngineSettings, NullWindowGivesZeroSizes) {
    TImageDisplay* d = rzDispInit(nullptr);
    ASSERT_NE(d, nullptr);
    uint32_t w = 1, h = 1;
    rzDispGetImage(d, nullptr, &w, &h, nullptr, nullptr);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(rzDispGetWindowHandle(d), nullptr);
    rzDispDeinit(&d);
}

TEST(EngineSettings, NullHandleRule) {
    // The code for a null handle is the same 3 that a live engine records when it is given a null
    // window.
    EXPECT_EQ(rzDispGetError(nullptr), 3u);
    EXPECT_EQ(rzDispGetDisplayMode(nullptr), 0u);
    EXPECT_EQ(rzDispGetWindowHandle(nullptr), nullptr);
    EXPECT_EQ(rzDispGetInterpolationMode(nullptr), 0u);
    EXPECT_EQ(rzDispGetShift(nullptr), 0);
    EXPECT_EQ(rzDispGetAppliedShift(nullptr), 0);
    // Setters and drawing with a null handle must simply return.
    rzDispClear(nullptr);
    rzDispSetBitmapRectangle(nullptr, 0, 0, 1, 1);
    rzDispSetDisplayMode(nullptr, 1);
    rzDispSetDisplayRectangle(nullptr, 0, 0, 1, 1);
    rzDispSetOverlayCallbackFunction(nullptr, nullptr, nullptr);
    // With a null handle the outputs are left untouched, so the 7 must survive. A caller cannot
    // count on them being zeroed.
    uint32_t w = 7;
    rzDispGetImage(nullptr, nullptr, &w, nullptr, nullptr, nullptr);
    EXPECT_EQ(w, 7u);
    rzDispSetImage(nullptr, nullptr, 1, 1, 8, 4);
    rzDispUpdate(nullptr);
    rzDispSetWindowHandle(nullptr, nullptr);
    rzDispSetBackgroundBrush(nullptr, nullptr);
    rzDispSetDDrawOverlayKeyColor(nullptr, 0);
    rzDispSetImageEx(nullptr, nullptr, 0, 0, 1, 1, 8, 4);
    rzDispSetInterpolationMode(nullptr, 1);
    rzDispSetShift(nullptr, 3);
    // Both forms of nothing are accepted: a pointer to a null handle, and a null pointer in place
    // of the handle's address.
    TImageDisplay* none = nullptr;
    rzDispDeinit(&none);
    EXPECT_EQ(none, nullptr);
    rzDispDeinit(nullptr);
}

// The stored range is 0 to 8 with both ends included: -5 becomes 0, 8 stays 8 and 9 becomes 8.
// Values outside are pulled to the nearest end, not refused.
TEST(EngineSettings, ShiftIsClamped) {
    TImageDisplay* d = rzDispInit(nullptr);
    struct {
        int32_t in;
        int32_t stored;
    } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {8, 8}, {9, 8}, {1000, 8}};
    for (const auto& c : cases) {
        rzDispSetShift(d, c.in);
        EXPECT_EQ(rzDispGetShift(d), c.stored) << c.in;
    }
    rzDispDeinit(&d);
}

// Unlike the shift, a mode is not limited when it is stored, so 9 and 7 read back unchanged.
TEST(EngineSettings, ModesAreStoredAsGiven) {
    TImageDisplay* d = rzDispInit(nullptr);
    rzDispSetDisplayMode(d, 9);
    EXPECT_EQ(rzDispGetDisplayMode(d), 9u);
    rzDispSetInterpolationMode(d, 7);
    EXPECT_EQ(rzDispGetInterpolationMode(d), 7u);
    rzDispDeinit(&d);
}

// The engine keeps a single pending error. While one is waiting, later ones are lost; reading it
// returns it and sets it back to 0, which makes room for the next.
TEST(EngineSettings, FirstErrorWinsAndReadingClears) {
    rztest::TestWindow window(64, 64);
    TImageDisplay* d = rzDispInit(window.hwnd());
    // A null window is refused: error 3 is recorded and the earlier window stays in use.
    rzDispSetWindowHandle(d, nullptr);  // 3
    EXPECT_EQ(rzDispGetWindowHandle(d), window.hwnd());
    rzDispUpdate(d);  // 1 (no image yet) is dropped
    EXPECT_EQ(rzDispGetError(d), 3u);
    EXPECT_EQ(rzDispGetError(d), 0u);
    // The same call that was dropped before now gets its error 1 recorded, because the slot was
    // emptied by the read.
    rzDispUpdate(d);
    EXPECT_EQ(rzDispGetError(d), 1u);
    EXPECT_EQ(rzDispGetError(d), 0u);
    rzDispDeinit(&d);
}

TEST(EngineSettings, AnotherWindowChangesTargetSizeNotDisplayRectangle) {
    rztest::TestWindow first(200, 100);
    rztest::TestWindow second(120, 80);
    TImageDisplay* d = rzDispInit(first.hwnd());
    rzDispSetWindowHandle(d, second.hwnd());
    EXPECT_EQ(rzDispGetWindowHandle(d), second.hwnd());
    uint32_t w = 0, h = 0;
    // The size reported is still the 200 by 100 taken from the first window. Moving to a 120 by 80
    // window does not resize the picture; that needs a new display rectangle.
    rzDispGetImage(d, nullptr, &w, &h, nullptr, nullptr);
    EXPECT_EQ(w, 200u);
    EXPECT_EQ(h, 100u);
    rzDispDeinit(&d);
}

// The engine owns the brush it makes for the key colour and deletes it on replacement and on
// deinit. The background brush stays the caller's, who has to delete it.
TEST(EngineSettings, KeyColourBrushReplacedAndHostBrushLeftAlive) {
    HBRUSH host = CreateSolidBrush(RGB(1, 2, 3));
    TImageDisplay* d = rzDispInit(nullptr);
    rzDispSetBackgroundBrush(d, host);
    HBRUSH first = d->data()->hKeyColorBrush_.get();
    ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));
    rzDispSetDDrawOverlayKeyColor(d, RGB(255, 0, 0));
    rzDispSetDDrawOverlayKeyColor(d, RGB(0, 255, 0));
    HBRUSH last = d->data()->hKeyColorBrush_.get();
    EXPECT_EQ(GetObjectType(last), static_cast<DWORD>(OBJ_BRUSH));
    LOGBRUSH lb = {};
    ASSERT_NE(GetObject(last, sizeof(lb), &lb), 0);
    EXPECT_EQ(lb.lbColor, RGB(0, 255, 0));
    // GDI may give a new brush the handle value of a deleted one. Then first and last are the same
    // live brush, and the check for deletion would fail wrongly.
    if (first != last) {
        EXPECT_EQ(GetObjectType(first), 0u);  // the old one was deleted
    }
    rzDispDeinit(&d);
    // GetObjectType returns 0 for a handle that is no longer valid, which shows that the engine's
    // last brush went with it while host survived.
    EXPECT_EQ(GetObjectType(last), 0u);
    EXPECT_EQ(GetObjectType(host), static_cast<DWORD>(OBJ_BRUSH));
    DeleteObject(host);
}

TEST(EngineSettings, SameShiftKeepsBitsCurrentAnotherMakesThemStale) {
    uint8_t pixels[64] = {};
    TImageDisplay* d = rzDispInit(nullptr);
    rzDispSetShift(d, 2);
    rzDispSetImage(d, pixels, 8, 8, 8, 8);
    void* bits = nullptr;
    rzDispGetImage(d, &bits, nullptr, nullptr, nullptr, nullptr);
    // The display bits are the caller's own array and not a copy, so pixels has to stay alive
    // while the engine refers to it.
    ASSERT_EQ(d->data()->pDisplayBits_, pixels);
    rzDispSetShift(d, 2);
    EXPECT_EQ(d->data()->pDisplayBits_, pixels);
    // A changed value drops the pointer to null, which marks the bits as stale; setting 2 again
    // above left it alone.
    rzDispSetShift(d, 3);
    EXPECT_EQ(d->data()->pDisplayBits_, nullptr);
    rzDispDeinit(&d);
}

TEST(EngineSettings, DisplayRectangleReadsTargetSizeAtEachCall) {
    rztest::TestWindow window(200, 100);
    TImageDisplay* d = rzDispInit(window.hwnd());
    // SetWindowPos takes the outer size, which may include a frame, so the checks below compare
    // with the measured client size and not with 300 by 200.
    SetWindowPos(window.hwnd(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    rztest::PumpMessages();
    // Resizing the window alone does not reach the engine: the stored width is still the one read
    // at creation.
    EXPECT_EQ(d->data()->windowW_, 200);
    rzDispSetDisplayRectangle(d, -5, -6, 7, 8);
    EXPECT_EQ(d->data()->windowW_, window.clientWidth());
    EXPECT_EQ(d->data()->windowH_, window.clientHeight());
    // A negative origin is kept as given, so the picture may start outside the window.
    EXPECT_EQ(d->data()->displayX_, -5);
    EXPECT_EQ(d->data()->displayY_, -6);
    uint32_t w = 0, h = 0;
    rzDispGetImage(d, nullptr, &w, &h, nullptr, nullptr);
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(h, 8u);
    rzDispDeinit(&d);
}

}  // namespace

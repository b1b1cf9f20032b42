// Engine construction defaults, settings, the null-handle rule and the error rule.
#include <gtest/gtest.h>

#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

TEST(EngineSettings, NewEngineDefaults) {
    rztest::TestWindow window(200, 100);
    TImageDisplay* d = rzDispInit(window.hwnd());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(rzDispGetError(d), 0u);
    EXPECT_EQ(rzDispGetDisplayMode(d), 0u);
    EXPECT_EQ(rzDispGetInterpolationMode(d), 0u);
    EXPECT_EQ(rzDispGetShift(d), 0);
    EXPECT_EQ(rzDispGetAppliedShift(d), 0);
    EXPECT_EQ(rzDispGetWindowHandle(d), window.hwnd());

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
    TImageDisplay* none = nullptr;
    rzDispDeinit(&none);
    EXPECT_EQ(none, nullptr);
    rzDispDeinit(nullptr);
}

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

TEST(EngineSettings, ModesAreStoredAsGiven) {
    TImageDisplay* d = rzDispInit(nullptr);
    rzDispSetDisplayMode(d, 9);
    EXPECT_EQ(rzDispGetDisplayMode(d), 9u);
    rzDispSetInterpolationMode(d, 7);
    EXPECT_EQ(rzDispGetInterpolationMode(d), 7u);
    rzDispDeinit(&d);
}

TEST(EngineSettings, FirstErrorWinsAndReadingClears) {
    rztest::TestWindow window(64, 64);
    TImageDisplay* d = rzDispInit(window.hwnd());
    rzDispSetWindowHandle(d, nullptr);  // 3
    EXPECT_EQ(rzDispGetWindowHandle(d), window.hwnd());
    rzDispUpdate(d);                    // 1 (no image yet) is dropped
    EXPECT_EQ(rzDispGetError(d), 3u);
    EXPECT_EQ(rzDispGetError(d), 0u);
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
    rzDispGetImage(d, nullptr, &w, &h, nullptr, nullptr);
    EXPECT_EQ(w, 200u);
    EXPECT_EQ(h, 100u);
    rzDispDeinit(&d);
}

}  // namespace

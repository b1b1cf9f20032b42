// GDI objects of a drawing are given back on every way out: the overlay bitmap when the
// callback throws, the grey palette on every path and in Clear, and the window's device
// context when a callback switches the display mode.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/global_memory.h"
#include "engine/image_display.h"
#include "fake_ddraw.h"
#include "rzDisplay.h"
#include "support/test_support.h"
#include "tinted_image.h"

namespace {

// Overlay bitmaps the callback saw, and what it should do after looking.
struct OverlayProbe {
    std::vector<HGDIOBJ> bitmaps;
    TImageDisplay* display = nullptr;
    uint32_t switchTo = 0;
    bool throwIt = false;
    bool switchMode = false;
};

int Probe(HDC dc, HWND, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
          void* user) {
    OverlayProbe* probe = static_cast<OverlayProbe*>(user);
    probe->bitmaps.push_back(GetCurrentObject(dc, OBJ_BITMAP));
    if (probe->switchMode) rzDispSetDisplayMode(probe->display, probe->switchTo);
    if (probe->throwIt) throw std::runtime_error("overlay failed");
    return 0;
}

// Objects among `handles` that still exist.
int Alive(const std::vector<HGDIOBJ>& handles) {
    int n = 0;
    for (HGDIOBJ h : handles) n += GetObjectType(h) != 0;
    return n;
}

TEST(GdiObjects, ThrowingOverlayCallbackLeavesNoBitmapSelectedOrAlive) {
    rztest::TestWindow window(120, 80);
    TImageDisplay* d = rzDispInit(window.hwnd());
    TintedImage img(40, 30, 9);
    OverlayProbe probe;
    probe.throwIt = true;
    rzDispSetImage(d, img.pixels(), img.w, img.h, 24, img.stride);
    rzDispSetOverlayCallbackFunction(d, Probe, &probe);
    const int kDrawings = 25;
    int thrown = 0;
    for (int i = 0; i < kDrawings; ++i) {
        // A new rectangle drops the bitmap, so every drawing makes and selects a new one.
        rzDispSetDisplayRectangle(d, i, 2, 60, 40);
        try {
            rzDispUpdate(d);
        } catch (const std::runtime_error&) {
            ++thrown;
        }
        const TImageDisplayData& data = *d->data();
        ASSERT_NE(data.hOverlayDC_.get(), nullptr);
        EXPECT_NE(GetCurrentObject(data.hOverlayDC_.get(), OBJ_BITMAP), data.hOverlayBitmap_.get())
            << i;
        EXPECT_EQ(data.hOldBitmap_, nullptr) << i;
    }
    EXPECT_EQ(thrown, kDrawings);
    ASSERT_EQ(probe.bitmaps.size(), static_cast<size_t>(kDrawings));
    EXPECT_EQ(std::set<HGDIOBJ>(probe.bitmaps.begin(), probe.bitmaps.end()).size(),
              probe.bitmaps.size());
    // Once dropped, each bitmap is gone: none of them stayed selected and undeletable.
    rzDispSetDisplayRectangle(d, 0, 0, 60, 40);
    EXPECT_EQ(Alive(probe.bitmaps), 0);

    // The callback ran on a complete picture and the engine draws on afterwards.
    probe.throwIt = false;
    rzDispUpdate(d);
    EXPECT_EQ(rztest::ReadClient(window.hwnd()).at(0, 0), img.colour(0, 0));
    rzDispDeinit(&d);
}

// A window whose device context keeps what is selected into it between GetDC calls.
class OwnDCWindow {
public:
    OwnDCWindow(int w, int h) {
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.style = CS_OWNDC;
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "rzOwnDCTestWindow";
            registered = RegisterClassA(&wc) != 0;
        }
        hwnd_ = CreateWindowA("rzOwnDCTestWindow", "own dc", WS_POPUP | WS_VISIBLE, 0, 0, w, h,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        rztest::PumpMessages();
    }
    ~OwnDCWindow() { DestroyWindow(hwnd_); }
    OwnDCWindow(const OwnDCWindow&) = delete;
    OwnDCWindow& operator=(const OwnDCWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    HGDIOBJ SelectedPalette() const {
        HDC dc = GetDC(hwnd_);
        HGDIOBJ palette = GetCurrentObject(dc, OBJ_PAL);
        ReleaseDC(hwnd_, dc);
        return palette;
    }

private:
    HWND hwnd_ = nullptr;
};

HGLOBAL WINAPI NoGlobalMemory(UINT, SIZE_T) { return nullptr; }

TEST(GdiObjects, GreyPaletteIsDeselectedOnEveryPathAndDeletedWithTheEngine) {
    OwnDCWindow window(100, 60);
    ASSERT_NE(window.hwnd(), nullptr);
    const HGDIOBJ initial = window.SelectedPalette();
    TintedImage img(20, 10, 3);
    TImageDisplay* d = rzDispInit(window.hwnd());
    OverlayProbe throwing;
    throwing.throwIt = true;

    struct Path {
        const char* what;
        void (*run)(TImageDisplay*, const TintedImage&, OverlayProbe*);
    } paths[] = {
        {"picture drawn",
         [](TImageDisplay* e, const TintedImage&, OverlayProbe*) { rzDispUpdate(e); }},
        {"nothing of the picture visible",
         [](TImageDisplay* e, const TintedImage&, OverlayProbe*) {
             rzDispSetBitmapRectangle(e, 0, 0, 0, 10);
             rzDispUpdate(e);
         }},
        {"header that cannot be rebuilt",
         [](TImageDisplay* e, const TintedImage&, OverlayProbe*) {
             rzDispSetInterpolationMode(e, imLinear);
             rzDispSetDisplayRectangle(e, 0, 0, 40, 20);
             rzengine::g_globalAlloc = NoGlobalMemory;
             rzDispUpdate(e);
             rzengine::g_globalAlloc = ::GlobalAlloc;
             (void)rzDispGetError(e);
         }},
        {"overlay callback that throws",
         [](TImageDisplay* engine, const TintedImage&, OverlayProbe* probe) {
             rzDispSetOverlayCallbackFunction(engine, Probe, probe);
             EXPECT_THROW(rzDispUpdate(engine), std::runtime_error);
         }},
        {"clear", [](TImageDisplay* e, const TintedImage&, OverlayProbe*) { rzDispClear(e); }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        rzDispSetOverlayCallbackFunction(d, nullptr, nullptr);
        rzDispSetInterpolationMode(d, imNone);
        rzDispSetDisplayRectangle(d, 0, 0, 20, 10);
        rzDispSetImage(d, img.pixels(), img.w, img.h, 24, img.stride);
        path.run(d, img, &throwing);
        EXPECT_EQ(window.SelectedPalette(), initial);
    }
    const HGDIOBJ grey = d->data()->hPalette_.get();
    ASSERT_NE(grey, nullptr);
    rzDispDeinit(&d);
    EXPECT_EQ(GetObjectType(grey), 0u);
}

// The window's device context goes back to the window even when the overlay callback
// enters full-screen mode, whether that succeeds or fails after an earlier full-screen run.
TEST(GdiObjects, WindowContextIsReleasedWhenTheCallbackSwitchesTheMode) {
    fakedd::TScenario scenario;
    fakedd::TFakeInstall install(scenario);
    rztest::TestWindow window(120, 80);
    // No window at construction: a failed full-screen start-up then destroys none.
    TImageDisplay* d = rzDispInit(nullptr);
    rzDispSetWindowHandle(d, window.hwnd());
    TintedImage img(40, 30, 5);
    OverlayProbe probe;
    probe.display = d;
    probe.switchMode = true;
    probe.switchTo = dmDirectDrawFullScreen;
    rzDispSetOverlayCallbackFunction(d, Probe, &probe);

    HDC first = GetDC(window.hwnd());
    ReleaseDC(window.hwnd(), first);
    for (bool startUpFails : {false, true}) {
        SCOPED_TRACE(startUpFails ? "start-up fails" : "start-up succeeds");
        scenario.stepResult[fakedd::stCreate] = DD_OK;
        // A full-screen run before, so the context has surfaces it released again.
        rzDispSetDisplayMode(d, dmDirectDrawFullScreen);
        rzDispSetDisplayMode(d, dmGdiStretch);
        scenario.stepResult[fakedd::stCreate] = startUpFails ? DDERR_GENERIC : DD_OK;
        for (int i = 0; i < 10; ++i) {
            rzDispSetImage(d, img.pixels(), img.w, img.h, 24, img.stride);
            rzDispSetDisplayRectangle(d, 0, 0, 40, 30);
            scenario.log.clear();
            rzDispUpdate(d);
            EXPECT_EQ(rzDispGetDisplayMode(d), static_cast<uint32_t>(dmDirectDrawFullScreen));
            for (const std::string& entry : scenario.log) {
                EXPECT_EQ(entry.find("ReleaseDC"), std::string::npos) << entry;
            }
            EXPECT_TRUE(fakedd::Faults(scenario).empty());
            // A context that went back is the one the next GetDC hands out again.
            HDC now = GetDC(window.hwnd());
            ReleaseDC(window.hwnd(), now);
            EXPECT_EQ(now, first) << "drawing " << i;
            rzDispSetDisplayMode(d, dmGdiStretch);
            (void)rzDispGetError(d);
        }
    }
    EXPECT_EQ(rztest::ReadClient(window.hwnd()).at(0, 0), img.colour(0, 0));
    rzDispDeinit(&d);
}

}  // namespace

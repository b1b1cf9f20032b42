// A host without a window of its own: it asks the library for a display window and hands
// its images in through the window's display handle, one after the other.
//
//   window_demo.exe                     cycles through the images until the window is closed
//   window_demo.exe --screenshot FILE   draws each image once and writes the client area
//                                       of each, in a grid, to FILE (.png or .bmp); then exits
//
// The images are one colour pattern in every engine format, so every cell should look alike
// (the grey formats show its luma).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "rzDisplay.h"
#include "screenshot.h"

namespace {

const int kImageW = 256;
const int kImageH = 160;
const int kGridColumns = 4;

// One test picture, handed in in every engine format: red across, green down, a blue
// checkerboard. The same colours should show in every cell of the screenshot.
struct TRgb {
    int r, g, b;
};

TRgb Pattern(int x, int y) {
    return {x * 255 / (kImageW - 1), y * 255 / (kImageH - 1), ((x / 32 + y / 32) & 1) ? 255 : 0};
}

int Clamp8(double v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v + 0.5); }

// The inverse of the engine's YUV to R,G,B formula.
void ToYuv(const TRgb& c, int* y, int* u, int* v) {
    const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    *y = Clamp8(luma);
    *u = Clamp8((c.b - luma) / 2.032 + 128);
    *v = Clamp8((c.r - luma) / 1.140 + 128);
}

struct TImage {
    const char* name;
    uint32_t format;
    int32_t bitsPerPixel;
    int32_t pitch;
    std::vector<uint8_t> planes[3];
};

void Put16(std::vector<uint8_t>& v, size_t at, int value) {
    v[at] = static_cast<uint8_t>(value);
    v[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) v[at + k] = static_cast<uint8_t>(value >> (8 * k));
}

int Luma(const TRgb& c) { return Clamp8(0.299 * c.r + 0.587 * c.g + 0.114 * c.b); }

TImage Blank(const char* name, uint32_t format, int32_t bits, int32_t pitch) {
    TImage image = {name, format, bits, pitch, {}};
    image.planes[0].assign(static_cast<size_t>(pitch) * kImageH, 0);
    return image;
}

TImage PackedMono12(const char* name, uint32_t format, bool lowFirst) {
    TImage image = {name, format, 12, 0, {}};
    image.planes[0].assign((3 * kImageW * kImageH + 1) / 2, 0);
    for (int i = 0; i + 1 < kImageW * kImageH; i += 2) {
        const int p = Luma(Pattern(i % kImageW, i / kImageW)) << 4;
        const int q = Luma(Pattern((i + 1) % kImageW, (i + 1) / kImageW)) << 4;
        uint8_t* b = &image.planes[0][static_cast<size_t>(i) / 2 * 3];
        b[0] = static_cast<uint8_t>(lowFirst ? p : p >> 4);
        b[1] = static_cast<uint8_t>((lowFirst ? (p >> 8) : p) & 0x0F) |
               static_cast<uint8_t>((q & 0x0F) << 4);
        b[2] = static_cast<uint8_t>(q >> 4);
    }
    return image;
}

std::vector<TImage> MakeImages() {
    const int w = kImageW, h = kImageH;
    std::vector<TImage> images;

    TImage dib = Blank("bitmap B,G,R", dfDib, 24, 3 * w);
    TImage planar = Blank("three planes B, G, R", dfPlanar3x8, 24, w);
    planar.planes[1].assign(static_cast<size_t>(w) * h, 0);
    planar.planes[2].assign(static_cast<size_t>(w) * h, 0);
    TImage mono8 = Blank("8-bit grey", dfMono, 8, w);
    TImage mono12 = Blank("12-bit grey in words", dfMono, 12, 2 * w);
    TImage yuyv = Blank("packed 4:2:2 Y0 U Y1 V", dfYuv422Yuyv, 16, 2 * w);
    TImage uyvy10 = Blank("packed 4:2:2 U Y0 V Y1, 10-bit", dfYuv422Uyvy, 20, 4 * w);
    TImage yuv422p = Blank("planar 4:2:2", dfYuv422Planar, 8, w);
    yuv422p.planes[1].assign(static_cast<size_t>(w / 2) * h, 0);
    yuv422p.planes[2].assign(static_cast<size_t>(w / 2) * h, 0);
    TImage bgr48 = Blank("16-bit B,G,R words", dfBgr3x16, 48, 6 * w);
    TImage rgb24 = Blank("R,G,B bytes", dfRgb24, 24, 3 * w);
    TImage uyv = Blank("packed 4:4:4 U Y V", dfYuv444Uyv, 24, 3 * w);
    TImage yuv10 = Blank("packed 4:4:4 Y U V, 10-bit", dfYuv444Yuv, 30, 6 * w);
    TImage rgb30 = Blank("10:10:10 R,G,B word", dfRgb101010, 30, 4 * w);

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const TRgb c = Pattern(x, y);
            const size_t i = static_cast<size_t>(y) * w + x;
            int yy, u, v;
            ToYuv(c, &yy, &u, &v);
            uint8_t* d = &dib.planes[0][3 * i];
            d[0] = static_cast<uint8_t>(c.b);
            d[1] = static_cast<uint8_t>(c.g);
            d[2] = static_cast<uint8_t>(c.r);
            planar.planes[0][i] = static_cast<uint8_t>(c.b);
            planar.planes[1][i] = static_cast<uint8_t>(c.g);
            planar.planes[2][i] = static_cast<uint8_t>(c.r);
            mono8.planes[0][i] = static_cast<uint8_t>(Luma(c));
            Put16(mono12.planes[0], 2 * i, Luma(c) << 4);
            uint8_t* r = &rgb24.planes[0][3 * i];
            r[0] = static_cast<uint8_t>(c.r);
            r[1] = static_cast<uint8_t>(c.g);
            r[2] = static_cast<uint8_t>(c.b);
            Put16(bgr48.planes[0], 6 * i, c.b << 8);
            Put16(bgr48.planes[0], 6 * i + 2, c.g << 8);
            Put16(bgr48.planes[0], 6 * i + 4, c.r << 8);
            uint8_t* q = &uyv.planes[0][3 * i];
            q[0] = static_cast<uint8_t>(u);
            q[1] = static_cast<uint8_t>(yy);
            q[2] = static_cast<uint8_t>(v);
            Put16(yuv10.planes[0], 6 * i, yy << 2);
            Put16(yuv10.planes[0], 6 * i + 2, u << 2);
            Put16(yuv10.planes[0], 6 * i + 4, v << 2);
            Put32(rgb30.planes[0], 4 * i,
                  (uint32_t(c.b) << 22) | (uint32_t(c.g) << 12) | (uint32_t(c.r) << 2));
            yuv422p.planes[0][i] = static_cast<uint8_t>(yy);
            if (x % 2 == 0) {
                // A pair shares the chroma of its first pixel.
                const size_t pair = static_cast<size_t>(y) * w + x;
                yuyv.planes[0][2 * pair + 1] = static_cast<uint8_t>(u);
                yuyv.planes[0][2 * pair + 3] = static_cast<uint8_t>(v);
                Put16(uyvy10.planes[0], 4 * pair, u << 2);
                Put16(uyvy10.planes[0], 4 * pair + 4, v << 2);
                yuv422p.planes[1][static_cast<size_t>(y) * (w / 2) + x / 2] =
                    static_cast<uint8_t>(u);
                yuv422p.planes[2][static_cast<size_t>(y) * (w / 2) + x / 2] =
                    static_cast<uint8_t>(v);
            }
            yuyv.planes[0][2 * i] = static_cast<uint8_t>(yy);
            Put16(uyvy10.planes[0], 4 * (i - x % 2) + (x % 2 == 0 ? 2 : 6), yy << 2);
        }
    }
    for (TImage* image : {&dib, &planar, &mono8, &mono12, &yuyv, &yuv422p, &bgr48, &uyvy10, &rgb24,
                          &uyv, &yuv10, &rgb30}) {
        images.push_back(std::move(*image));
    }
    images.push_back(
        PackedMono12("packed 12-bit grey, high first", dfMono12PackedHighFirst, false));
    images.push_back(PackedMono12("packed 12-bit grey, low first", dfMono12PackedLowFirst, true));
    return images;
}

void HandIn(TImageDisplay* display, TImage& image) {
    void* planes[3] = {image.planes[0].data(),
                       image.planes[1].empty() ? nullptr : image.planes[1].data(),
                       image.planes[2].empty() ? nullptr : image.planes[2].data()};
    rzDispSetImageEx(display, planes, 3, image.format, kImageW, kImageH, image.bitsPerPixel,
                     image.pitch);
}

volatile LONG g_redraws = 0;
std::atomic<std::vector<TImage>*> g_cycle{nullptr};  // set when the handler cycles the images

// Runs on the window thread before the library's own handling of each message. It keeps
// the default behaviour (the display rectangle follows the window), counts the redraw
// requests, and when cycling hands in the next image every 20th one: the record cannot go
// away while its own thread is in here, so the display handle is safe to use.
TDisplayWindowMessageHandler g_defaultHandler = nullptr;
void DemoHandler(TDisplayWindow* window, uint32_t message, uint64_t wParam, uint64_t lParam) {
    if (g_defaultHandler) g_defaultHandler(window, message, wParam, lParam);
    if (message != WM_APP) return;
    const LONG n = InterlockedIncrement(&g_redraws);
    std::vector<TImage>* cycle = g_cycle.load();
    if (cycle && n % 20 == 0) {
        TImage& next = (*cycle)[static_cast<size_t>(n / 20) % cycle->size()];
        HandIn(rzDispWindowGetDisplayHandle(window), next);
    }
}

// Asks for a redraw and returns once it has been drawn (the next request has arrived).
void RedrawAndWait(TDisplayWindow* window) {
    const LONG before = g_redraws;
    rzDispWindowShow(window);
    rzDispWindowShow(window);
    for (int i = 0; i < 200 && g_redraws < before + 2; ++i) Sleep(10);
}

// Gives the window a client area of the image's size; its WM_SIZE sets the display
// rectangle to it.
void FitWindowToImage(HWND hwnd) {
    RECT rc = {0, 0, kImageW, kImageH};
    AdjustWindowRect(&rc, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE);
    SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const wchar_t* screenshot = nullptr;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
        if (wcscmp(argv[i], L"--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    }

    std::vector<TImage> images = MakeImages();
    TDisplayWindow* window = rzDispWindowCreate("rzDisplay demo");
    if (!window) return 1;
    TImageDisplay* display = rzDispWindowGetDisplayHandle(window);
    g_defaultHandler = rzDispWindowGetMessageHandler(window);
    rzDispWindowSetMessageHandler(window, DemoHandler);
    HandIn(display, images[0]);
    rzDispWindowShow(window);
    HWND hwnd = rzDispWindowGetWindowHandle(window);
    if (!hwnd) {
        rzDispWindowDestroy(window);
        return 1;
    }
    FitWindowToImage(hwnd);

    int result = 0;
    if (screenshot) {
        // All images in one picture, kGridColumns to a row.
        const int count = static_cast<int>(images.size());
        const int rows = (count + kGridColumns - 1) / kGridColumns;
        const int gridW = kImageW * kGridColumns;
        std::vector<uint8_t> grid(static_cast<size_t>(gridW) * kImageH * rows * 4, 0);
        for (int i = 0; i < count; ++i) {
            HandIn(display, images[i]);
            RedrawAndWait(window);
            const std::vector<uint8_t> shot = demo::ReadClient(hwnd, kImageW, kImageH);
            const int left = (i % kGridColumns) * kImageW;
            const int top = (i / kGridColumns) * kImageH;
            for (int y = 0; y < kImageH; ++y) {
                std::memcpy(&grid[(static_cast<size_t>(top + y) * gridW + left) * 4],
                            &shot[static_cast<size_t>(y) * kImageW * 4], kImageW * 4);
            }
            const uint32_t error = rzDispGetError(display);
            if (error != deNone) {
                std::fprintf(stderr, "%s: error %u\n", images[i].name, error);
                result = 3;
            }
        }
        if (!demo::WriteImageFile(screenshot, grid, gridW, kImageH * rows)) result = 2;
        rzDispWindowDestroy(window);
    } else {
        // Redrawn ten times a second; the handler moves to the next image every two.
        g_cycle.store(&images);
        rzDispWindowSetRefreshTime(window, 100);
        // Once the user has closed the window its record is gone, and the library answers
        // null for it.
        while (rzDispWindowGetWindowHandle(window)) Sleep(50);
    }
    LocalFree(argv);
    return result;
}

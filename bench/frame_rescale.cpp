// Drawing with rescale under Wine: a 4096 x 3000 8-bit and 24-bit image drawn into a 1920 x 1080
// display rectangle in each interpolation. First drawing (hand-over, rescale, draw), steady
// repaint (draw only), the kit resize alone, and a drawing without interpolation of a
// 1920 x 1080 image: what a steady repaint should not exceed. The first drawing is timed on
// one thread and on all (large rescales run in bands across threads). Medians in ms.
// Usage: bench_frame_rescale [reps]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <omp.h>

#include "kit/kit.h"
#include "bench_timing.h"
#include "rzDisplay.h"

namespace {

const int kW = 4096, kH = 3000;
const int kDispW = 1920, kDispH = 1080;
int g_reps = 11;

// The seed is fixed, so every run and every mode works on the same bytes. Each byte is the top
// eight bits of the generator's state, because the low bits of such a generator repeat after short
// periods.
std::vector<uint8_t> Noise(size_t bytes) {
    std::vector<uint8_t> v(bytes);
    uint32_t seed = 12345;
    for (auto& b : v) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return v;
}

// A popup style has no border or caption, so the client area is the full 1920 x 1080 that the
// display rectangle covers.
HWND MakeWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "rzRescaleBench";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, wc.lpszClassName, "rescale bench", WS_POPUP | WS_VISIBLE, 0, 0,
                             kDispW, kDispH, nullptr, nullptr, wc.hInstance, nullptr);
    // Drains the messages queued by creating and showing the window, so that they are handled
    // before timing starts.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    return h;
}

// A drawing of a display-sized image without interpolation: the steady repaint's yardstick.
double PlainDrawing(HWND wnd, int bpp) {
    // Rows are rounded up to a multiple of 4 bytes: at 24 bits, 3 * 1920 = 5760 needs no padding.
    const int stride = (bpp / 8 * kDispW + 3) & ~3;
    std::vector<uint8_t> img = Noise(static_cast<size_t>(stride) * kDispH);
    TImageDisplay* d = rzDispInit(wnd);
    rzDispSetDisplayMode(d, dmGdiCopy);
    rzDispSetImage(d, img.data(), kDispW, kDispH, bpp, stride);
    rzDispSetDisplayRectangle(d, 0, 0, kDispW, kDispH);
    // The image is set once, outside the timed call, and MedianMs makes one untimed run first, so
    // the median covers repeated updates only.
    const double ms = MedianMs(g_reps, [&] { rzDispUpdate(d); });
    rzDispDeinit(&d);
    return ms;
}

double KitResizeAlone(const std::vector<uint8_t>& src, int stride, int channels, int inter) {
    const kit::Rect srcRoi = {0, 0, kW, kH}, dstRoi = {0, 0, kDispW, kDispH};
    int need = 0;
    // The work buffer's size depends on both rectangles, the channels and the interpolation, so
    // these must match the call below. One buffer serves all repetitions, which keeps allocation
    // out of the timing.
    kit::ResizeGetBufSize(srcRoi, dstRoi, channels, inter, &need);
    uint8_t* work = kit::MallocBlock(need);
    const int dstStride = (channels * kDispW + 3) & ~3;
    std::vector<uint8_t> dst(static_cast<size_t>(dstStride) * kDispH);
    auto fn = channels == 1 ? kit::ResizeSqrPixel8uC1R : kit::ResizeSqrPixel8uC3R;
    const double ms = MedianMs(g_reps, [&] {
        // The factors are destination over source, 1920 / 4096 = 0.46875 across and 1080 / 3000 =
        // 0.36 down.
        fn(src.data(), {kW, kH}, stride, srcRoi, dst.data(), dstStride, dstRoi, double(kDispW) / kW,
           double(kDispH) / kH, 0, 0, inter, work);
    });
    kit::Free(work);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number; the floor of 1 keeps MedianMs from indexing an
    // empty list.
    if (argc > 1) g_reps = std::max(1, std::atoi(argv[1]));
    kit::Init();
    HWND wnd = MakeWindow();
    std::printf("Drawing with rescale, %d x %d to %d x %d, median of %d, ms\n", kW, kH, kDispW,
                kDispH, g_reps);
    const int all = omp_get_num_procs();
    std::printf(
        "| bpp | interpolation | kit resize, 1 thread | first drawing, 1 thread | "
        "first drawing, %d threads | steady repaint | plain drawing %d x %d |\n",
        all, kDispW, kDispH);
    std::printf("|---|---|---|---|---|---|---|\n");
    struct Mode {
        const char* name;
        uint32_t mode;
        int inter;
    } modes[] = {
        {"nearest", imNearestNeighbour, kit::kInterNearest},
        {"linear", imLinear, kit::kInterLinear},
        {"cubic", imCubic, kit::kInterCubic},
    };
    for (int bpp : {8, 24}) {
        const int stride = (bpp / 8 * kW + 3) & ~3;
        const std::vector<uint8_t> img = Noise(static_cast<size_t>(stride) * kH);
        // Measured once per depth, as it does not depend on the interpolation; the three rows of
        // that depth repeat it.
        const double plain = PlainDrawing(wnd, bpp);
        for (const Mode& m : modes) {
            TImageDisplay* d = rzDispInit(wnd);
            rzDispSetDisplayMode(d, dmGdiCopy);
            rzDispSetInterpolationMode(d, m.mode);
            rzDispSetDisplayRectangle(d, 0, 0, kDispW, kDispH);
            void* bits = const_cast<uint8_t*>(img.data());
            // Hands the image over again before each update, so every repetition pays for a first
            // drawing and not just the initial one.
            const auto firstDrawing = [&] {
                rzDispSetImage(d, bits, kW, kH, bpp, stride);
                rzDispUpdate(d);
            };
            omp_set_num_threads(1);
            const double first1 = MedianMs(g_reps, firstDrawing);
            omp_set_num_threads(all);
            const double first = MedianMs(g_reps, firstDrawing);
            // Must follow the first drawings: it repaints the image that their last run left set.
            const double steady = MedianMs(g_reps, [&] { rzDispUpdate(d); });
            // Checked once after all the timed runs; the row is still printed, so stderr tells
            // which figures to discard.
            if (rzDispGetError(d) != 0) std::fprintf(stderr, "%d bpp %s: error\n", bpp, m.name);
            rzDispDeinit(&d);
            const double kitAlone = KitResizeAlone(img, stride, bpp / 8, m.inter);
            std::printf("| %d | %s | %.2f | %.2f | %.2f | %.2f | %.2f |\n", bpp, m.name, kitAlone,
                        first1, first, steady, plain);
            std::fflush(stdout);
        }
    }
    DestroyWindow(wnd);
    return 0;
}

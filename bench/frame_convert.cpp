// Frame conversion under Wine: a 4096 x 3000 image of every engine format handed in and
// converted through rzDispGetImage, against memcpy of its source plus destination bytes.
// Medians in ms, on one thread and on all of them. Usage: bench_frame_convert [reps]
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "kit/kit.h"
#include "bench_timing.h"
#include "rzDisplay.h"

namespace {

const int kW = 4096;
const int kH = 3000;
int g_reps = 11;

struct Format {
    const char* name;
    uint32_t format;
    int bits;
    int srcBytesPerPixelX2;  // bytes of a source pixel, doubled (packed 12-bit is 1.5)
    int planes;              // 3 for the planar formats (their chroma planes are smaller)
    int dstBytesPerPixel;
    int pad;  // extra bytes per row, so that byte rows are not bitmap rows
};

const Format kFormats[] = {
    {"0 dib 24 (copy)", dfDib, 24, 6, 1, 3, 64},
    {"1 planar 3x8", dfPlanar3x8, 8, 2, 3, 3, 0},
    {"2 mono 8 (copy)", dfMono, 8, 2, 1, 1, 64},
    {"2 mono 12", dfMono, 12, 4, 1, 1, 0},
    {"2 mono 16", dfMono, 16, 4, 1, 1, 0},
    {"3 yuyv 8", dfYuv422Yuyv, 16, 4, 1, 3, 0},
    {"3 yuyv 10", dfYuv422Yuyv, 20, 8, 1, 3, 0},
    {"4 yuv422 planar", dfYuv422Planar, 8, 2, 3, 3, 0},
    {"5 bgr 3x16 (48)", dfBgr3x16, 48, 12, 1, 3, 0},
    {"6 uyvy 8", dfYuv422Uyvy, 16, 4, 1, 3, 0},
    {"6 uyvy 10", dfYuv422Uyvy, 20, 8, 1, 3, 0},
    {"7 mono12 packed hi", dfMono12PackedHighFirst, 12, 3, 1, 1, 0},
    {"8 rgb24", dfRgb24, 24, 6, 1, 3, 0},
    {"9 uyv 8", dfYuv444Uyv, 24, 6, 1, 3, 0},
    {"9 uyv 10", dfYuv444Uyv, 30, 12, 1, 3, 0},
    {"10 yuv 8", dfYuv444Yuv, 24, 6, 1, 3, 0},
    {"10 yuv 10", dfYuv444Yuv, 30, 12, 1, 3, 0},
    {"11 rgb 10:10:10", dfRgb101010, 30, 8, 1, 3, 0},
    {"12 mono12 packed lo", dfMono12PackedLowFirst, 12, 3, 1, 1, 0},
};

struct Row {
    double conv1, again, copy1;
    size_t bytes;
};

Row Measure(const Format& f, int threads) {
    const int pitch = kW * f.srcBytesPerPixelX2 / 2 + f.pad;
    const size_t planeBytes = static_cast<size_t>(pitch) * kH;
    std::vector<std::vector<uint8_t>> planes(f.planes, std::vector<uint8_t>(planeBytes));
    uint32_t seed = 12345;
    for (auto& p : planes)
        for (auto& b : p) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    // Deep samples within their significant bits, so every value takes the usual path.
    if (f.bits > 8 && f.format != dfMono12PackedHighFirst && f.format != dfMono12PackedLowFirst &&
        f.format != dfRgb101010) {
        const int sig = f.format == dfMono ? f.bits : (f.bits == 20 ? 10 : f.bits / 3);
        uint16_t* w = reinterpret_cast<uint16_t*>(planes[0].data());
        for (size_t i = 0; i < planeBytes / 2; ++i) w[i] &= static_cast<uint16_t>((1u << sig) - 1);
    }
    void* list[3] = {planes[0].data(), planes[f.planes > 1 ? 1 : 0].data(),
                     planes[f.planes > 2 ? 2 : 0].data()};
    TImageDisplay* d = rzDispInit(nullptr);
    const auto convert = [&] {
        rzDispSetImageEx(d, list, 3, f.format, kW, kH, f.bits, pitch);
        void* bits = nullptr;
        rzDispGetImage(d, &bits, nullptr, nullptr, nullptr, nullptr);
        if (!bits) std::fprintf(stderr, "%s: no bits\n", f.name);
    };
    omp_set_num_threads(threads);
    Row r{};
    r.conv1 = MedianMs(g_reps, convert);
    r.again = MedianMs(g_reps, [&] {
        void* bits = nullptr;
        rzDispGetImage(d, &bits, nullptr, nullptr, nullptr, nullptr);
    });
    rzDispDeinit(&d);

    // Chroma planes of format 4 hold half a row each; format 1 reads three full planes.
    size_t srcBytes = planeBytes;
    if (f.format == dfPlanar3x8) srcBytes = 3 * planeBytes;
    if (f.format == dfYuv422Planar) srcBytes = 2 * planeBytes;
    const size_t dstBytes = static_cast<size_t>(kW) * kH * f.dstBytesPerPixel;
    r.bytes = srcBytes + dstBytes;
    std::vector<uint8_t> a(r.bytes, 1), b(r.bytes, 2);
    r.copy1 = MedianMs(g_reps, [&] { std::memcpy(b.data(), a.data(), r.bytes); });
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_reps = std::max(1, std::atoi(argv[1]));
    kit::Init();
    const int all = omp_get_num_procs();
    std::printf("Frame conversion, %d x %d, median of %d, ms (threads: 1 and %d)\n", kW, kH, g_reps,
                all);
    std::printf("| format | memcpy src+dst | 1 thread | ratio | %d threads | ratio | unchanged |\n",
                all);
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Format& f : kFormats) {
        const Row one = Measure(f, 1);
        const Row many = Measure(f, all);
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.4f |\n", f.name, one.copy1,
                    one.conv1, one.conv1 / one.copy1, many.conv1, many.conv1 / one.copy1,
                    many.again);
        std::fflush(stdout);
    }
    return 0;
}

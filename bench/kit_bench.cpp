// Kit operations on camera-sized frames against memcpy of the same bytes and, where built in,
// the nearest OpenCV and libyuv calls. The kit runs on one thread; OpenCV on one, and for
// resizes also on its default threads. A last table runs the kit on all threads in bands of
// rows, as the engine runs large frames, beside OpenCV's default threads. Every figure is a
// median in ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <omp.h>

#include "bench_timing.h"
#include "kit/kit.h"

#if RZ_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#if RZ_BENCH_LIBYUV
#include <libyuv.h>
#include <libyuv/scale_rgb.h>
#endif

namespace {

int g_reps = 9;


struct Buf {
    explicit Buf(size_t n) : p(kit::MallocBlock(static_cast<int>(n))), size(n) {
        std::mt19937 rng(static_cast<unsigned>(n));
        for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng());
    }
    ~Buf() { kit::Free(p); }
    Buf(const Buf&) = delete;
    Buf& operator=(const Buf&) = delete;
    uint8_t* p;
    size_t size;
    uint16_t* w() { return reinterpret_cast<uint16_t*>(p); }
};

enum class Target { kMemcpy, kLibyuv, kOpenCv, kNone };

struct Result {
    std::string op;
    int w, h;
    double kit, memcpyMs, cv, yuv;
    Target target;
};

std::vector<Result> g_results;

// memcpy of (bytes read + bytes written) / 2.
double MemcpyMs(size_t readBytes, size_t writeBytes) {
    const size_t n = (readBytes + writeBytes) / 2;
    Buf a(n), b(n);
    return MedianMs(g_reps, [&] { std::memcpy(b.p, a.p, n); });
}

void Add(const char* op, int w, int h, size_t readBytes, size_t writeBytes, Target target,
         const std::function<void()>& kitFn, const std::function<void()>& cvFn,
         const std::function<void()>& yuvFn) {
    Result r{op, w, h, MedianMs(g_reps, kitFn), MemcpyMs(readBytes, writeBytes), -1, -1, target};
    if (cvFn) r.cv = MedianMs(g_reps, cvFn);
    if (yuvFn) r.yuv = MedianMs(g_reps, yuvFn);
    g_results.push_back(r);
}

void BenchFrame(int w, int h) {
    const size_t px = static_cast<size_t>(w) * h;
    const kit::Size size{w, h};
    Buf s1(px), s3(px * 3), s4(px * 4), s16(px * 2), s16x2(px * 2), d1(px), d3(px * 3), d3b(px * 3),
        d4(px * 4), d16(px * 2), p1(px), p2(px);
    std::function<void()> none;
#if RZ_BENCH_OPENCV
    auto mat = [](int rows, int cols, int type, void* p) { return cv::Mat(rows, cols, type, p); };
#endif

    Add("copy 8u C1", w, h, px, px, Target::kMemcpy,
        [&] { kit::Copy8uC1R(s1.p, w, d1.p, w, size); },
        none,
#if RZ_BENCH_LIBYUV
        [&] { libyuv::CopyPlane(s1.p, w, d1.p, w, w, h); }
#else
        none
#endif
    );
    Add("copy 8u C3", w, h, px * 3, px * 3, Target::kMemcpy,
        [&] { kit::Copy8uC3R(s3.p, 3 * w, d3.p, 3 * w, size); }, none,
#if RZ_BENCH_LIBYUV
        [&] { libyuv::CopyPlane(s3.p, 3 * w, d3.p, 3 * w, 3 * w, h); }
#else
        none
#endif
    );
    Add("copy 16u C1", w, h, px * 2, px * 2, Target::kMemcpy,
        [&] { kit::Copy16uC1R(s16.w(), 2 * w, d16.w(), 2 * w, size); }, none,
#if RZ_BENCH_LIBYUV
        [&] { libyuv::CopyPlane_16(s16.w(), w, d16.w(), w, w, h); }
#else
        none
#endif
    );
    const int order3[3] = {2, 1, 0}, order4[4] = {2, 1, 0, 3};
    Add("reorder 8u C3", w, h, px * 3, px * 3, Target::kMemcpy,
        [&] { kit::SwapChannels8uC3R(s3.p, 3 * w, d3.p, 3 * w, size, order3); },
#if RZ_BENCH_OPENCV
        [&] { cv::Mat d = mat(h, w, CV_8UC3, d3.p); cv::cvtColor(mat(h, w, CV_8UC3, s3.p), d, cv::COLOR_BGR2RGB); },
#else
        none,
#endif
#if RZ_BENCH_LIBYUV
        [&] { libyuv::RAWToRGB24(s3.p, 3 * w, d3.p, 3 * w, w, h); }
#else
        none
#endif
    );
    Add("reorder 8u C3 in place", w, h, px * 3, px * 3, Target::kMemcpy,
        [&] { kit::SwapChannels8uC3IR(d3.p, 3 * w, size, order3); }, none, none);
    Add("reorder 8u C4 in place", w, h, px * 4, px * 4, Target::kMemcpy,
        [&] { kit::SwapChannels8uC4IR(d4.p, 4 * w, size, order4); },
#if RZ_BENCH_OPENCV
        [&] { cv::Mat m = mat(h, w, CV_8UC4, d4.p); cv::cvtColor(m, m, cv::COLOR_BGRA2RGBA); },
#else
        none,
#endif
#if RZ_BENCH_LIBYUV
        [&] { libyuv::ARGBToABGR(d4.p, 4 * w, d4.p, 4 * w, w, h); }
#else
        none
#endif
    );
    Add("right shift 16u", w, h, px * 2, px * 2, Target::kMemcpy,
        [&] { kit::RShiftC16uC1R(s16.w(), 2 * w, 4, d16.w(), 2 * w, size); }, none, none);
    Add("right shift 16u in place", w, h, px * 2, px * 2, Target::kMemcpy,
        [&] { kit::RShiftC16uC1IR(0, s16x2.w(), 2 * w, size); }, none, none);
    Add("16u to 8u", w, h, px * 2, px, Target::kMemcpy,
        [&] { kit::Convert16u8uC1R(s16.w(), 2 * w, d1.p, w, size); },
#if RZ_BENCH_OPENCV
        [&] { cv::Mat d = mat(h, w, CV_8UC1, d1.p); mat(h, w, CV_16UC1, s16.p).convertTo(d, CV_8U); },
#else
        none,
#endif
#if RZ_BENCH_LIBYUV
        [&] { libyuv::Convert16To8Plane(s16.w(), w, d1.p, w, 32768, w, h); }
#else
        none
#endif
    );
    const uint8_t* planes[3] = {s1.p, p1.p, p2.p};
    Add("planes to packed", w, h, px * 3, px * 3, Target::kMemcpy,
        [&] { kit::Copy8uP3C3R(planes, w, d3.p, 3 * w, size); },
#if RZ_BENCH_OPENCV
        [&] {
            std::vector<cv::Mat> in = {mat(h, w, CV_8UC1, s1.p), mat(h, w, CV_8UC1, p1.p), mat(h, w, CV_8UC1, p2.p)};
            cv::Mat d = mat(h, w, CV_8UC3, d3.p);
            cv::merge(in, d);
        },
#else
        none,
#endif
#if RZ_BENCH_LIBYUV
        [&] { libyuv::MergeRGBPlane(s1.p, w, p1.p, w, p2.p, w, d3.p, 3 * w, w, h); }
#else
        none
#endif
    );
    Add("YUV 4:4:4 packed to RGB", w, h, px * 3, px * 3, Target::kLibyuv,
        [&] { kit::YuvToRgb8uC3R(s3.p, 3 * w, d3.p, 3 * w, size); },
#if RZ_BENCH_OPENCV
        [&] { cv::Mat d = mat(h, w, CV_8UC3, d3.p); cv::cvtColor(mat(h, w, CV_8UC3, s3.p), d, cv::COLOR_YUV2RGB); },
#else
        none,
#endif
#if RZ_BENCH_LIBYUV
        // Planar 4:4:4 is libyuv's nearest: it has no packed 4:4:4 input.
        [&] { libyuv::I444ToRGB24(s1.p, w, p1.p, w, p2.p, w, d3.p, 3 * w, w, h); }
#else
        none
#endif
    );
    Add("YUV 4:2:2 packed (YUYV) to RGB", w, h, px * 2, px * 3, Target::kLibyuv,
        [&] { kit::Yuv422ToRgb8uC2C3R(s16.p, 2 * w, d3.p, 3 * w, size); },
#if RZ_BENCH_OPENCV
        [&] { cv::Mat d = mat(h, w, CV_8UC3, d3.p); cv::cvtColor(mat(h, w, CV_8UC2, s16.p), d, cv::COLOR_YUV2RGB_YUY2); },
#else
        none,
#endif
#if RZ_BENCH_LIBYUV
        // libyuv writes 4-byte ARGB here; there is no YUY2 to RGB24.
        [&] { libyuv::YUY2ToARGB(s16.p, 2 * w, d4.p, 4 * w, w, h); }
#else
        none
#endif
    );
    Add("YUV 4:2:2 planar to RGB", w, h, px * 2, px * 3, Target::kLibyuv,
        [&] {
            const uint8_t* yuv[3] = {s1.p, p1.p, p2.p};
            const int steps[3] = {w, w / 2, w / 2};
            kit::Yuv422ToRgb8uP3C3R(yuv, steps, d3.p, 3 * w, size);
        },
        none,
#if RZ_BENCH_LIBYUV
        [&] { libyuv::I422ToRGB24(s1.p, w, p1.p, w / 2, p2.p, w / 2, d3.p, 3 * w, w, h); }
#else
        none
#endif
    );

}

// Resizes: kit, OpenCV on one thread and on its default threads, libyuv (no cubic; its
// 3-channel scale goes through 4-byte rows).
struct ResizeResult {
    int sw, sh, dw, dh, channels, inter;
    double kit, cv1, cvAll, yuv;
};

std::vector<ResizeResult> g_resizes;

void BenchResize(int sw, int sh, int dw, int dh) {
    for (int ch : {1, 3, 4}) {
        Buf src(static_cast<size_t>(sw) * sh * ch), dst(static_cast<size_t>(dw) * dh * ch);
        for (int inter : {kit::kInterNearest, kit::kInterLinear, kit::kInterCubic}) {
            int bytes = 0;
            kit::ResizeGetBufSize({0, 0, sw, sh}, {0, 0, dw, dh}, ch, inter, &bytes);
            Buf work(static_cast<size_t>(bytes));
            auto fn = ch == 1 ? kit::ResizeSqrPixel8uC1R : ch == 3 ? kit::ResizeSqrPixel8uC3R : kit::ResizeSqrPixel8uC4R;
            ResizeResult r{sw, sh, dw, dh, ch, inter, 0, -1, -1, -1};
            r.kit = MedianMs(g_reps, [&] {
                fn(src.p, {sw, sh}, sw * ch, {0, 0, sw, sh}, dst.p, dw * ch, {0, 0, dw, dh}, double(dw) / sw,
                   double(dh) / sh, 0, 0, inter, work.p);
            });
#if RZ_BENCH_OPENCV
            const int type = ch == 1 ? CV_8UC1 : ch == 3 ? CV_8UC3 : CV_8UC4;
            const int cvInter = inter == kit::kInterNearest ? cv::INTER_NEAREST
                              : inter == kit::kInterLinear ? cv::INTER_LINEAR : cv::INTER_CUBIC;
            auto cvFn = [&] {
                cv::Mat d(dh, dw, type, dst.p);
                cv::resize(cv::Mat(sh, sw, type, src.p), d, cv::Size(dw, dh), 0, 0, cvInter);
            };
            r.cv1 = MedianMs(g_reps, cvFn);
            cv::setNumThreads(-1);
            r.cvAll = MedianMs(g_reps, cvFn);
            cv::setNumThreads(1);
#endif
#if RZ_BENCH_LIBYUV
            if (inter != kit::kInterCubic) {
                const auto filter = inter == kit::kInterNearest ? libyuv::kFilterNone : libyuv::kFilterBilinear;
                r.yuv = MedianMs(g_reps, [&] {
                    if (ch == 1) libyuv::ScalePlane(src.p, sw, sw, sh, dst.p, dw, dw, dh, filter);
                    else if (ch == 3) libyuv::RGBScale(src.p, 3 * sw, sw, sh, dst.p, 3 * dw, dw, dh, filter);
                    else libyuv::ARGBScale(src.p, 4 * sw, sw, sh, dst.p, 4 * dw, dw, dh, filter);
                });
            }
#endif
            g_resizes.push_back(r);
        }
    }
}

// The one-pass rows: B,G,R straight from YUV, the fused shift and saturation, unpacking.
void BenchOnePassRows(int w, int h) {
    const size_t px = static_cast<size_t>(w) * h;
    const kit::Size size{w, h};
    Buf s1(px), s3(px * 3), s16(px * 2), s48(px * 6), s32(px * 4), p1(px), p2(px), d1(px), d3(px * 3),
        d3b(px * 3), d4(px * 4);
    std::function<void()> none;
#if RZ_BENCH_OPENCV
    auto mat = [](int rows, int cols, int type, void* p) { return cv::Mat(rows, cols, type, p); };
#endif
    Add("shift 4 and saturate 16u to 8u", w, h, px * 2, px, Target::kLibyuv,
        [&] { kit::RShiftConvert16u8uC1R(s16.w(), 2 * w, 4, d1.p, w, size); },
#if RZ_BENCH_OPENCV
        // Rounds rather than floors: the nearest OpenCV call.
        [&] { cv::Mat d = mat(h, w, CV_8UC1, d1.p); mat(h, w, CV_16UC1, s16.p).convertTo(d, CV_8U, 1.0 / 16); },
#else
        none,
#endif
#if RZ_BENCH_LIBYUV
        // (v * 4096) >> 16, clamped: the same bytes.
        [&] { libyuv::Convert16To8Plane(s16.w(), w, d1.p, w, 4096, w, h); }
#else
        none
#endif
    );
    const int yuvOrder[3] = {0, 1, 2}, uyvOrder[3] = {1, 0, 2};
    for (const int* order : {yuvOrder, uyvOrder})
        Add(order == yuvOrder ? "YUV 4:4:4 packed to BGR" : "U Y V 4:4:4 packed to BGR", w, h, px * 3, px * 3,
            Target::kLibyuv, [&, order] { kit::YuvToBgr8uC3R(s3.p, 3 * w, d3.p, 3 * w, size, order); },
#if RZ_BENCH_OPENCV
            [&] { cv::Mat d = mat(h, w, CV_8UC3, d3.p); cv::cvtColor(mat(h, w, CV_8UC3, s3.p), d, cv::COLOR_YUV2BGR); },
#else
            none,
#endif
#if RZ_BENCH_LIBYUV
            // Planar 4:4:4 is libyuv's nearest; its RGB24 is B, G, R in memory.
            [&] { libyuv::I444ToRGB24(s1.p, w, p1.p, w, p2.p, w, d3.p, 3 * w, w, h); }
#else
            none
#endif
        );
    for (bool uyvy : {false, true})
        Add(uyvy ? "YUV 4:2:2 packed (UYVY) to BGR" : "YUV 4:2:2 packed (YUYV) to BGR", w, h, px * 2, px * 3,
            Target::kLibyuv,
            [&, uyvy] {
                if (uyvy)
                    kit::Uyvy422ToBgr8uC2C3R(s16.p, 2 * w, d3.p, 3 * w, size);
                else
                    kit::Yuv422ToBgr8uC2C3R(s16.p, 2 * w, d3.p, 3 * w, size);
            },
#if RZ_BENCH_OPENCV
            [&, uyvy] {
                cv::Mat d = mat(h, w, CV_8UC3, d3.p);
                cv::cvtColor(mat(h, w, CV_8UC2, s16.p), d, uyvy ? cv::COLOR_YUV2BGR_UYVY : cv::COLOR_YUV2BGR_YUY2);
            },
#else
            none,
#endif
#if RZ_BENCH_LIBYUV
            // libyuv writes 4-byte ARGB here; there is no packed 4:2:2 to RGB24.
            [&, uyvy] {
                if (uyvy)
                    libyuv::UYVYToARGB(s16.p, 2 * w, d4.p, 4 * w, w, h);
                else
                    libyuv::YUY2ToARGB(s16.p, 2 * w, d4.p, 4 * w, w, h);
            }
#else
            none
#endif
        );
    Add("YUV 4:2:2 planar to BGR", w, h, px * 2, px * 3, Target::kLibyuv,
        [&] {
            const uint8_t* yuv[3] = {s1.p, p1.p, p2.p};
            const int steps[3] = {w, w / 2, w / 2};
            kit::Yuv422ToBgr8uP3C3R(yuv, steps, d3.p, 3 * w, size);
        },
        none,
#if RZ_BENCH_LIBYUV
        [&] { libyuv::I422ToRGB24(s1.p, w, p1.p, w / 2, p2.p, w / 2, d3.p, 3 * w, w, h); }
#else
        none
#endif
    );
    Add("16-bit U Y V 4:4:4 to BGR", w, h, px * 6, px * 3, Target::kMemcpy,
        [&] {
            // Row by row, as the engine calls it, so the Y, U, V row stays in the cache.
            for (int y = 0; y < h; ++y)
                kit::RShiftYuvToBgr16u8uC3R(s48.w() + static_cast<size_t>(3 * w) * y, 6 * w, 2, uyvOrder,
                                            d3b.p + static_cast<size_t>(3 * w) * y, 3 * w,
                                            d3.p + static_cast<size_t>(3 * w) * y, 3 * w, {w, 1});
        },
        none, none);
    Add("packed 12-bit to 8u", w, h, px * 3 / 2, px, Target::kMemcpy,
        [&] { kit::Packed12To8uC1R(s3.p, 0, 4, d1.p, w, size, false); }, none, none);
    Add("10:10:10 to 8u C3", w, h, px * 4, px * 3, Target::kMemcpy,
        [&] { kit::Unpack101010To8uC3R(s32.p, 4 * w, 2, d3.p, 3 * w, size); }, none,
#if RZ_BENCH_LIBYUV
        // 10-bit channels to 4-byte ARGB: the nearest libyuv call.
        [&] { libyuv::AR30ToARGB(s32.p, 4 * w, d4.p, 4 * w, w, h); }
#else
        none
#endif
    );
}

// One thread: at or below the faster of OpenCV (one thread) and libyuv; cubic also at least
// 4 x ahead of OpenCV.
// All threads, 4096 x 3000 frames: the kit in bands of rows (16 for a conversion, 32
// destination rows for a resize, each band with a work buffer of its own), as the engine
// spreads a large frame over threads, beside OpenCV on its default threads.
struct ThreadedResult {
    std::string op;
    double kit1, kitAll, cvAll;
};
std::vector<ThreadedResult> g_threaded;

template <typename TBand>
void InBands(int h, int bandRows, const TBand& band) {
    const int bands = (h + bandRows - 1) / bandRows;
#pragma omp parallel for schedule(static)
    for (int b = 0; b < bands; ++b) band(b, b * bandRows, std::min(bandRows, h - b * bandRows));
}

void BenchAllThreads() {
    const int w = 4096, h = 3000;
    const size_t px = static_cast<size_t>(w) * h;
    {
        Buf src(px * 2), dst(px * 3);
        auto kitFn = [&] {
            InBands(h, 16, [&](int, int y, int rows) {
                kit::Yuv422ToBgr8uC2C3R(src.p + size_t{2} * w * y, 2 * w, dst.p + size_t{3} * w * y, 3 * w,
                                        {w, rows});
            });
        };
        ThreadedResult r{"YUV 4:2:2 packed (YUYV) to BGR", 0, 0, -1};
        omp_set_num_threads(1);
        r.kit1 = MedianMs(g_reps, kitFn);
        omp_set_num_threads(omp_get_num_procs());
        r.kitAll = MedianMs(g_reps, kitFn);
#if RZ_BENCH_OPENCV
        cv::setNumThreads(-1);
        r.cvAll = MedianMs(g_reps, [&] {
            cv::Mat d(h, w, CV_8UC3, dst.p);
            cv::cvtColor(cv::Mat(h, w, CV_8UC2, src.p), d, cv::COLOR_YUV2BGR_YUY2);
        });
        cv::setNumThreads(1);
#endif
        g_threaded.push_back(r);
    }
    const int dw = 1920, dh = 1080, bandRows = 32;
    static const char* interName[] = {"", "nearest", "linear", "", "cubic"};
    for (int ch : {1, 3, 4}) {
        Buf src(px * ch), dst(static_cast<size_t>(dw) * dh * ch);
        for (int inter : {kit::kInterNearest, kit::kInterLinear, kit::kInterCubic}) {
            int bytes = 0;
            kit::ResizeGetBufSize({0, 0, w, h}, {0, 0, dw, bandRows}, ch, inter, &bytes);
            const size_t slot = (static_cast<size_t>(bytes) + 63) & ~size_t{63};
            const int bands = (dh + bandRows - 1) / bandRows;
            Buf work(slot * bands);
            auto fn = ch == 1 ? kit::ResizeSqrPixel8uC1R : ch == 3 ? kit::ResizeSqrPixel8uC3R : kit::ResizeSqrPixel8uC4R;
            auto kitFn = [&] {
                InBands(dh, bandRows, [&](int b, int y, int rows) {
                    fn(src.p, {w, h}, w * ch, {0, 0, w, h}, dst.p, dw * ch, {0, y, dw, rows}, double(dw) / w,
                       double(dh) / h, 0, 0, inter, work.p + slot * b);
                });
            };
            char op[96];
            std::snprintf(op, sizeof op, "resize C%d %s to %dx%d", ch, interName[inter], dw, dh);
            ThreadedResult r{op, 0, 0, -1};
            omp_set_num_threads(1);
            r.kit1 = MedianMs(g_reps, kitFn);
            omp_set_num_threads(omp_get_num_procs());
            r.kitAll = MedianMs(g_reps, kitFn);
#if RZ_BENCH_OPENCV
            const int type = ch == 1 ? CV_8UC1 : ch == 3 ? CV_8UC3 : CV_8UC4;
            const int cvInter = inter == kit::kInterNearest ? cv::INTER_NEAREST
                              : inter == kit::kInterLinear ? cv::INTER_LINEAR : cv::INTER_CUBIC;
            cv::setNumThreads(-1);
            r.cvAll = MedianMs(g_reps, [&] {
                cv::Mat d(dh, dw, type, dst.p);
                cv::resize(cv::Mat(h, w, type, src.p), d, cv::Size(dw, dh), 0, 0, cvInter);
            });
            cv::setNumThreads(1);
#endif
            g_threaded.push_back(r);
        }
    }
}

std::string ResizeVerdict(const ResizeResult& r) {
    double best = r.cv1;
    if (r.yuv >= 0 && (best < 0 || r.yuv < best)) best = r.yuv;
    if (best < 0) return "-";
    bool met = r.kit <= best;
    if (r.inter == kit::kInterCubic && r.cv1 >= 0) met = met && r.kit * 4 <= r.cv1;
    char b[48];
    std::snprintf(b, sizeof b, "%s (%.2f x)", met ? "met" : "missed", r.kit / best);
    return b;
}

std::string Cell(double ms) {
    if (ms < 0) return "-";
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", ms);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_reps = std::max(1, std::atoi(argv[1]));
#if RZ_BENCH_OPENCV
    cv::setNumThreads(1);
#endif
    kit::Init();
    static const char* pathNames[] = {"scalar", "SSE2", "SSSE3", "AVX2"};
    std::printf("kit code path: %s; medians of %d runs, ms\n\n", pathNames[static_cast<int>(kit::SelectedCodePath())], g_reps);
    // A second argument "resize" runs only the resize table.
    const bool resizesOnly = argc > 2 && std::strcmp(argv[2], "resize") == 0;
    if (!resizesOnly) {
        BenchFrame(1920, 1080);
        BenchFrame(4096, 3000);
        BenchOnePassRows(1920, 1080);
        BenchOnePassRows(4096, 3000);
    }
    for (const auto& f : {std::pair<int, int>{1920, 1080}, {4096, 3000}}) {
        BenchResize(f.first, f.second, f.first * 3 / 2, f.second * 3 / 2);
        BenchResize(f.first, f.second, f.first * 3 / 4, f.second * 3 / 4);
        BenchResize(f.first, f.second, f.first / 2, f.second / 2);
    }
    BenchResize(4096, 3000, 1920, 1080);
    BenchResize(4096, 3000, 1280, 1024);
    BenchAllThreads();
    std::printf("| operation | frame | kit | memcpy | kit/memcpy | OpenCV | libyuv | target |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Result& r : g_results) {
        std::string target = "-";
        auto verdict = [](bool met, const char* what) { return std::string(met ? "met" : "missed") + " (" + what + ")"; };
        if (r.target == Target::kMemcpy) target = verdict(r.kit <= 1.3 * r.memcpyMs, "<= 1.3 x memcpy");
        if (r.target == Target::kLibyuv && r.yuv >= 0) target = verdict(r.kit <= r.yuv, "<= libyuv");
        if (r.target == Target::kOpenCv && r.cv >= 0) target = verdict(r.kit <= r.cv, "<= OpenCV");
        std::printf("| %s | %dx%d | %s | %s | %.2f | %s | %s | %s |\n", r.op.c_str(), r.w, r.h,
                    Cell(r.kit).c_str(), Cell(r.memcpyMs).c_str(), r.kit / r.memcpyMs, Cell(r.cv).c_str(),
                    Cell(r.yuv).c_str(), target.c_str());
    }
    std::printf("\n| resize | channels | interpolation | kit | OpenCV 1 thread | OpenCV default threads | libyuv | target (kit / best) |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    static const char* interName[] = {"", "nearest", "linear", "", "cubic"};
    for (const ResizeResult& r : g_resizes)
        std::printf("| %dx%d to %dx%d | %d | %s | %s | %s | %s | %s | %s |\n", r.sw, r.sh, r.dw, r.dh,
                    r.channels, interName[r.inter], Cell(r.kit).c_str(), Cell(r.cv1).c_str(),
                    Cell(r.cvAll).c_str(), Cell(r.yuv).c_str(), ResizeVerdict(r).c_str());
    std::printf("\n| all threads, 4096x3000 | kit 1 thread | kit %d threads | OpenCV default threads | target |\n",
                omp_get_num_procs());
    std::printf("|---|---|---|---|---|\n");
    for (const ThreadedResult& r : g_threaded) {
        const std::string target =
            r.cvAll < 0 ? "-" : std::string(r.kitAll <= r.cvAll ? "met" : "missed") + " (<= OpenCV)";
        std::printf("| %s | %s | %s | %s | %s |\n", r.op.c_str(), Cell(r.kit1).c_str(), Cell(r.kitAll).c_str(),
                    Cell(r.cvAll).c_str(), target.c_str());
    }
    return 0;
}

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

// A library's call where it is built in, else null: the rows below name every call once and
// the tables show "-" for the missing ones.
#if RZ_BENCH_OPENCV
#define RZ_IF_OPENCV(...) __VA_ARGS__
#else
#define RZ_IF_OPENCV(...) nullptr
#endif
#if RZ_BENCH_LIBYUV
#define RZ_IF_LIBYUV(...) __VA_ARGS__
#else
#define RZ_IF_LIBYUV(...) nullptr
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

// Median of f, or -1 where there is no such call.
double MsOrNone(const std::function<void()>& f) { return f ? MedianMs(g_reps, f) : -1; }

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
    r.cv = MsOrNone(cvFn);
    r.yuv = MsOrNone(yuvFn);
    g_results.push_back(r);
}

// The buffers of one frame size, shared by every row of a table: sources s*, planes p*,
// destinations d*, by bytes per pixel.
struct Frame {
    Frame(int width, int height)
        : w(width),
          h(height),
          px(static_cast<size_t>(w) * h),
          size{w, h},
          s1(px),
          s3(px * 3),
          s4(px * 4),
          s16(px * 2),
          s16x2(px * 2),
          s32(px * 4),
          s48(px * 6),
          p1(px),
          p2(px),
          d1(px),
          d3(px * 3),
          d3b(px * 3),
          d4(px * 4),
          d16(px * 2) {}
    int w, h;
    size_t px;
    kit::Size size;
    Buf s1, s3, s4, s16, s16x2, s32, s48, p1, p2, d1, d3, d3b, d4, d16;
    // Y (or R), U, V planes, with 4:2:2 steps.
    const uint8_t* planes[3] = {s1.p, p1.p, p2.p};
    const int steps422[3] = {w, w / 2, w / 2};
};

#if RZ_BENCH_OPENCV
cv::Mat Mat(const Frame& f, int type, uint8_t* p) { return cv::Mat(f.h, f.w, type, p); }

// cvtColor into the 3-channel destination.
void CvtColorTo3(Frame& f, int srcType, uint8_t* src, int code) {
    cv::Mat d = Mat(f, CV_8UC3, f.d3.p);
    cv::cvtColor(Mat(f, srcType, src), d, code);
}
#endif
#if RZ_BENCH_LIBYUV
// Planar 4:4:4 is libyuv's nearest to packed 4:4:4, which it has no input for; its RGB24 is
// B, G, R in memory.
void LibyuvI444ToRgb24(Frame& f) {
    libyuv::I444ToRGB24(f.s1.p, f.w, f.p1.p, f.w, f.p2.p, f.w, f.d3.p, 3 * f.w, f.w, f.h);
}

void LibyuvI422ToRgb24(Frame& f) {
    libyuv::I422ToRGB24(f.s1.p, f.w, f.p1.p, f.w / 2, f.p2.p, f.w / 2, f.d3.p, 3 * f.w, f.w, f.h);
}
#endif

// One benchmark: the kit's call and the nearest OpenCV and libyuv calls (null where there is
// none), with the bytes a pixel reads and writes for the memcpy it is held against.
struct Row {
    const char* op;
    double readPerPixel, writePerPixel;
    Target target;
    void (*kit)(Frame&);
    void (*cv)(Frame&);
    void (*yuv)(Frame&);
};

const int kOrder3[3] = {2, 1, 0}, kOrder4[4] = {2, 1, 0, 3};
const int kYuvOrder[3] = {0, 1, 2}, kUyvOrder[3] = {1, 0, 2};

const std::vector<Row> kFrameRows = {
    {"copy 8u C1", 1, 1, Target::kMemcpy,
     [](Frame& f) { kit::Copy8uC1R(f.s1.p, f.w, f.d1.p, f.w, f.size); }, nullptr,
     RZ_IF_LIBYUV([](Frame& f) { libyuv::CopyPlane(f.s1.p, f.w, f.d1.p, f.w, f.w, f.h); })},
    {"copy 8u C3", 3, 3, Target::kMemcpy,
     [](Frame& f) { kit::Copy8uC3R(f.s3.p, 3 * f.w, f.d3.p, 3 * f.w, f.size); }, nullptr,
     RZ_IF_LIBYUV(
         [](Frame& f) { libyuv::CopyPlane(f.s3.p, 3 * f.w, f.d3.p, 3 * f.w, 3 * f.w, f.h); })},
    {"copy 16u C1", 2, 2, Target::kMemcpy,
     [](Frame& f) { kit::Copy16uC1R(f.s16.w(), 2 * f.w, f.d16.w(), 2 * f.w, f.size); }, nullptr,
     RZ_IF_LIBYUV(
         [](Frame& f) { libyuv::CopyPlane_16(f.s16.w(), f.w, f.d16.w(), f.w, f.w, f.h); })},
    {"reorder 8u C3", 3, 3, Target::kMemcpy,
     [](Frame& f) { kit::SwapChannels8uC3R(f.s3.p, 3 * f.w, f.d3.p, 3 * f.w, f.size, kOrder3); },
     RZ_IF_OPENCV([](Frame& f) { CvtColorTo3(f, CV_8UC3, f.s3.p, cv::COLOR_BGR2RGB); }),
     RZ_IF_LIBYUV(
         [](Frame& f) { libyuv::RAWToRGB24(f.s3.p, 3 * f.w, f.d3.p, 3 * f.w, f.w, f.h); })},
    {"reorder 8u C3 in place", 3, 3, Target::kMemcpy,
     [](Frame& f) { kit::SwapChannels8uC3IR(f.d3.p, 3 * f.w, f.size, kOrder3); }, nullptr, nullptr},
    {"reorder 8u C4 in place", 4, 4, Target::kMemcpy,
     [](Frame& f) { kit::SwapChannels8uC4IR(f.d4.p, 4 * f.w, f.size, kOrder4); },
     RZ_IF_OPENCV([](Frame& f) {
         cv::Mat m = Mat(f, CV_8UC4, f.d4.p);
         cv::cvtColor(m, m, cv::COLOR_BGRA2RGBA);
     }),
     RZ_IF_LIBYUV(
         [](Frame& f) { libyuv::ARGBToABGR(f.d4.p, 4 * f.w, f.d4.p, 4 * f.w, f.w, f.h); })},
    {"right shift 16u", 2, 2, Target::kMemcpy,
     [](Frame& f) { kit::RShiftC16uC1R(f.s16.w(), 2 * f.w, 4, f.d16.w(), 2 * f.w, f.size); },
     nullptr, nullptr},
    {"right shift 16u in place", 2, 2, Target::kMemcpy,
     [](Frame& f) { kit::RShiftC16uC1IR(0, f.s16x2.w(), 2 * f.w, f.size); }, nullptr, nullptr},
    {"16u to 8u", 2, 1, Target::kMemcpy,
     [](Frame& f) { kit::Convert16u8uC1R(f.s16.w(), 2 * f.w, f.d1.p, f.w, f.size); },
     RZ_IF_OPENCV([](Frame& f) {
         cv::Mat d = Mat(f, CV_8UC1, f.d1.p);
         Mat(f, CV_16UC1, f.s16.p).convertTo(d, CV_8U);
     }),
     RZ_IF_LIBYUV([](Frame& f) {
         libyuv::Convert16To8Plane(f.s16.w(), f.w, f.d1.p, f.w, 32768, f.w, f.h);
     })},
    {"planes to packed", 3, 3, Target::kMemcpy,
     [](Frame& f) { kit::Copy8uP3C3R(f.planes, f.w, f.d3.p, 3 * f.w, f.size); },
     RZ_IF_OPENCV([](Frame& f) {
         std::vector<cv::Mat> in = {Mat(f, CV_8UC1, f.s1.p), Mat(f, CV_8UC1, f.p1.p),
                                    Mat(f, CV_8UC1, f.p2.p)};
         cv::Mat d = Mat(f, CV_8UC3, f.d3.p);
         cv::merge(in, d);
     }),
     RZ_IF_LIBYUV([](Frame& f) {
         libyuv::MergeRGBPlane(f.s1.p, f.w, f.p1.p, f.w, f.p2.p, f.w, f.d3.p, 3 * f.w, f.w, f.h);
     })},
    {"YUV 4:4:4 packed to RGB", 3, 3, Target::kLibyuv,
     [](Frame& f) { kit::YuvToRgb8uC3R(f.s3.p, 3 * f.w, f.d3.p, 3 * f.w, f.size); },
     RZ_IF_OPENCV([](Frame& f) { CvtColorTo3(f, CV_8UC3, f.s3.p, cv::COLOR_YUV2RGB); }),
     RZ_IF_LIBYUV(LibyuvI444ToRgb24)},
    {"YUV 4:2:2 packed (YUYV) to RGB", 2, 3, Target::kLibyuv,
     [](Frame& f) { kit::Yuv422ToRgb8uC2C3R(f.s16.p, 2 * f.w, f.d3.p, 3 * f.w, f.size); },
     RZ_IF_OPENCV([](Frame& f) { CvtColorTo3(f, CV_8UC2, f.s16.p, cv::COLOR_YUV2RGB_YUY2); }),
     // libyuv writes 4-byte ARGB here; there is no YUY2 to RGB24.
     RZ_IF_LIBYUV(
         [](Frame& f) { libyuv::YUY2ToARGB(f.s16.p, 2 * f.w, f.d4.p, 4 * f.w, f.w, f.h); })},
    {"YUV 4:2:2 planar to RGB", 2, 3, Target::kLibyuv,
     [](Frame& f) { kit::Yuv422ToRgb8uP3C3R(f.planes, f.steps422, f.d3.p, 3 * f.w, f.size); },
     nullptr, RZ_IF_LIBYUV(LibyuvI422ToRgb24)},
};

// The one-pass rows: B,G,R straight from YUV, the fused shift and saturation, unpacking.
const std::vector<Row> kOnePassRows = {
    {"shift 4 and saturate 16u to 8u", 2, 1, Target::kLibyuv,
     [](Frame& f) { kit::RShiftConvert16u8uC1R(f.s16.w(), 2 * f.w, 4, f.d1.p, f.w, f.size); },
     // Rounds rather than floors: the nearest OpenCV call.
     RZ_IF_OPENCV([](Frame& f) {
         cv::Mat d = Mat(f, CV_8UC1, f.d1.p);
         Mat(f, CV_16UC1, f.s16.p).convertTo(d, CV_8U, 1.0 / 16);
     }),
     // (v * 4096) >> 16, clamped: the same bytes.
     RZ_IF_LIBYUV(
         [](Frame& f) { libyuv::Convert16To8Plane(f.s16.w(), f.w, f.d1.p, f.w, 4096, f.w, f.h); })},
    {"YUV 4:4:4 packed to BGR", 3, 3, Target::kLibyuv,
     [](Frame& f) { kit::YuvToBgr8uC3R(f.s3.p, 3 * f.w, f.d3.p, 3 * f.w, f.size, kYuvOrder); },
     RZ_IF_OPENCV([](Frame& f) { CvtColorTo3(f, CV_8UC3, f.s3.p, cv::COLOR_YUV2BGR); }),
     RZ_IF_LIBYUV(LibyuvI444ToRgb24)},
    {"U Y V 4:4:4 packed to BGR", 3, 3, Target::kLibyuv,
     [](Frame& f) { kit::YuvToBgr8uC3R(f.s3.p, 3 * f.w, f.d3.p, 3 * f.w, f.size, kUyvOrder); },
     RZ_IF_OPENCV([](Frame& f) { CvtColorTo3(f, CV_8UC3, f.s3.p, cv::COLOR_YUV2BGR); }),
     RZ_IF_LIBYUV(LibyuvI444ToRgb24)},
    {"YUV 4:2:2 packed (YUYV) to BGR", 2, 3, Target::kLibyuv,
     [](Frame& f) { kit::Yuv422ToBgr8uC2C3R(f.s16.p, 2 * f.w, f.d3.p, 3 * f.w, f.size); },
     RZ_IF_OPENCV([](Frame& f) { CvtColorTo3(f, CV_8UC2, f.s16.p, cv::COLOR_YUV2BGR_YUY2); }),
     // libyuv writes 4-byte ARGB here; there is no packed 4:2:2 to RGB24.
     RZ_IF_LIBYUV(
         [](Frame& f) { libyuv::YUY2ToARGB(f.s16.p, 2 * f.w, f.d4.p, 4 * f.w, f.w, f.h); })},
    {"YUV 4:2:2 packed (UYVY) to BGR", 2, 3, Target::kLibyuv,
     [](Frame& f) { kit::Uyvy422ToBgr8uC2C3R(f.s16.p, 2 * f.w, f.d3.p, 3 * f.w, f.size); },
     RZ_IF_OPENCV([](Frame& f) { CvtColorTo3(f, CV_8UC2, f.s16.p, cv::COLOR_YUV2BGR_UYVY); }),
     RZ_IF_LIBYUV(
         [](Frame& f) { libyuv::UYVYToARGB(f.s16.p, 2 * f.w, f.d4.p, 4 * f.w, f.w, f.h); })},
    {"YUV 4:2:2 planar to BGR", 2, 3, Target::kLibyuv,
     [](Frame& f) { kit::Yuv422ToBgr8uP3C3R(f.planes, f.steps422, f.d3.p, 3 * f.w, f.size); },
     nullptr, RZ_IF_LIBYUV(LibyuvI422ToRgb24)},
    {"16-bit U Y V 4:4:4 to BGR", 6, 3, Target::kMemcpy,
     [](Frame& f) {
         // Row by row, as the engine calls it, so the Y, U, V row stays in the cache.
         const int w = f.w;
         for (int y = 0; y < f.h; ++y)
             kit::RShiftYuvToBgr16u8uC3R(f.s48.w() + static_cast<size_t>(3 * w) * y, 6 * w, 2,
                                         kUyvOrder, f.d3b.p + static_cast<size_t>(3 * w) * y, 3 * w,
                                         f.d3.p + static_cast<size_t>(3 * w) * y, 3 * w, {w, 1});
     },
     nullptr, nullptr},
    {"packed 12-bit to 8u", 1.5, 1, Target::kMemcpy,
     [](Frame& f) { kit::Packed12To8uC1R(f.s3.p, 0, 4, f.d1.p, f.w, f.size, false); }, nullptr,
     nullptr},
    {"10:10:10 to 8u C3", 4, 3, Target::kMemcpy,
     [](Frame& f) { kit::Unpack101010To8uC3R(f.s32.p, 4 * f.w, 2, f.d3.p, 3 * f.w, f.size); },
     nullptr,
     // 10-bit channels to 4-byte ARGB: the nearest libyuv call.
     RZ_IF_LIBYUV(
         [](Frame& f) { libyuv::AR30ToARGB(f.s32.p, 4 * f.w, f.d4.p, 4 * f.w, f.w, f.h); })},
};

const std::pair<int, int> kFrames[] = {{1920, 1080}, {4096, 3000}};

// Every row of a table on one frame size, in the table's order.
void BenchRows(const std::vector<Row>& rows, int w, int h) {
    Frame f(w, h);
    auto on = [&f](void (*call)(Frame&)) {
        return call ? std::function<void()>([&f, call] { call(f); }) : std::function<void()>();
    };
    for (const Row& r : rows)
        Add(r.op, w, h, static_cast<size_t>(f.px * r.readPerPixel),
            static_cast<size_t>(f.px * r.writePerPixel), r.target, on(r.kit), on(r.cv), on(r.yuv));
}

const int kInters[] = {kit::kInterNearest, kit::kInterLinear, kit::kInterCubic};
const char* const kInterName[] = {"", "nearest", "linear", "", "cubic"};

auto KitResize(int ch) {
    return ch == 1   ? kit::ResizeSqrPixel8uC1R
           : ch == 3 ? kit::ResizeSqrPixel8uC3R
                     : kit::ResizeSqrPixel8uC4R;
}

// One resize: source and destination frames, channels and interpolation.
struct ResizeCase {
    uint8_t* src;
    int sw, sh;
    uint8_t* dst;
    int dw, dh, ch, inter;
};

// OpenCV's resize of the same frames; empty without OpenCV.
std::function<void()> CvResize([[maybe_unused]] const ResizeCase& c) {
#if RZ_BENCH_OPENCV
    const int type = c.ch == 1 ? CV_8UC1 : c.ch == 3 ? CV_8UC3 : CV_8UC4;
    const int cvInter = c.inter == kit::kInterNearest  ? cv::INTER_NEAREST
                        : c.inter == kit::kInterLinear ? cv::INTER_LINEAR
                                                       : cv::INTER_CUBIC;
    return [c, type, cvInter] {
        cv::Mat d(c.dh, c.dw, type, c.dst);
        cv::resize(cv::Mat(c.sh, c.sw, type, c.src), d, cv::Size(c.dw, c.dh), 0, 0, cvInter);
    };
#else
    return {};
#endif
}

// libyuv's scale (no cubic; its 3-channel scale goes through 4-byte rows); empty without libyuv.
std::function<void()> YuvResize([[maybe_unused]] const ResizeCase& c) {
#if RZ_BENCH_LIBYUV
    if (c.inter == kit::kInterCubic) return {};
    const auto filter =
        c.inter == kit::kInterNearest ? libyuv::kFilterNone : libyuv::kFilterBilinear;
    return [c, filter] {
        if (c.ch == 1)
            libyuv::ScalePlane(c.src, c.sw, c.sw, c.sh, c.dst, c.dw, c.dw, c.dh, filter);
        else if (c.ch == 3)
            libyuv::RGBScale(c.src, 3 * c.sw, c.sw, c.sh, c.dst, 3 * c.dw, c.dw, c.dh, filter);
        else
            libyuv::ARGBScale(c.src, 4 * c.sw, c.sw, c.sh, c.dst, 4 * c.dw, c.dw, c.dh, filter);
    };
#else
    return {};
#endif
}

void SetCvThreads([[maybe_unused]] int n) {
#if RZ_BENCH_OPENCV
    cv::setNumThreads(n);
#endif
}

// Median of f with OpenCV on its default threads (one thread otherwise), or -1 where there
// is no such call.
double CvAllThreadsMs(const std::function<void()>& f) {
    if (!f) return -1;
    SetCvThreads(-1);
    const double ms = MedianMs(g_reps, f);
    SetCvThreads(1);
    return ms;
}

// Resizes: kit, OpenCV on one thread and on its default threads, libyuv.
struct ResizeResult {
    int sw, sh, dw, dh, channels, inter;
    double kit, cv1, cvAll, yuv;
};

std::vector<ResizeResult> g_resizes;

void BenchResize(int sw, int sh, int dw, int dh) {
    for (int ch : {1, 3, 4}) {
        Buf src(static_cast<size_t>(sw) * sh * ch), dst(static_cast<size_t>(dw) * dh * ch);
        for (int inter : kInters) {
            int bytes = 0;
            kit::ResizeGetBufSize({0, 0, sw, sh}, {0, 0, dw, dh}, ch, inter, &bytes);
            Buf work(static_cast<size_t>(bytes));
            const auto fn = KitResize(ch);
            ResizeResult r{sw, sh, dw, dh, ch, inter, 0, -1, -1, -1};
            r.kit = MedianMs(g_reps, [&] {
                fn(src.p, {sw, sh}, sw * ch, {0, 0, sw, sh}, dst.p, dw * ch, {0, 0, dw, dh},
                   double(dw) / sw, double(dh) / sh, 0, 0, inter, work.p);
            });
            const ResizeCase c{src.p, sw, sh, dst.p, dw, dh, ch, inter};
            const auto cvFn = CvResize(c);
            r.cv1 = MsOrNone(cvFn);
            r.cvAll = CvAllThreadsMs(cvFn);
            r.yuv = MsOrNone(YuvResize(c));
            g_resizes.push_back(r);
        }
    }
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

void AddThreaded(const std::string& op, const std::function<void()>& kitFn,
                 const std::function<void()>& cvFn) {
    ThreadedResult r{op, 0, 0, -1};
    omp_set_num_threads(1);
    r.kit1 = MedianMs(g_reps, kitFn);
    omp_set_num_threads(omp_get_num_procs());
    r.kitAll = MedianMs(g_reps, kitFn);
    r.cvAll = CvAllThreadsMs(cvFn);
    g_threaded.push_back(r);
}

void BenchAllThreads() {
    const int w = 4096, h = 3000;
    const size_t px = static_cast<size_t>(w) * h;
    {
        Buf src(px * 2), dst(px * 3);
        AddThreaded(
            "YUV 4:2:2 packed (YUYV) to BGR",
            [&] {
                InBands(h, 16, [&](int, int y, int rows) {
                    kit::Yuv422ToBgr8uC2C3R(src.p + size_t{2} * w * y, 2 * w,
                                            dst.p + size_t{3} * w * y, 3 * w, {w, rows});
                });
            },
            RZ_IF_OPENCV([&] {
                cv::Mat d(h, w, CV_8UC3, dst.p);
                cv::cvtColor(cv::Mat(h, w, CV_8UC2, src.p), d, cv::COLOR_YUV2BGR_YUY2);
            }));
    }
    const int dw = 1920, dh = 1080, bandRows = 32;
    for (int ch : {1, 3, 4}) {
        Buf src(px * ch), dst(static_cast<size_t>(dw) * dh * ch);
        for (int inter : kInters) {
            int bytes = 0;
            kit::ResizeGetBufSize({0, 0, w, h}, {0, 0, dw, bandRows}, ch, inter, &bytes);
            const size_t slot = (static_cast<size_t>(bytes) + 63) & ~size_t{63};
            const int bands = (dh + bandRows - 1) / bandRows;
            Buf work(slot * bands);
            const auto fn = KitResize(ch);
            char op[96];
            std::snprintf(op, sizeof op, "resize C%d %s to %dx%d", ch, kInterName[inter], dw, dh);
            AddThreaded(
                op,
                [&] {
                    InBands(dh, bandRows, [&](int b, int y, int rows) {
                        fn(src.p, {w, h}, w * ch, {0, 0, w, h}, dst.p, dw * ch, {0, y, dw, rows},
                           double(dw) / w, double(dh) / h, 0, 0, inter, work.p + slot * b);
                    });
                },
                CvResize({src.p, w, h, dst.p, dw, dh, ch, inter}));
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
    SetCvThreads(1);
    kit::Init();
    static const char* pathNames[] = {"scalar", "SSE2", "SSSE3", "AVX2"};
    std::printf("kit code path: %s; medians of %d runs, ms\n\n",
                pathNames[static_cast<int>(kit::SelectedCodePath())], g_reps);
    // A second argument "resize" runs only the resize table.
    const bool resizesOnly = argc > 2 && std::strcmp(argv[2], "resize") == 0;
    if (!resizesOnly) {
        for (const std::vector<Row>* rows : {&kFrameRows, &kOnePassRows})
            for (const auto& f : kFrames) BenchRows(*rows, f.first, f.second);
    }
    for (const auto& f : kFrames) {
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
        auto verdict = [](bool met, const char* what) {
            return std::string(met ? "met" : "missed") + " (" + what + ")";
        };
        if (r.target == Target::kMemcpy)
            target = verdict(r.kit <= 1.3 * r.memcpyMs, "<= 1.3 x memcpy");
        if (r.target == Target::kLibyuv && r.yuv >= 0)
            target = verdict(r.kit <= r.yuv, "<= libyuv");
        if (r.target == Target::kOpenCv && r.cv >= 0) target = verdict(r.kit <= r.cv, "<= OpenCV");
        std::printf("| %s | %dx%d | %s | %s | %.2f | %s | %s | %s |\n", r.op.c_str(), r.w, r.h,
                    Cell(r.kit).c_str(), Cell(r.memcpyMs).c_str(), r.kit / r.memcpyMs,
                    Cell(r.cv).c_str(), Cell(r.yuv).c_str(), target.c_str());
    }
    std::printf(
        "\n| resize | channels | interpolation | kit | OpenCV 1 thread | OpenCV default threads | "
        "libyuv | target (kit / best) |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const ResizeResult& r : g_resizes)
        std::printf("| %dx%d to %dx%d | %d | %s | %s | %s | %s | %s | %s |\n", r.sw, r.sh, r.dw,
                    r.dh, r.channels, kInterName[r.inter], Cell(r.kit).c_str(), Cell(r.cv1).c_str(),
                    Cell(r.cvAll).c_str(), Cell(r.yuv).c_str(), ResizeVerdict(r).c_str());
    std::printf(
        "\n| all threads, 4096x3000 | kit 1 thread | kit %d threads | OpenCV default threads | "
        "target |\n",
        omp_get_num_procs());
    std::printf("|---|---|---|---|---|\n");
    for (const ThreadedResult& r : g_threaded) {
        const std::string target =
            r.cvAll < 0 ? "-"
                        : std::string(r.kitAll <= r.cvAll ? "met" : "missed") + " (<= OpenCV)";
        std::printf("| %s | %s | %s | %s | %s |\n", r.op.c_str(), Cell(r.kit1).c_str(),
                    Cell(r.kitAll).c_str(), Cell(r.cvAll).c_str(), target.c_str());
    }
    return 0;
}

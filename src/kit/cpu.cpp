// Processor classes and the choice of code path.
#include <atomic>
#include <cstddef>
#include <initializer_list>

#include "kit/kit.h"
#include "kit/kit_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define RZ_KIT_X86 1
#endif

namespace kit {
namespace {

struct Features {
    bool sse2 = false, sse3 = false, ssse3 = false, sse41 = false, sse42 = false;
    bool avx = false, avx2 = false, aes = false;
};

Features Detect() {
    Features f;
#if defined(RZ_KIT_X86)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    f.sse2 = (d >> 26) & 1;
    f.sse3 = c & 1;
    f.ssse3 = (c >> 9) & 1;
    f.sse41 = (c >> 19) & 1;
    f.sse42 = (c >> 20) & 1;
    f.aes = (c >> 25) & 1;
    // AVX registers are only usable once the system saves them (XSAVE enabled, XMM and YMM state).
    const bool osxsave = (c >> 27) & 1;
    bool ymmSaved = false;
    if (osxsave) {
        unsigned lo, hi;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        ymmSaved = (lo & 6) == 6;
    }
    f.avx = ((c >> 28) & 1) && ymmSaved;
    if (f.avx && __get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        f.avx2 = (b >> 5) & 1;
    }
#endif
    return f;
}

const Features& Cpu() {
    static const Features f = Detect();
    return f;
}

bool CanRun(CodePath path) {
    const Features& f = Cpu();
    switch (path) {
        case CodePath::kScalar:
            return true;
        case CodePath::kSse2:
            return f.sse2;
        case CodePath::kSsse3:
            return f.ssse3;
        case CodePath::kAvx2:
            return f.avx2;
    }
    return false;
}

template <class F>
constexpr void Set(F& slot, F row) {
    slot = row;
}
template <class F>
constexpr void Set(F&, std::nullptr_t) {}

// The row a path runs: the one of the widest instruction set it allows that has one (nullptr
// where a set adds nothing: the path below it serves).
template <class F, class Sse2, class Ssse3, class Avx2>
constexpr void Pick(F& slot, CodePath path, F c, Sse2 sse2, Ssse3 ssse3, Avx2 avx2) {
    slot = c;
#if defined(RZ_KIT_X86)
    if (path >= CodePath::kSse2) Set(slot, sse2);
    if (path >= CodePath::kSsse3) Set(slot, ssse3);
    if (path >= CodePath::kAvx2) Set(slot, avx2);
#else
    (void)path, (void)sse2, (void)ssse3, (void)avx2;
#endif
}

// Every row of every path. Packed12To8u and ResizeNearest stay at SSE2 and SSSE3 on the wider
// paths: they are memory-bound already.
constexpr RowFunctions MakeTable(CodePath path) {
    using namespace row;
    RowFunctions t{};
    Pick(t.swapChannels3, path, SwapChannels3_C, nullptr, SwapChannels3_SSSE3, SwapChannels3_AVX2);
    Pick(t.swapChannels4, path, SwapChannels4_C, SwapChannels4_SSE2, SwapChannels4_SSSE3,
         SwapChannels4_AVX2);
    Pick(t.rshift16, path, RShift16_C, RShift16_SSE2, nullptr, RShift16_AVX2);
    Pick(t.convert16u8u, path, Convert16u8u_C, Convert16u8u_SSE2, nullptr, Convert16u8u_AVX2);
    Pick(t.planesToPacked3, path, PlanesToPacked3_C, nullptr, PlanesToPacked3_SSSE3,
         PlanesToPacked3_AVX2);
    Pick(t.yuv444ToRgb, path, Yuv444ToRgb_C, nullptr, Yuv444ToRgb_SSSE3, Yuv444ToRgb_AVX2);
    Pick(t.yuyv422ToRgb, path, Yuyv422ToRgb_C, nullptr, Yuyv422ToRgb_SSSE3, Yuyv422ToRgb_AVX2);
    Pick(t.yuv422PToRgb, path, Yuv422PToRgb_C, nullptr, Yuv422PToRgb_SSSE3, Yuv422PToRgb_AVX2);
    Pick(t.resizeHoriz, path, ResizeHoriz_C, nullptr, ResizeHoriz_SSSE3, ResizeHoriz_AVX2);
    Pick(t.resizeVert, path, ResizeVert_C, ResizeVert_SSE2, nullptr, ResizeVert_AVX2);
    Pick(t.resizeNearest, path, ResizeNearest_C, nullptr, ResizeNearest_SSSE3, nullptr);
    Pick(t.resizeVertBytes, path, ResizeVertBytes_C, ResizeVertBytes_SSE2, nullptr,
         ResizeVertBytes_AVX2);
    Pick(t.resizeHorizWords, path, ResizeHorizWords_C, nullptr, ResizeHorizWords_SSSE3,
         ResizeHorizWords_AVX2);
    Pick(t.resizeHalve, path, ResizeHalve_C, ResizeHalve_SSE2, ResizeHalve_SSSE3, ResizeHalve_AVX2);
    Pick(t.resizeNearestHalve, path, ResizeNearestHalve_C, nullptr, nullptr,
         ResizeNearestHalve_AVX2);
    Pick(t.yuv444ToBgr, path, Yuv444ToBgr_C, nullptr, Yuv444ToBgr_SSSE3, Yuv444ToBgr_AVX2);
    Pick(t.yuyv422ToBgr, path, Yuyv422ToBgr_C, nullptr, Yuyv422ToBgr_SSSE3, Yuyv422ToBgr_AVX2);
    Pick(t.uyvy422ToBgr, path, Uyvy422ToBgr_C, nullptr, Uyvy422ToBgr_SSSE3, Uyvy422ToBgr_AVX2);
    Pick(t.yuyv16ToBgr, path, Yuyv16ToBgr_C, nullptr, Yuyv16ToBgr_SSSE3, Yuyv16ToBgr_AVX2);
    Pick(t.uyvy16ToBgr, path, Uyvy16ToBgr_C, nullptr, Uyvy16ToBgr_SSSE3, Uyvy16ToBgr_AVX2);
    Pick(t.yuv422PToBgr, path, Yuv422PToBgr_C, nullptr, Yuv422PToBgr_SSSE3, Yuv422PToBgr_AVX2);
    Pick(t.rshiftConvert16u8u, path, RShiftConvert16u8u_C, RShiftConvert16u8u_SSE2, nullptr,
         RShiftConvert16u8u_AVX2);
    Pick(t.packed12To8u, path, Packed12To8u_C, Packed12To8u_SSE2, nullptr, nullptr);
    Pick(t.unpack101010, path, Unpack101010_C, Unpack101010_SSE2, Unpack101010_SSSE3, nullptr);
    return t;
}

// Constant-initialised, so operations work even from other files' static initialisers.
constexpr RowFunctions kTables[] = {MakeTable(CodePath::kScalar), MakeTable(CodePath::kSse2),
                                    MakeTable(CodePath::kSsse3), MakeTable(CodePath::kAvx2)};

std::atomic<int> g_path{-1};

CodePath Best() {
    for (CodePath p : {CodePath::kAvx2, CodePath::kSsse3, CodePath::kSse2})
        if (CanRun(p)) return p;
    return CodePath::kScalar;
}

// What a processor class needs to run, and the best path it allows.
struct ClassRule {
    bool (*runs)(const Features&);
    CodePath allows;
};

bool Any(const Features&) { return true; }
bool HasSse2(const Features& f) { return f.sse2; }
bool HasSse3(const Features& f) { return f.sse3; }
bool HasSsse3(const Features& f) { return f.ssse3; }
bool HasSse41(const Features& f) { return f.sse41; }
bool HasSse42(const Features& f) { return f.sse42; }
bool HasAvx(const Features& f) { return f.avx; }
bool HasAes(const Features& f) { return f.aes && f.sse42; }

// Classes before SSE2 run the plain C path; SSE3 and SSE4.1/4.2 add nothing the kit uses, so
// they run the SSE2 and SSSE3 paths. The AVX class is the newest one known and also covers AVX2.
bool RuleFor(int cpuType, ClassRule* rule) {
    switch (cpuType) {
        case 0x00:
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x26:
        case 0x40:
            *rule = {Any, CodePath::kScalar};
            return true;
        case 0x06:
        case 0x07:
        case 0x09:
        case 0x20:
        case 0x41:
        case 0x60:
            *rule = {HasSse2, CodePath::kSse2};
            return true;
        case 0x08:
        case 0x0A:
        case 0x0B:
        case 0x42:
            *rule = {HasSse3, CodePath::kSse2};
            return true;
        case 0x21:
        case 0x22:
        case 0x24:
        case 0x43:
            *rule = {HasSsse3, CodePath::kSsse3};
            return true;
        case 0x23:
        case 0x44:
            *rule = {HasSse41, CodePath::kSsse3};
            return true;
        case 0x25:
        case 0x45:
            *rule = {HasSse42, CodePath::kSsse3};
            return true;
        case 0x47:
            *rule = {HasAes, CodePath::kSsse3};
            return true;
        case 0x46:
            *rule = {HasAvx, CodePath::kAvx2};
            return true;
        default:
            return false;  // unknown codes and the Itanium classes
    }
}

}  // namespace

const RowFunctions& Rows() {
    int p = g_path.load(std::memory_order_acquire);
    if (p < 0) {
        Init();
        p = g_path.load(std::memory_order_acquire);
    }
    return kTables[p];
}

int SelectCodePath(CodePath path) {
    if (!CanRun(path)) return kStatusCpuNotSupported;
    g_path.store(static_cast<int>(path), std::memory_order_release);
    return kStatusOk;
}

CodePath SelectedCodePath() {
    int p = g_path.load(std::memory_order_acquire);
    if (p < 0) {
        Init();
        p = g_path.load(std::memory_order_acquire);
    }
    return static_cast<CodePath>(p);
}

// The instruction-set classes 0x41 to 0x46 describe what the processor offers, so the query
// answers with the highest of them the processor has (0x46 for AVX and newer).
int GetCpuType() {
    const Features& f = Cpu();
    if (f.avx) return 0x46;
    if (f.sse42) return 0x45;
    if (f.sse41) return 0x44;
    if (f.ssse3) return 0x43;
    if (f.sse3) return 0x42;
    if (f.sse2) return 0x41;
    return 0;
}

int InitCpu(int cpuType) {
    ClassRule rule;
    if (!RuleFor(cpuType, &rule) || !rule.runs(Cpu())) return kStatusCpuNotSupported;
    CodePath path = rule.allows;
    while (!CanRun(path)) path = static_cast<CodePath>(static_cast<int>(path) - 1);
    return SelectCodePath(path);
}

int Init() { return SelectCodePath(Best()); }

}  // namespace kit

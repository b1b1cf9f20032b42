// Processor classes and the choice of code path.
#include <atomic>
#include <initializer_list>

#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/convert_rows.h"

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
        case CodePath::kScalar: return true;
        case CodePath::kSse2: return f.sse2;
        case CodePath::kSsse3: return f.ssse3;
        case CodePath::kAvx2: return f.avx2;
    }
    return false;
}

constexpr RowFunctions MakeTable(CodePath path) {
    RowFunctions t{row::SwapChannels3_C, row::SwapChannels4_C, row::RShift16_C,
                   row::Convert16u8u_C, row::PlanesToPacked3_C, row::Yuv444ToRgb_C,
                   row::Yuyv422ToRgb_C, row::Yuv422PToRgb_C, row::ResizeHoriz_C,
                   row::ResizeVert_C, row::ResizeNearest_C, row::ResizeVertBytes_C,
                   row::ResizeHorizWords_C, row::ResizeHalve_C, row::ResizeNearestHalve_C};
#if defined(RZ_KIT_X86)
    if (path >= CodePath::kSse2) {
        t.swapChannels4 = row::SwapChannels4_SSE2;
        t.rshift16 = row::RShift16_SSE2;
        t.convert16u8u = row::Convert16u8u_SSE2;
        t.resizeVert = row::ResizeVert_SSE2;
        t.resizeVertBytes = row::ResizeVertBytes_SSE2;
        t.resizeHalve = row::ResizeHalve_SSE2;
    }
    if (path >= CodePath::kSsse3) {
        t.swapChannels3 = row::SwapChannels3_SSSE3;
        t.swapChannels4 = row::SwapChannels4_SSSE3;
        t.planesToPacked3 = row::PlanesToPacked3_SSSE3;
        t.yuv444ToRgb = row::Yuv444ToRgb_SSSE3;
        t.yuyv422ToRgb = row::Yuyv422ToRgb_SSSE3;
        t.yuv422PToRgb = row::Yuv422PToRgb_SSSE3;
        t.resizeHoriz = row::ResizeHoriz_SSSE3;
        t.resizeNearest = row::ResizeNearest_SSSE3;  // likewise
        t.resizeHorizWords = row::ResizeHorizWords_SSSE3;
        t.resizeHalve = row::ResizeHalve_SSSE3;
    }
    if (path >= CodePath::kAvx2) {
        t.swapChannels3 = row::SwapChannels3_AVX2;
        t.swapChannels4 = row::SwapChannels4_AVX2;
        t.rshift16 = row::RShift16_AVX2;
        t.convert16u8u = row::Convert16u8u_AVX2;
        t.planesToPacked3 = row::PlanesToPacked3_AVX2;
        t.yuv444ToRgb = row::Yuv444ToRgb_AVX2;
        t.yuyv422ToRgb = row::Yuyv422ToRgb_AVX2;
        t.yuv422PToRgb = row::Yuv422PToRgb_AVX2;
        t.resizeVert = row::ResizeVert_AVX2;
        t.resizeVertBytes = row::ResizeVertBytes_AVX2;
        t.resizeHorizWords = row::ResizeHorizWords_AVX2;
        t.resizeHalve = row::ResizeHalve_AVX2;
        t.resizeHoriz = row::ResizeHoriz_AVX2;
        t.resizeNearestHalve = row::ResizeNearestHalve_AVX2;
    }
#endif
    AddConvertRows(t, path);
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
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x26: case 0x40:
            *rule = {Any, CodePath::kScalar}; return true;
        case 0x06: case 0x07: case 0x09: case 0x20: case 0x41: case 0x60:
            *rule = {HasSse2, CodePath::kSse2}; return true;
        case 0x08: case 0x0A: case 0x0B: case 0x42:
            *rule = {HasSse3, CodePath::kSse2}; return true;
        case 0x21: case 0x22: case 0x24: case 0x43:
            *rule = {HasSsse3, CodePath::kSsse3}; return true;
        case 0x23: case 0x44:
            *rule = {HasSse41, CodePath::kSsse3}; return true;
        case 0x25: case 0x45:
            *rule = {HasSse42, CodePath::kSsse3}; return true;
        case 0x47:
            *rule = {HasAes, CodePath::kSsse3}; return true;
        case 0x46:
            *rule = {HasAvx, CodePath::kAvx2}; return true;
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

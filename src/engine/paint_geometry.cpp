// Source and destination rectangles of a drawing, clipped to the picture and the surface.
#include "engine/paint_geometry.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::min(std::max(v, kMin32), kMax32)); }

// Truncates toward zero; values beyond the 32-bit range end at its edges.
int32_t Trunc32(double v) {
    if (v >= static_cast<double>(kMax32)) return static_cast<int32_t>(kMax32);
    if (v <= static_cast<double>(kMin32)) return static_cast<int32_t>(kMin32);
    return static_cast<int32_t>(v);
}

// The far edge of the picture on the surface: start + size x scale, cut at the limit.
int32_t FarEdge(int32_t size, double scale, int32_t start, int32_t limit) {
    const double edge = size * scale + start;
    return edge >= limit ? limit : Trunc32(edge);
}

}  // namespace

TPaintGeometry ComputePaintGeometry(const TPaintInput& in) {
    const double scaleX = in.sw > 0 ? static_cast<double>(in.displayW) / in.sw : in.displayW;
    const double scaleY = in.sh > 0 ? static_cast<double>(in.displayH) / in.sh : in.displayH;
    TPaintGeometry g;
    g.srcX = std::max(in.sx, 0);
    g.srcY = std::max(in.sy, 0);
    g.srcW =
        Clamp32(std::max<int64_t>(std::min<int64_t>(in.w, int64_t{in.sx} + in.sw) - g.srcX, 0));
    g.srcH =
        Clamp32(std::max<int64_t>(std::min<int64_t>(in.h, int64_t{in.sy} + in.sh) - g.srcY, 0));
    g.dstX = std::max(in.displayX, 0);
    g.dstY = std::max(in.displayY, 0);
    g.dstRight = FarEdge(g.srcW, scaleX, in.displayX, in.windowW);
    g.dstBottom = FarEdge(g.srcH, scaleY, in.displayY, in.windowH);
    g.dstW = Clamp32(int64_t{g.dstRight} - g.dstX);
    g.dstH = Clamp32(int64_t{g.dstBottom} - g.dstY);
    g.dibSrcY = Clamp32(std::max<int64_t>(int64_t{in.h} - g.srcH - g.srcY, 0));
    return g;
}

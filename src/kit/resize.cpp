// Square-pixel resize of 8-bit images with 1, 3 or 4 channels.
//
// Mapping: destination coordinate = source coordinate * factor + shift, both absolute in their
// images. A destination pixel of the region is written when its centre maps into the source
// region (clipped to the image); every tap outside that region takes its nearest edge pixel.
// Nearest takes the source pixel whose area holds the mapped centre; linear is bilinear; cubic
// is Keys' cubic convolution with a = -0.5 (Catmull-Rom), clamped to 0..255.
//
// Linear and cubic are separable, in two integer passes through Q6 int16 values, so every code
// path gives the same bytes. Enlarging vertically, each source row a destination row needs is
// filtered horizontally once into a small ring, then the vertical taps combine those rows.
// Shrinking vertically, the vertical taps run first over the source columns in use, so the
// horizontal pass runs only once per destination row. Halving with every tap weighing one
// half is the rounded mean of each 2 x 2 block, exactly what the two passes give, in one pass.
// Nearest rows gather each 16 output bytes with byte shuffles from tables built per call.
//
// All tables are built once per call; destination rows are then independent of each other, so
// any split of the rows into bands gives the same bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "kit/kit.h"
#include "kit/kit_internal.h"

namespace kit {
namespace {

constexpr int kMaxTaps = 4;
// Zero words behind the vertically filtered row: SIMD horizontal rows read up to 64 past the
// region's last element, always with weight 0.
constexpr int kWordRowPad = 64;

int TapsOf(int interpolation) {
    switch (interpolation) {
        case kInterNearest:
            return 1;
        case kInterLinear:
            return 2;
        case kInterCubic:
            return 4;
        default:
            return 0;
    }
}

int64_t Align64(int64_t n) { return (n + 63) & ~int64_t{63}; }

// Work-buffer layout: tables for the destination region, then the rows' scratch (the ring, or
// the vertically filtered source row, which spans at most the source region's right edge).
struct Layout {
    int64_t xIndex, xWeight, yIndex, yWeight, groups, masks, pairMasks, ringRow, scratch, total;
};

Layout LayoutFor(Rect srcRoi, Rect dstRoi, int channels, int taps) {
    Layout l;
    const int64_t dstW = dstRoi.width, dstH = dstRoi.height;
    l.xIndex = Align64(4 * dstW);
    l.xWeight = taps > 1 ? Align64(2 * dstW * taps) : 0;
    l.yIndex = Align64(4 * dstH * taps);
    l.yWeight = taps > 1 ? Align64(2 * dstH * taps) : 0;
    const int64_t groupCount = taps == 1 ? dstW * channels / 16 : 0;
    l.groups = Align64(groupCount * static_cast<int64_t>(sizeof(row::ResizeNearestGroup)));
    l.masks = 64 * groupCount;
    l.pairMasks = taps == 2 && channels == 1 ? Align64(4 * dstW) : 0;
    // Room behind each filtered row for the one extra word a 3-channel SIMD store writes.
    l.ringRow = taps > 1 ? Align64(2 * dstW * channels + 16) : 0;
    const int64_t srcRight = std::max(srcRoi.x, 0) + int64_t{srcRoi.width};
    const int64_t wordRow = taps > 1 ? Align64(2 * (srcRight * channels + kWordRowPad)) : 0;
    l.scratch = std::max(l.ringRow * taps, wordRow);
    l.total = 64 + l.xIndex + l.xWeight + l.yIndex + l.yWeight + l.groups + l.masks + l.pairMasks +
              l.scratch;
    return l;
}

double Keys(double d) {
    constexpr double a = -0.5;
    d = std::fabs(d);
    if (d <= 1.0) return ((a + 2.0) * d - (a + 3.0)) * d * d + 1.0;
    if (d < 2.0) return ((a * d - 5.0 * a) * d + 8.0 * a) * d - 4.0 * a;
    return 0.0;
}

// Q14 weights that sum to exactly one, so flat areas stay flat.
void QuantizeWeights(const double* w, int taps, int16_t* out) {
    int sum = 0, largest = 0;
    for (int t = 0; t < taps; ++t) {
        // Rounded half away from zero, as lround, without its library call.
        const double v = w[t] * (1 << row::kWeightBits);
        out[t] =
            static_cast<int16_t>(v < 0 ? -static_cast<int>(0.5 - v) : static_cast<int>(v + 0.5));
        sum += out[t];
        if (w[t] > w[largest]) largest = t;
    }
    out[largest] = static_cast<int16_t>(out[largest] + ((1 << row::kWeightBits) - sum));
}

// One axis of the mapping: the written destination range.
struct Axis {
    int first = 0, count = 0;
};

Axis MapAxis(int dstStart, int dstLen, int srcLo, int srcHi, double factor, double shift) {
    Axis a;
    int last = -1;
    for (int i = 0; i < dstLen; ++i) {
        const double v = (dstStart + i + 0.5 - shift) / factor;
        if (v >= srcLo && v < srcHi) {
            if (last < 0) a.first = i;
            last = i;
        }
    }
    if (last >= 0) a.count = last - a.first + 1;
    return a;
}

// Per written pixel of an axis: the source pixel (nearest), or the taps and their weights.
// Rows keep one clamped index per tap. Columns get one window of `taps` pixels inside the
// source region, with the weights of clamped taps added onto the edge pixel they repeat; the
// sums are the same, and each window is one contiguous read. Indices are multiples of `scale`.
void FillTaps(const Axis& a, int dstStart, int srcLo, int srcHi, double factor, double shift,
              int taps, int scale, bool window, int32_t* index, int16_t* weight) {
    auto clampTo = [](int s, int lo, int hi) { return s < lo ? lo : (s > hi ? hi : s); };
    for (int i = 0; i < a.count; ++i) {
        const double v = (dstStart + a.first + i + 0.5 - shift) / factor;
        if (taps == 1) {
            index[i] = clampTo(static_cast<int>(std::floor(v)), srcLo, srcHi - 1) * scale;
            continue;
        }
        const double c = v - 0.5;
        const double fl = std::floor(c);
        const double f = c - fl;
        const int base = static_cast<int>(fl) - (taps == 4 ? 1 : 0);
        double w[kMaxTaps];
        if (taps == 2) {
            w[0] = 1.0 - f;
            w[1] = f;
        } else {
            w[0] = Keys(1.0 + f);
            w[1] = Keys(f);
            w[2] = Keys(1.0 - f);
            w[3] = Keys(2.0 - f);
        }
        int16_t q[kMaxTaps] = {};
        QuantizeWeights(w, taps, q);
        int16_t* out = weight + static_cast<ptrdiff_t>(i) * taps;
        if (!window) {
            for (int t = 0; t < taps; ++t) {
                index[static_cast<ptrdiff_t>(i) * taps + t] =
                    clampTo(base + t, srcLo, srcHi - 1) * scale;
                out[t] = q[t];
            }
            continue;
        }
        // A region narrower than the window starts it at the region; the slots past the
        // region keep weight 0 and their reads are clamped by the row function.
        const int start = clampTo(base, srcLo, std::max(srcLo, srcHi - taps));
        for (int t = 0; t < taps; ++t) out[t] = 0;
        for (int t = 0; t < taps; ++t) {
            const int slot = clampTo(base + t, srcLo, srcHi - 1) - start;
            out[slot] = static_cast<int16_t>(out[slot] + q[t]);
        }
        index[i] = start * scale;
    }
}

// Nearest rows read their 16-byte groups through shuffles: each group's source bytes, from the
// lowest, in at most four windows of 16 that end inside the source row. Groups take the same
// number of windows where they can, so the row's branch on it is predictable.
void FillNearestGroups(const int32_t* xIndex, int count, int channels, int rowBytes,
                       row::ResizeNearestGroup* groups, uint8_t* masks) {
    const int groupCount = count * channels / 16;
    // Source byte of each of a group's 16 output bytes.
    auto sources = [&](int g, int out[16]) {
        int x = 16 * g / channels, c = 16 * g % channels;
        for (int i = 0; i < 16; ++i) {
            out[i] = xIndex[x] + c;
            if (++c == channels) c = 0, ++x;
        }
    };
    int most = 0;
    for (int g = 0; g < groupCount; ++g) {
        int b[16];
        sources(g, b);
        const int lo = *std::min_element(b, b + 16), hi = *std::max_element(b, b + 16);
        const int loads = (hi - lo) / 16 + 1;
        groups[g] = {lo, loads > 4 ? 0 : loads};
        most = std::max(most, groups[g].loads);
    }
    for (int g = 0; g < groupCount; ++g) {
        row::ResizeNearestGroup& gr = groups[g];
        if (gr.loads == 0) continue;
        if (int64_t{gr.base} + 16 * most <= rowBytes)
            gr.loads = most;
        else if (int64_t{gr.base} + 16 * gr.loads > rowBytes)
            gr.loads = 0;
        int b[16];
        sources(g, b);
        uint8_t* m = masks + 64 * static_cast<ptrdiff_t>(g);
        for (int k = 0; k < gr.loads; ++k)
            for (int i = 0; i < 16; ++i) {
                const int d = b[i] - gr.base - 16 * k;
                m[16 * k + i] = static_cast<uint8_t>(d >= 0 && d < 16 ? d : 0x80);
            }
    }
}

// One channel, two taps: per four pixels, the bytes of each pixel's pair of words counted
// from the four's first start; rows use them where those starts lie within 6 words.
void FillPairMasks(const int32_t* xIndex, int count, uint8_t* masks) {
    for (int x = 0; x + 4 <= count; x += 4)
        for (int j = 0; j < 4; ++j) {
            const int r = std::min(xIndex[x + j] - xIndex[x], 6);
            for (int b = 0; b < 4; ++b) masks[4 * (x + j) + b] = static_cast<uint8_t>(2 * r + b);
        }
}

// Everything the rows of one resize need, built once; ResizeBand produces any range of them.
struct Plan {
    int channels, taps;
    bool vertFirst;
    const uint8_t* src;
    int srcStep, rowBytes, lastOffset;
    uint8_t* dst;
    int dstStep, dstX, dstY, countX, countY;
    const int32_t* xIndex;
    const int16_t* xWeight;
    const int32_t* yIndex;
    const int16_t* yWeight;
    const row::ResizeNearestGroup* groups;
    const uint8_t* masks;
    const uint8_t* pairMasks;
    int colBegin, colEnd;  // vertical-first: the source elements the horizontal taps read
    bool halve;            // every second pixel: linear with taps of one half, or nearest
};

// Nearest taking every second pixel, with one or four channels.
bool IsNearestHalving(const int32_t* xIndex, int countX, int channels) {
    if (channels == 3) return false;
    for (int x = 0; x < countX; ++x)
        if (xIndex[x] != xIndex[0] + 2 * channels * x) return false;
    return true;
}

// Linear halving on both axes: every weight is one half, windows of consecutive rows and of
// pixels two apart. Then each output is the rounded mean of a 2 x 2 block.
bool IsHalving(const int32_t* xIndex, const int16_t* xWeight, int countX, const int32_t* yIndex,
               const int16_t* yWeight, int countY, int channels) {
    const int16_t half = 1 << (row::kWeightBits - 1);
    for (int x = 0; x < countX; ++x)
        if (xWeight[2 * x] != half || xWeight[2 * x + 1] != half ||
            xIndex[x] != xIndex[0] + 2 * channels * x)
            return false;
    for (int i = 0; i < countY; ++i)
        if (yWeight[2 * i] != half || yWeight[2 * i + 1] != half ||
            yIndex[2 * i + 1] != yIndex[2 * i] + 1)
            return false;
    return true;
}

// Destination rows [first, last) of the written range; `scratch` is the layout's scratch,
// one per band that runs at the same time.
void ResizeBand(const Plan& p, int first, int last, uint8_t* scratch) {
    auto dstRow = [&](int i) {
        return p.dst + static_cast<ptrdiff_t>(p.dstStep) * (p.dstY + i) +
               static_cast<ptrdiff_t>(p.dstX) * p.channels;
    };
    auto srcRow = [&](int y) { return p.src + static_cast<ptrdiff_t>(p.srcStep) * y; };
    const size_t outBytes = static_cast<size_t>(p.countX) * p.channels;
    const int taps = p.taps;

    if (taps == 1) {
        const auto nearest = Rows().resizeNearest;
        const auto halve = Rows().resizeNearestHalve;
        for (int i = first; i < last; ++i) {
            if (i > first && p.yIndex[i] == p.yIndex[i - 1])
                std::memcpy(dstRow(i), dstRow(i - 1), outBytes);
            else if (p.halve)
                halve(srcRow(p.yIndex[i]) + p.xIndex[0], p.channels, p.countX, dstRow(i));
            else
                nearest(srcRow(p.yIndex[i]), p.xIndex, p.groups, p.masks, p.channels, p.countX,
                        dstRow(i));
        }
        return;
    }

    if (p.halve) {
        const auto halve = Rows().resizeHalve;
        for (int i = first; i < last; ++i) {
            const int y = p.yIndex[2 * static_cast<ptrdiff_t>(i)];
            halve(srcRow(y) + p.colBegin, srcRow(y + 1) + p.colBegin, p.channels, p.countX,
                  dstRow(i));
        }
        return;
    }

    if (p.vertFirst) {
        const auto vert = Rows().resizeVertBytes;
        const auto horiz = Rows().resizeHorizWords;
        auto* words = reinterpret_cast<int16_t*>(scratch);
        std::memset(words + p.colEnd, 0, sizeof(int16_t) * kWordRowPad);
        for (int i = first; i < last; ++i) {
            const uint8_t* rows[kMaxTaps];
            for (int t = 0; t < taps; ++t)
                rows[t] = srcRow(p.yIndex[static_cast<ptrdiff_t>(i) * taps + t]) + p.colBegin;
            vert(rows, p.yWeight + static_cast<ptrdiff_t>(i) * taps, taps, words + p.colBegin,
                 p.colEnd - p.colBegin);
            horiz(words, p.xIndex, p.xWeight, taps, p.channels, p.countX, p.lastOffset, p.pairMasks,
                  dstRow(i));
        }
        return;
    }

    const auto horiz = Rows().resizeHoriz;
    const auto vert = Rows().resizeVert;
    const int64_t ringRow = Align64(int64_t{2} * p.countX * p.channels + 16);
    int ringHolds[kMaxTaps];
    for (int& r : ringHolds) r = -1;
    for (int i = first; i < last; ++i) {
        const int32_t* rowsNeeded = p.yIndex + static_cast<ptrdiff_t>(i) * taps;
        const int16_t* rows[kMaxTaps];
        for (int t = 0; t < taps; ++t) {
            // Clamped taps are consecutive rows, so their slots never collide.
            const int sy = rowsNeeded[t];
            const int slot = sy % taps;
            auto* filtered = reinterpret_cast<int16_t*>(scratch + ringRow * slot);
            if (ringHolds[slot] != sy) {
                horiz(srcRow(sy), p.xIndex, p.xWeight, taps, p.channels, p.countX, p.lastOffset,
                      p.rowBytes, filtered);
                ringHolds[slot] = sy;
            }
            rows[t] = filtered;
        }
        vert(rows, p.yWeight + static_cast<ptrdiff_t>(i) * taps, taps, dstRow(i),
             static_cast<int>(outBytes));
    }
}

int Resize(int channels, const uint8_t* src, Size srcSize, int srcStep, Rect srcRoi, uint8_t* dst,
           int dstStep, Rect dstRoi, double xFactor, double yFactor, double xShift, double yShift,
           int interpolation, uint8_t* buffer) {
    if (!src || !dst || !buffer) return kStatusNullPtr;
    const int taps = TapsOf(interpolation);
    if (taps == 0) return kStatusBadArgument;
    if (srcSize.width < 1 || srcSize.height < 1 || srcRoi.width < 1 || srcRoi.height < 1 ||
        dstRoi.width < 1 || dstRoi.height < 1)
        return kStatusBadSize;
    if (static_cast<int64_t>(srcStep) < int64_t{srcSize.width} * channels ||
        static_cast<int64_t>(dstStep) < (int64_t{dstRoi.x} + dstRoi.width) * channels)
        return kStatusBadStep;
    if (dstRoi.x < 0 || dstRoi.y < 0 || !(xFactor > 0) || !(yFactor > 0) ||
        !std::isfinite(xFactor) || !std::isfinite(yFactor) || !std::isfinite(xShift) ||
        !std::isfinite(yShift))
        return kStatusBadArgument;
    // Source region clipped to the image, as half-open ranges.
    const int64_t sx0 = srcRoi.x < 0 ? 0 : srcRoi.x, sy0 = srcRoi.y < 0 ? 0 : srcRoi.y;
    const int64_t sx1 = std::min<int64_t>(int64_t{srcRoi.x} + srcRoi.width, srcSize.width);
    const int64_t sy1 = std::min<int64_t>(int64_t{srcRoi.y} + srcRoi.height, srcSize.height);
    if (sx0 >= sx1 || sy0 >= sy1) return kStatusBadArgument;

    const int xLo = static_cast<int>(sx0), xHi = static_cast<int>(sx1);
    const int yLo = static_cast<int>(sy0), yHi = static_cast<int>(sy1);
    const Axis ax = MapAxis(dstRoi.x, dstRoi.width, xLo, xHi, xFactor, xShift);
    const Axis ay = MapAxis(dstRoi.y, dstRoi.height, yLo, yHi, yFactor, yShift);
    if (ax.count == 0 || ay.count == 0) return kStatusOk;

    const Layout l = LayoutFor(srcRoi, dstRoi, channels, taps);
    uint8_t* q = buffer + ((64 - reinterpret_cast<uintptr_t>(buffer) % 64) % 64);
    auto* xIndex = reinterpret_cast<int32_t*>(q);
    auto* xWeight = reinterpret_cast<int16_t*>(q += l.xIndex);
    auto* yIndex = reinterpret_cast<int32_t*>(q += l.xWeight);
    auto* yWeight = reinterpret_cast<int16_t*>(q += l.yIndex);
    auto* groups = reinterpret_cast<row::ResizeNearestGroup*>(q += l.yWeight);
    uint8_t* masks = (q += l.groups);
    uint8_t* pairMasks = (q += l.masks);
    uint8_t* scratch = (q += l.pairMasks);
    FillTaps(ax, dstRoi.x, xLo, xHi, xFactor, xShift, taps, channels, true, xIndex, xWeight);
    FillTaps(ay, dstRoi.y, yLo, yHi, yFactor, yShift, taps, 1, false, yIndex, yWeight);
    const int rowBytes = srcSize.width * channels;
    if (taps == 1) FillNearestGroups(xIndex, ax.count, channels, rowBytes, groups, masks);
    if (l.pairMasks) FillPairMasks(xIndex, ax.count, pairMasks);

    Plan p{};
    p.channels = channels;
    p.taps = taps;
    p.vertFirst = taps > 1 && yFactor < 1.0;
    p.src = src;
    p.srcStep = srcStep;
    p.rowBytes = rowBytes;
    p.lastOffset = (xHi - 1) * channels;
    p.dst = dst;
    p.dstStep = dstStep;
    p.dstX = dstRoi.x + ax.first;
    p.dstY = dstRoi.y + ay.first;
    p.countX = ax.count;
    p.countY = ay.count;
    p.xIndex = xIndex;
    p.xWeight = xWeight;
    p.yIndex = yIndex;
    p.yWeight = yWeight;
    p.groups = groups;
    p.masks = masks;
    p.pairMasks = pairMasks;
    // Windows start inside the region and never move left, so the first and last windows
    // bound what the horizontal taps read.
    p.colBegin = xIndex[0];
    p.colEnd = std::min(xIndex[ax.count - 1] + taps * channels, xHi * channels);
    p.halve = taps == 1 ? IsNearestHalving(xIndex, ax.count, channels)
                        : taps == 2 && IsHalving(xIndex, xWeight, ax.count, yIndex, yWeight,
                                                 ay.count, channels);
    ResizeBand(p, 0, ay.count, scratch);
    return kStatusOk;
}

}  // namespace

int ResizeGetBufSize(Rect srcRoi, Rect dstRoi, int channels, int interpolation, int* bytes) {
    if (!bytes) return kStatusNullPtr;
    const int taps = TapsOf(interpolation);
    if (taps == 0 || (channels != 1 && channels != 3 && channels != 4)) return kStatusBadArgument;
    if (srcRoi.width < 1 || srcRoi.height < 1 || dstRoi.width < 1 || dstRoi.height < 1)
        return kStatusBadSize;
    const int64_t total = LayoutFor(srcRoi, dstRoi, channels, taps).total;
    if (total > std::numeric_limits<int32_t>::max()) return kStatusBadSize;
    *bytes = static_cast<int>(total);
    return kStatusOk;
}

int ResizeSqrPixel8uC1R(const uint8_t* src, Size srcSize, int srcStep, Rect srcRoi, uint8_t* dst,
                        int dstStep, Rect dstRoi, double xFactor, double yFactor, double xShift,
                        double yShift, int interpolation, uint8_t* buffer) {
    return Resize(1, src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, xFactor, yFactor, xShift,
                  yShift, interpolation, buffer);
}
int ResizeSqrPixel8uC3R(const uint8_t* src, Size srcSize, int srcStep, Rect srcRoi, uint8_t* dst,
                        int dstStep, Rect dstRoi, double xFactor, double yFactor, double xShift,
                        double yShift, int interpolation, uint8_t* buffer) {
    return Resize(3, src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, xFactor, yFactor, xShift,
                  yShift, interpolation, buffer);
}
int ResizeSqrPixel8uC4R(const uint8_t* src, Size srcSize, int srcStep, Rect srcRoi, uint8_t* dst,
                        int dstStep, Rect dstRoi, double xFactor, double yFactor, double xShift,
                        double yShift, int interpolation, uint8_t* buffer) {
    return Resize(4, src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, xFactor, yFactor, xShift,
                  yShift, interpolation, buffer);
}

}  // namespace kit

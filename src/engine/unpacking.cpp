// The applied shift and the three row-parallel unpacking loops. Each loop gives every
// output row to exactly one thread and joins before its caller publishes the bits; the rows
// themselves are the kit's.
#include "engine/unpacking.h"

#include <cstddef>

#include "engine/bands.h"
#include "engine/display_data.h"
#include "engine/row_parallel.h"

namespace {

inline uint8_t ShiftSaturate(uint32_t sample, int32_t shift) {
    const uint32_t v = sample >> shift;
    return static_cast<uint8_t>(v > 255u ? 255u : v);
}

// Byte offsets and row offsets in 64-bit: an index near the 32-bit limit times 1.5 does
// not fit 32 bits.
inline const uint8_t* PairBytes(const uint8_t* stream, int32_t i) {
    return stream + (static_cast<ptrdiff_t>(i) >> 1) * 3;
}

// The two members of a pair B0 B1 B2; only the even one differs between the layouts.
template <bool kLowFirst>
inline uint32_t EvenPixel(uint32_t b0, uint32_t b1) {
    return kLowFirst ? b0 | ((b1 & 0x0F) << 8) : (b0 << 4) | (b1 & 0x0F);
}
inline uint32_t OddPixel(uint32_t b1, uint32_t b2) { return (b1 >> 4) | (b2 << 4); }

template <bool kLowFirst>
inline uint16_t FetchPacked12(const uint8_t* stream, int32_t i) {
    const uint8_t* b = PairBytes(stream, i);
    return static_cast<uint16_t>((i & 1) ? OddPixel(b[1], b[2]) : EvenPixel<kLowFirst>(b[0], b[1]));
}

// min(v >> shift, 255) for every 12-bit value: one table load per pixel for a fetch routine
// the kit does not know.
struct TSaturateTable {
    explicit TSaturateTable(int32_t shift) {
        for (uint32_t v = 0; v < 4096; ++v) byte[v] = ShiftSaturate(v, shift);
    }
    uint8_t byte[4096];
};

struct TPacked12Job {
    const uint8_t* stream;
    uint8_t* dst;
    int32_t dstStride;
    kit::Size size;
    int32_t shift;
};

// The row body of both layouts: the two known fetch routines are the kit's packed 12-bit
// rows, any other one is called pixel by pixel.
void UnpackPacked12Rows(const TPacked12Job& job, TFetchPacked12 fetch) {
    const int32_t w = job.size.width;
    const int h = job.size.height;
    const bool known = fetch == FetchPacked12LowFirst || fetch == FetchPacked12HighFirst;
    const bool highFirst = fetch == FetchPacked12HighFirst;
    const uint32_t shift = static_cast<uint32_t>(job.shift);
    const TSaturateTable table(known ? 0 : job.shift);
    ForEachRowInParallel(h, int64_t{w} * h, [&](int32_t y) {
        uint8_t* row = job.dst + static_cast<ptrdiff_t>(y) * job.dstStride;
        // w * h fits 32 bits: the converted image of w * h bytes does.
        const int32_t first = w * y;
        if (known) {
            kit::Packed12To8uC1R(job.stream, first, shift, row, job.dstStride, {w, 1}, highFirst);
        } else {
            for (int32_t x = 0; x < w; ++x)
                row[x] = table.byte[fetch(job.stream, first + x) & 0xFFF];
        }
    });
}

struct TShift48Job {
    const uint8_t* src;
    int32_t srcPitch;
    uint8_t* dst;  // the scratch image
    int32_t dstStep;
    uint8_t* out;  // B,G,R rows
    int32_t outStep;
    kit::Size size;
    int32_t shift;
    int32_t order[3];
};

// Each row: its Y, U, V bytes into the scratch row, then their B,G,R, the scratch row still
// in the cache.
void Shift48ToBgrRows(const TShift48Job& job) {
    const int32_t w = job.size.width;
    const int h = job.size.height;
    const kit::Size row = {w, 1};
    const uint32_t shift = static_cast<uint32_t>(job.shift);
    ForEachRowInParallel(h, int64_t{w} * h, [&](int32_t y) {
        kit::RShiftYuvToBgr16u8uC3R(
            reinterpret_cast<const uint16_t*>(job.src + static_cast<ptrdiff_t>(y) * job.srcPitch),
            job.srcPitch, shift, job.order, job.dst + static_cast<ptrdiff_t>(y) * job.dstStep,
            job.dstStep, job.out + static_cast<ptrdiff_t>(y) * job.outStep, job.outStep, row);
    });
}

}  // namespace

uint16_t FetchPacked12LowFirst(const uint8_t* stream, int32_t i) {
    return FetchPacked12<true>(stream, i);
}
uint16_t FetchPacked12HighFirst(const uint8_t* stream, int32_t i) {
    return FetchPacked12<false>(stream, i);
}

int32_t TImageDisplayData::UpdateAppliedShift() {
    int32_t a = msbIndex_ - 7 - shift_;
    if (a < 0) a = 0;
    if (a > 8) a = 8;
    appliedShift_ = a;
    return a;
}

void TImageDisplayData::UnpackPacked12(kit::Size size, TFetchPacked12 fetch) {
    const TPacked12Job job = {static_cast<const uint8_t*>(planes_.data[0]), convBuf_, dibStride_,
                              size, UpdateAppliedShift()};
    UnpackPacked12Rows(job, fetch);
    pDisplayBits_ = convBuf_;
}

void Unpack30BitRgbRows(const TImageDisplayData& d, int32_t shift, kit::Size size) {
    const uint8_t* const plane = static_cast<const uint8_t*>(d.planes_.data[0]);
    uint8_t* const out = d.convBuf_;
    const int32_t pitch = d.linePitch_;
    const int32_t stride = d.dibStride_;
    const kit::Size row = {size.width, 1};
    const int h = size.height;
    ForEachRowInParallel(h, int64_t{size.width} * h, [&](int32_t y) {
        kit::Unpack101010To8uC3R(plane + static_cast<ptrdiff_t>(y) * pitch, pitch,
                                 static_cast<uint32_t>(shift),
                                 out + static_cast<ptrdiff_t>(y) * stride, stride, row);
    });
}

void TImageDisplayData::ConvertPackedYuv444(kit::Size size, const int32_t order[3]) {
    const uint8_t* const plane = static_cast<const uint8_t*>(planes_.data[0]);
    const int32_t w = size.width;
    const int32_t pitch = linePitch_;
    const int32_t dib = dibStride_;
    if (msbIndex_ > 7) {
        uint8_t* scratch = static_cast<uint8_t*>(EnsureTempBuf(w, size.height, 3));
        // Without the scratch image the buffer holds no picture of this image: show none.
        if (!scratch) return;
        const TShift48Job job = {plane,
                                 pitch,
                                 scratch,
                                 tempBufStep_,
                                 convBuf_,
                                 dib,
                                 size,
                                 UpdateAppliedShift(),
                                 {order[0], order[1], order[2]}};
        Shift48ToBgrRows(job);
    } else {
        // Bytes: one pass with the order applied inside the conversion row. Another order
        // still requests the scratch image, whose failure decides what is shown.
        const bool inOrder = order[0] == 0 && order[1] == 1 && order[2] == 2;
        if (!inOrder && !EnsureTempBuf(w, size.height, 3)) return;
        InBands(size, [&](int32_t y, kit::Size band) {
            kit::YuvToBgr8uC3R(RowAt(plane, pitch, y), pitch, RowAt(convBuf_, dib, y), dib, band,
                               order);
        });
    }
    pDisplayBits_ = convBuf_;
}

// The applied shift and the three row-parallel unpacking loops. Each loop gives every
// output row to exactly one thread and joins before its caller publishes the bits.
#include "engine/unpacking.h"

#include <cstddef>
#include <cstring>

#include "engine/display_data.h"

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

inline uint16_t LowFirst(const uint8_t* stream, int32_t i) {
    const uint8_t* b = PairBytes(stream, i);
    if (i & 1) return static_cast<uint16_t>((b[1] >> 4) | (b[2] << 4));
    return static_cast<uint16_t>(b[0] | ((b[1] & 0x0F) << 8));
}

inline uint16_t HighFirst(const uint8_t* stream, int32_t i) {
    const uint8_t* b = PairBytes(stream, i);
    if (i & 1) return static_cast<uint16_t>((b[1] >> 4) | (b[2] << 4));
    return static_cast<uint16_t>((b[0] << 4) | (b[1] & 0x0F));
}

struct TPacked12Job {
    const uint8_t* stream;
    uint8_t* dst;
    int32_t dstStride;
    kit::Size size;
    int32_t shift;
};

// One body for both bit layouts; the two known fetch routines are inlined through the
// template, any other one is called as it is.
template <typename TFetch>
void UnpackPacked12Rows(const TPacked12Job& job, TFetch fetch) {
    const int32_t w = job.size.width;
    const int h = job.size.height;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
        uint8_t* row = job.dst + static_cast<ptrdiff_t>(y) * job.dstStride;
        // w * h fits 32 bits: the converted image of w * h bytes does.
        const int32_t first = w * y;
        for (int32_t x = 0; x < w; ++x)
            row[x] = ShiftSaturate(fetch(job.stream, first + x), job.shift);
    }
}

struct TShift48Job {
    const uint8_t* src;
    int32_t srcPitch;
    uint8_t* dst;
    int32_t dstStep;
    kit::Size size;
    int32_t shift;
    int32_t order[3];
};

void Shift48To24Rows(const TShift48Job& job) {
    const int32_t w = job.size.width;
    const int h = job.size.height;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = job.src + static_cast<ptrdiff_t>(y) * job.srcPitch;
        uint8_t* dst = job.dst + static_cast<ptrdiff_t>(y) * job.dstStep;
        const int32_t o0 = job.order[0], o1 = job.order[1], o2 = job.order[2];
        for (int32_t x = 0; x < w; ++x, src += 6, dst += 3) {
            uint16_t s[3];
            std::memcpy(s, src, sizeof s);  // the caller's rows need not be word-aligned
            dst[0] = ShiftSaturate(s[o0], job.shift);
            dst[1] = ShiftSaturate(s[o1], job.shift);
            dst[2] = ShiftSaturate(s[o2], job.shift);
        }
    }
}

}  // namespace

uint16_t FetchPacked12LowFirst(const uint8_t* stream, int32_t i) { return LowFirst(stream, i); }
uint16_t FetchPacked12HighFirst(const uint8_t* stream, int32_t i) { return HighFirst(stream, i); }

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
    if (fetch == FetchPacked12LowFirst) {
        UnpackPacked12Rows(job, LowFirst);
    } else if (fetch == FetchPacked12HighFirst) {
        UnpackPacked12Rows(job, HighFirst);
    } else {
        UnpackPacked12Rows(job, fetch);
    }
    pDisplayBits_ = convBuf_;
}

void Unpack30BitRgbRows(const TImageDisplayData& d, int32_t shift, kit::Size size) {
    const uint8_t* const plane = static_cast<const uint8_t*>(d.planes_.data[0]);
    uint8_t* const out = d.convBuf_;
    const int32_t pitch = d.linePitch_;
    const int32_t stride = d.dibStride_;
    const int32_t w = size.width;
    const int h = size.height;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = plane + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* dst = out + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = 0; x < w; ++x, src += 4, dst += 3) {
            uint32_t word;
            std::memcpy(&word, src, sizeof word);
            dst[0] = ShiftSaturate((word >> 20) & 0x3FF, shift);
            dst[1] = ShiftSaturate((word >> 10) & 0x3FF, shift);
            dst[2] = ShiftSaturate(word & 0x3FF, shift);
        }
    }
}

void TImageDisplayData::ConvertPackedYuv444(kit::Size size, const int32_t order[3]) {
    const uint8_t* const plane = static_cast<const uint8_t*>(planes_.data[0]);
    if (msbIndex_ > 7) {
        uint8_t* scratch = static_cast<uint8_t*>(EnsureTempBuf(size.width, size.height, 3));
        if (scratch) {
            const TShift48Job job = {plane,
                                     linePitch_,
                                     scratch,
                                     tempBufStep_,
                                     size,
                                     UpdateAppliedShift(),
                                     {order[0], order[1], order[2]}};
            Shift48To24Rows(job);
            kit::YuvToRgb8uC3R(scratch, tempBufStep_, convBuf_, dibStride_, size);
        }
    } else if (order[0] == 0 && order[1] == 1 && order[2] == 2) {
        kit::YuvToRgb8uC3R(plane, linePitch_, convBuf_, dibStride_, size);
    } else {
        uint8_t* scratch = static_cast<uint8_t*>(EnsureTempBuf(size.width, size.height, 3));
        if (scratch) {
            kit::SwapChannels8uC3R(plane, linePitch_, scratch, tempBufStep_, size, order);
            kit::YuvToRgb8uC3R(scratch, tempBufStep_, convBuf_, dibStride_, size);
        }
    }
    static const int kRgbToBgr[3] = {2, 1, 0};
    kit::SwapChannels8uC3IR(convBuf_, dibStride_, size, kRgbToBgr);
    pDisplayBits_ = convBuf_;
}

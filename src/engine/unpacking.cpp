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

// min(v >> shift, 255) for every sample value below 2^bits: one table load per sample
// in the loops in place of a shift, a compare and a select.
template <int kBits>
struct TSaturateTable {
    explicit TSaturateTable(int32_t shift) {
        for (uint32_t v = 0; v < (1u << kBits); ++v) byte[v] = ShiftSaturate(v, shift);
    }
    uint8_t byte[1u << kBits];
};

// Both layouts read a pair B0 B1 B2 as two 12-bit fields of its little-endian value:
// bits 0-11 (B0 and the low nibble of B1) and bits 12-23 (the odd pixel in both). Only the
// even pixel's bit order differs, so its table is indexed by the field and holds the byte
// of the pixel the layout makes of it.
struct TPacked12Job {
    const uint8_t* stream;
    uint8_t* dst;
    int32_t dstStride;
    kit::Size size;
    const uint8_t* evenTable;  // by bits 0-11 of a pair
    const uint8_t* oddTable;   // by bits 12-23, and by pixel value for other fetch routines
};

// One row, pair by pair. A row may start with the odd member of a pair and end with an
// even one; those read only their own two bytes of the pair.
void UnpackPacked12Row(const TPacked12Job& job, int32_t first, uint8_t* row) {
    const int32_t w = job.size.width;
    const uint8_t* te = job.evenTable;
    const uint8_t* to = job.oddTable;
    const uint8_t* b = PairBytes(job.stream, first);
    int32_t x = 0;
    if (first & 1) {
        row[x++] = to[(b[1] >> 4) | (b[2] << 4)];
        b += 3;
    }
    // Four pixels from one 8-byte load while a fifth pixel of the row owns the two bytes
    // beyond their six.
    for (; x + 5 <= w; x += 4, b += 6) {
        uint64_t q;
        std::memcpy(&q, b, sizeof q);
        const uint32_t lo = static_cast<uint32_t>(q), hi = static_cast<uint32_t>(q >> 24);
        const uint32_t out = te[lo & 0xFFF] | (to[(lo >> 12) & 0xFFF] << 8) |
                             (te[hi & 0xFFF] << 16) |
                             (static_cast<uint32_t>(to[(hi >> 12) & 0xFFF]) << 24);
        std::memcpy(row + x, &out, sizeof out);
    }
    for (; x + 1 < w; x += 2, b += 3) {
        row[x] = te[b[0] | ((b[1] & 0x0F) << 8)];
        row[x + 1] = to[(b[1] >> 4) | (b[2] << 4)];
    }
    if (x < w) row[x] = te[b[0] | ((b[1] & 0x0F) << 8)];
}

// The row body of both layouts: the two known fetch routines run as whole pairs, any
// other one is called pixel by pixel.
void UnpackPacked12Rows(const TPacked12Job& job, TFetchPacked12 fetch) {
    const int32_t w = job.size.width;
    const int h = job.size.height;
    const bool known = fetch == FetchPacked12LowFirst || fetch == FetchPacked12HighFirst;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
        uint8_t* row = job.dst + static_cast<ptrdiff_t>(y) * job.dstStride;
        // w * h fits 32 bits: the converted image of w * h bytes does.
        const int32_t first = w * y;
        if (known) {
            UnpackPacked12Row(job, first, row);
        } else {
            for (int32_t x = 0; x < w; ++x)
                row[x] = job.oddTable[fetch(job.stream, first + x) & 0xFFF];
        }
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

// Identity order: the row is 3w samples in a line, a loop the compiler vectorises.
void Shift48To24RowInOrder(const uint8_t* src, uint8_t* dst, int32_t samples, int32_t shift) {
    for (int32_t i = 0; i < samples; ++i) {
        uint16_t v;
        std::memcpy(&v, src + 2 * i, sizeof v);  // the caller's rows need not be word-aligned
        dst[i] = ShiftSaturate(v, shift);
    }
}

void Shift48To24Rows(const TShift48Job& job) {
    const int32_t w = job.size.width;
    const int h = job.size.height;
    const int32_t o0 = job.order[0], o1 = job.order[1], o2 = job.order[2];
    const bool inOrder = o0 == 0 && o1 == 1 && o2 == 2;
    const bool firstTwoSwapped = o0 == 1 && o1 == 0 && o2 == 2;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = job.src + static_cast<ptrdiff_t>(y) * job.srcPitch;
        uint8_t* dst = job.dst + static_cast<ptrdiff_t>(y) * job.dstStep;
        if (inOrder || firstTwoSwapped) {
            Shift48To24RowInOrder(src, dst, 3 * w, job.shift);
            if (firstTwoSwapped) {
                for (int32_t x = 0; x < w; ++x) {
                    const uint8_t first = dst[3 * x];
                    dst[3 * x] = dst[3 * x + 1];
                    dst[3 * x + 1] = first;
                }
            }
        } else {
            for (int32_t x = 0; x < w; ++x, src += 6, dst += 3) {
                uint16_t s[3];
                std::memcpy(s, src, sizeof s);
                dst[0] = ShiftSaturate(s[o0], job.shift);
                dst[1] = ShiftSaturate(s[o1], job.shift);
                dst[2] = ShiftSaturate(s[o2], job.shift);
            }
        }
    }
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
    const TSaturateTable<12> byValue(UpdateAppliedShift());
    uint8_t highFirstEven[4096];
    const uint8_t* evenTable = byValue.byte;
    if (fetch == FetchPacked12HighFirst) {
        // Field bits 0-7 are B0 (pixel bits 4-11), bits 8-11 the nibble (pixel bits 0-3).
        for (uint32_t f = 0; f < 4096; ++f)
            highFirstEven[f] = byValue.byte[((f & 0xFF) << 4) | (f >> 8)];
        evenTable = highFirstEven;
    }
    const TPacked12Job job = {static_cast<const uint8_t*>(planes_.data[0]),
                              convBuf_,
                              dibStride_,
                              size,
                              evenTable,
                              byValue.byte};
    UnpackPacked12Rows(job, fetch);
    pDisplayBits_ = convBuf_;
}

void Unpack30BitRgbRows(const TImageDisplayData& d, int32_t shift, kit::Size size) {
    const uint8_t* const plane = static_cast<const uint8_t*>(d.planes_.data[0]);
    uint8_t* const out = d.convBuf_;
    const int32_t pitch = d.linePitch_;
    const int32_t stride = d.dibStride_;
    const int32_t w = size.width;
    const int h = size.height;
    const TSaturateTable<10> table(shift);
    const uint8_t* const t = table.byte;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = plane + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* dst = out + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = 0; x < w; ++x, src += 4, dst += 3) {
            uint32_t word;
            std::memcpy(&word, src, sizeof word);  // the caller's rows need not be aligned
            dst[0] = t[(word >> 20) & 0x3FF];
            dst[1] = t[(word >> 10) & 0x3FF];
            dst[2] = t[word & 0x3FF];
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

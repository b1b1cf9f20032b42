// The applied shift and the three row-parallel unpacking loops. Each loop gives every
// output row to exactly one thread and joins before its caller publishes the bits.
#include "engine/unpacking.h"

#include <cstddef>
#include <cstring>

// SSE2 is part of every x86-64 processor, so it needs no dispatch.
#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define RZ_UNPACK_SSE2 1
#endif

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
    int32_t shift;             // the applied shift the tables were made with
    bool highFirst;
};

#if defined(RZ_UNPACK_SSE2)
// Two pairs of each 64-bit lane (its low six bytes) as four 16-bit pixels, in stream order.
template <bool kLowFirst>
inline __m128i Packed12Words(__m128i groups) {
    // Pair k of a lane into 32-bit lane k: B0 bits 0-7, B1 bits 8-15, B2 bits 16-23.
    const __m128i pairs =
        _mm_or_si128(_mm_and_si128(groups, _mm_set1_epi64x(0xFFFFFF)),
                     _mm_and_si128(_mm_slli_epi64(groups, 8), _mm_set1_epi64x(0xFFFFFF00000000LL)));
    const __m128i odd = _mm_and_si128(_mm_slli_epi32(pairs, 4), _mm_set1_epi32(0x0FFF0000));
    __m128i even;
    if (kLowFirst) {
        even = _mm_and_si128(pairs, _mm_set1_epi32(0xFFF));
    } else {
        even = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(pairs, _mm_set1_epi32(0xFF)), 4),
                            _mm_and_si128(_mm_srli_epi32(pairs, 8), _mm_set1_epi32(0xF)));
    }
    return _mm_or_si128(even, odd);
}

// Two pairs, the six bytes at p, into the low six bytes of a lane: read as the eight from
// p, or, for the last two pairs of a step, as the eight ending with them.
inline __m128i LoadGroup(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline __m128i LoadLastGroup(const uint8_t* p) {
    return _mm_srli_epi64(LoadGroup(p - 2), 16);
}
#endif

// One row, pair by pair. A row may start with the odd member of a pair and end with an
// even one; those read only their own two bytes of the pair.
template <bool kLowFirst>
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
#if defined(RZ_UNPACK_SSE2)
    // Sixteen pixels from exactly their 24 bytes; the shift runs on 16-bit samples, which
    // stay below 4096, so packus saturates them to bytes.
    const __m128i shift = _mm_cvtsi32_si128(job.shift);
    for (; x + 16 <= w; x += 16, b += 24) {
        const __m128i lo = _mm_unpacklo_epi64(LoadGroup(b), LoadGroup(b + 6));
        const __m128i hi = _mm_unpacklo_epi64(LoadGroup(b + 12), LoadLastGroup(b + 18));
        const __m128i px0 = _mm_srl_epi16(Packed12Words<kLowFirst>(lo), shift);
        const __m128i px1 = _mm_srl_epi16(Packed12Words<kLowFirst>(hi), shift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(px0, px1));
    }
    if (x + 8 <= w) {
        const __m128i g = _mm_unpacklo_epi64(LoadGroup(b), LoadLastGroup(b + 6));
        const __m128i px = _mm_srl_epi16(Packed12Words<kLowFirst>(g), shift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(px, px));
        x += 8;
        b += 12;
    }
#endif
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
    ForEachRowInParallel(h, int64_t{w} * h, [&](int32_t y) {
        uint8_t* row = job.dst + static_cast<ptrdiff_t>(y) * job.dstStride;
        // w * h fits 32 bits: the converted image of w * h bytes does.
        const int32_t first = w * y;
        if (known) {
            if (job.highFirst)
                UnpackPacked12Row<false>(job, first, row);
            else
                UnpackPacked12Row<true>(job, first, row);
        } else {
            for (int32_t x = 0; x < w; ++x)
                row[x] = job.oddTable[fetch(job.stream, first + x) & 0xFFF];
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

const int kRgbToBgr[3] = {2, 1, 0};

// Each row is first taken in source order, 3w samples in a line (a loop the compiler
// vectorises), then, for another order, reordered in place, converted to R,G,B and
// reordered to B,G,R, each pass finding the row in the cache.
void Shift48ToBgrRows(const TShift48Job& job) {
    const int32_t w = job.size.width;
    const int h = job.size.height;
    const int32_t samples = 3 * w;
    const kit::Size row = {w, 1};
    const int* order = job.order;
    const bool inOrder = order[0] == 0 && order[1] == 1 && order[2] == 2;
    // Locals, not fields: byte stores may alias the job, which would stop vectorising.
    const int32_t shift = job.shift;
    const uint8_t* const srcBase = job.src;
    uint8_t* const dstBase = job.dst;
    uint8_t* const outBase = job.out;
    const int32_t srcPitch = job.srcPitch, dstStep = job.dstStep, outStep = job.outStep;
    ForEachRowInParallel(h, int64_t{w} * h, [&](int32_t y) {
        const uint8_t* src = srcBase + static_cast<ptrdiff_t>(y) * srcPitch;
        uint8_t* dst = dstBase + static_cast<ptrdiff_t>(y) * dstStep;
        for (int32_t i = 0; i < samples; ++i) {
            uint16_t v;
            std::memcpy(&v, src + 2 * i, sizeof v);  // the caller's rows need not be aligned
            dst[i] = ShiftSaturate(v, shift);
        }
        if (!inOrder) kit::SwapChannels8uC3IR(dst, 3 * w, row, order);
        uint8_t* out = outBase + static_cast<ptrdiff_t>(y) * outStep;
        kit::YuvToRgb8uC3R(dst, 3 * w, out, 3 * w, row);
        kit::SwapChannels8uC3IR(out, 3 * w, row, kRgbToBgr);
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
                              byValue.byte,
                              appliedShift_,
                              fetch == FetchPacked12HighFirst};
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
    ForEachRowInParallel(h, int64_t{w} * h, [&](int32_t y) {
        const uint8_t* src = plane + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* dst = out + static_cast<ptrdiff_t>(y) * stride;
        int32_t x = 0;
#if defined(RZ_UNPACK_SSE2)
        // Four words at a time; the saturating packs do the clamp at 255.
        const __m128i count = _mm_cvtsi32_si128(shift);
        const __m128i m10 = _mm_set1_epi32(0x3FF);
        for (; x + 4 <= w; x += 4, src += 16, dst += 12) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            const __m128i b = _mm_srl_epi32(_mm_and_si128(_mm_srli_epi32(v, 20), m10), count);
            const __m128i g = _mm_srl_epi32(_mm_and_si128(_mm_srli_epi32(v, 10), m10), count);
            const __m128i r = _mm_srl_epi32(_mm_and_si128(v, m10), count);
            const __m128i bg = _mm_packus_epi16(_mm_packs_epi32(b, g), _mm_setzero_si128());
            const __m128i r0 = _mm_packus_epi16(_mm_packs_epi32(r, r), _mm_setzero_si128());
            // bg: B0..B3 G0..G3; r0: R0..R3. Lanes of B, G, R, 0 per pixel.
            const __m128i bgPairs = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 4));
            const __m128i rZero = _mm_unpacklo_epi8(r0, _mm_setzero_si128());
            const __m128i px = _mm_unpacklo_epi16(bgPairs, rZero);
            // Drop every fourth byte: two pixels of 3 bytes from each 64-bit half.
            const uint64_t q0 = static_cast<uint64_t>(_mm_cvtsi128_si64(px));
            const uint64_t q1 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(px, 8)));
            const uint64_t out0 = (q0 & 0xFFFFFF) | ((q0 >> 32) << 24);
            const uint64_t out1 = (q1 & 0xFFFFFF) | ((q1 >> 32) << 24);
            std::memcpy(dst, &out0, 6);
            std::memcpy(dst + 6, &out1, 6);
        }
#endif
        for (; x < w; ++x, src += 4, dst += 3) {
            uint32_t word;
            std::memcpy(&word, src, sizeof word);  // the caller's rows need not be aligned
            dst[0] = t[(word >> 20) & 0x3FF];
            dst[1] = t[(word >> 10) & 0x3FF];
            dst[2] = t[word & 0x3FF];
        }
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
    } else if (order[0] == 0 && order[1] == 1 && order[2] == 2) {
        // Band by band, so that the reorder finds the converted rows in the cache.
        ForEachBand(size.height, 6 * int64_t{w}, [&](int32_t y, int32_t rows) {
            const kit::Size band = {w, rows};
            uint8_t* out = RowAt(convBuf_, dib, y);
            kit::YuvToRgb8uC3R(RowAt(plane, pitch, y), pitch, out, dib, band);
            kit::SwapChannels8uC3IR(out, dib, band, kRgbToBgr);
        });
    } else {
        uint8_t* scratch = static_cast<uint8_t*>(EnsureTempBuf(w, size.height, 3));
        if (!scratch) return;
        const int32_t tstep = tempBufStep_;
        // Three passes, band by band, so that each one reads its input from the cache.
        ForEachBand(size.height, 9 * int64_t{w}, [&](int32_t y, int32_t rows) {
            const kit::Size band = {w, rows};
            uint8_t* t = RowAt(scratch, tstep, y);
            uint8_t* out = RowAt(convBuf_, dib, y);
            kit::SwapChannels8uC3R(RowAt(plane, pitch, y), pitch, t, tstep, band, order);
            kit::YuvToRgb8uC3R(t, tstep, out, dib, band);
            kit::SwapChannels8uC3IR(out, dib, band, kRgbToBgr);
        });
    }
    pDisplayBits_ = convBuf_;
}

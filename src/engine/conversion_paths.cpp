// The conversion paths into the conversion buffer, their table, and the one scratch image
// they share. Large images convert in bands of rows across threads.
#include "engine/conversion_paths.h"

#include <cstdint>

#include "engine/bands.h"
#include "engine/bitmap_layout.h"
#include "engine/display_data.h"
#include "engine/unpacking.h"
#include "kit/kit.h"

namespace {

const int kRgbToBgr[3] = {2, 1, 0};
const int32_t kUyvOrder[3] = {1, 0, 2};
const int32_t kYuvOrder[3] = {0, 1, 2};

uint16_t* Words(void* p) { return static_cast<uint16_t*>(p); }
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

// ---- how intake picks a path ----

// The image as intake sees it before it picks the path.
struct TImageShape {
    uint32_t format;
    int32_t bits;
    uint32_t width;
    int32_t pitch;
};

// Whether the caller's rows already are bitmap rows: rows of just their pixels' bytes that
// begin on 32-bit boundaries.
bool IsBitmapPitch(const TImageShape& s, uint32_t bytesPerPixel) {
    return (s.pitch & 3) == 0 && s.pitch == static_cast<int32_t>(bytesPerPixel * s.width);
}

bool AnyDepth(const TImageShape&) { return true; }
bool Mono8NotBitmapRows(const TImageShape& s) { return s.bits <= 8 && !IsBitmapPitch(s, 1); }
bool Packed12Bits(const TImageShape& s) { return s.bits == 12; }
bool MonoWords(const TImageShape& s) { return s.bits > 8; }
bool Dib24NotBitmapRows(const TImageShape& s) { return s.bits == 24 && !IsBitmapPitch(s, 3); }
// Rows at a pitch of their own are copied to bitmap rows. A pitch that cannot hold a row
// (0 among them) leaves the layout to the caller, as bitmap rows.
bool BitmapAtOwnPitch(const TImageShape& s) {
    const TBitmapRowLayout rows = BitmapRowLayout(s.width, s.bits);
    return s.pitch >= rows.pixelBytes && s.pitch != rows.stride;
}

// Depth of the drawn bitmap.
int32_t BitsHandedIn(const TImageShape& s) { return s.bits; }
// Grey bytes drawn as they lie are an 8-bit grey bitmap whatever their significant bits.
int32_t BitsAsTheyLie(const TImageShape& s) { return s.format == dfMono ? 8 : s.bits; }
template <int32_t kBits>
int32_t Bits(const TImageShape&) {
    return kBits;
}

// Highest significant bit of a source sample.
int32_t ByteSamples(int32_t) { return 7; }
int32_t BitsLessOne(int32_t bits) { return bits - 1; }
int32_t Twelve(int32_t) { return 11; }
int32_t ThirdOfBits(int32_t bits) { return bits / 3 - 1; }
int32_t TenBitsAt20(int32_t bits) { return bits == 20 ? 9 : 7; }

// ---- what a source row reads ----

// Bytes of one source row that the path reads at every line pitch: narrow for byte
// samples, wide for samples in 16-bit words.
template <int kNarrow, int kWide>
int64_t PixelRowBytes(const TImageDisplayData& d) {
    return int64_t{d.msbIndex_ > 7 ? kWide : kNarrow} * d.imageW_;
}
// The packed 12-bit streams have no rows: nothing is read at the pitch (a negative one is
// still refused, as for every converting path).
int64_t NoRows(const TImageDisplayData&) { return 0; }
int64_t BitmapRowBytes(const TImageDisplayData& d) {
    return BitmapRowLayout(d.imageW_, d.dibBitsPerPixel_).pixelBytes;
}

// ---- the routines ----

// What every routine reads: the geometry recorded at the hand-over.
struct TPathSource {
    kit::Size size;
    void* plane0;
    int32_t pitch;
    int32_t dib;
};

bool HasThreePlanes(const TImageDisplayData& d) {
    return d.planes_.count >= 3 && d.planes_.data[1] && d.planes_.data[2];
}

void CopyMono8Rows(TImageDisplayData& d, const TPathSource& s) {
    InBands(s.size, [&](int32_t y, kit::Size band) {
        kit::Copy8uC1R(RowAt(Bytes(s.plane0), s.pitch, y), s.pitch, RowAt(d.convBuf_, s.dib, y),
                       s.dib, band);
    });
    d.pDisplayBits_ = d.convBuf_;
}

void UnpackMono12LowFirst(TImageDisplayData& d, const TPathSource& s) {
    d.UnpackPacked12(s.size, FetchPacked12LowFirst);
}
void UnpackMono12HighFirst(TImageDisplayData& d, const TPathSource& s) {
    d.UnpackPacked12(s.size, FetchPacked12HighFirst);
}

// Shift and saturation of `words` 16-bit samples a row, as one pass straight from the
// plane; the scratch request stays, as its failure decides what is shown.
void ShiftWords(TImageDisplayData& d, const TPathSource& s, int32_t words) {
    const kit::Size wordSize = {words, s.size.height};
    if (!d.EnsureTempBuf(words, s.size.height, 2)) return;
    const int32_t shift = d.UpdateAppliedShift();
    InBands(wordSize, [&](int32_t y, kit::Size band) {
        kit::RShiftConvert16u8uC1R(RowAt(Words(s.plane0), s.pitch, y), s.pitch,
                                   static_cast<uint32_t>(shift), RowAt(d.convBuf_, s.dib, y), s.dib,
                                   band);
    });
    d.pDisplayBits_ = d.convBuf_;
}
void ShiftMonoWords(TImageDisplayData& d, const TPathSource& s) { ShiftWords(d, s, s.size.width); }
// cpMonoWords over the three words of each pixel.
void ShiftBgrWords(TImageDisplayData& d, const TPathSource& s) {
    ShiftWords(d, s, 3 * s.size.width);
}

void ReorderRgb24(TImageDisplayData& d, const TPathSource& s) {
    InBands(s.size, [&](int32_t y, kit::Size band) {
        kit::SwapChannels8uC3R(RowAt(Bytes(s.plane0), s.pitch, y), s.pitch,
                               RowAt(d.convBuf_, s.dib, y), s.dib, band, kRgbToBgr);
    });
    d.pDisplayBits_ = d.convBuf_;
}

void UnpackRgb101010(TImageDisplayData& d, const TPathSource& s) {
    Unpack30BitRgbRows(d, d.UpdateAppliedShift(), s.size);
    d.pDisplayBits_ = d.convBuf_;
}

void PackPlanar3x8(TImageDisplayData& d, const TPathSource& s) {
    if (!HasThreePlanes(d)) return;
    InBands(s.size, [&](int32_t y, kit::Size band) {
        const uint8_t* const planes[3] = {RowAt(Bytes(s.plane0), s.pitch, y),
                                          RowAt(Bytes(d.planes_.data[1]), s.pitch, y),
                                          RowAt(Bytes(d.planes_.data[2]), s.pitch, y)};
        kit::Copy8uP3C3R(planes, s.pitch, RowAt(d.convBuf_, s.dib, y), s.dib, band);
    });
    d.pDisplayBits_ = d.convBuf_;
}

void CopyDib24Rows(TImageDisplayData& d, const TPathSource& s) {
    InBands(s.size, [&](int32_t y, kit::Size band) {
        kit::Copy8uC3R(RowAt(Bytes(s.plane0), s.pitch, y), s.pitch, RowAt(d.convBuf_, s.dib, y),
                       s.dib, band);
    });
    d.pDisplayBits_ = d.convBuf_;
}

using TWidePacked422Row = int (*)(const uint16_t* src, int srcStep, uint32_t shift, uint8_t* dst,
                                  int dstStep, kit::Size size);
using TPacked422Row = int (*)(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
                              kit::Size size);

// Packed 4:2:2 into B,G,R rows; wider samples are shifted and saturated inside the
// conversion row.
void ConvertPacked422(TImageDisplayData& d, const TPathSource& s, TWidePacked422Row wide,
                      TPacked422Row narrow) {
    if (d.msbIndex_ > 7) {
        const uint32_t shift = static_cast<uint32_t>(d.UpdateAppliedShift());
        InBands(s.size, [&](int32_t y, kit::Size band) {
            wide(RowAt(Words(s.plane0), s.pitch, y), s.pitch, shift, RowAt(d.convBuf_, s.dib, y),
                 s.dib, band);
        });
    } else {
        InBands(s.size, [&](int32_t y, kit::Size band) {
            narrow(RowAt(Bytes(s.plane0), s.pitch, y), s.pitch, RowAt(d.convBuf_, s.dib, y), s.dib,
                   band);
        });
    }
    d.pDisplayBits_ = d.convBuf_;
}

// The swap of each group into Y0 U Y1 V happens inside the conversion row, which swaps the
// last half group of an odd width (U and Y) like every other. The scratch request stays,
// as its failure decides what is shown.
void ConvertYuv422Uyvy(TImageDisplayData& d, const TPathSource& s) {
    if (!d.EnsureTempBuf((s.size.width + 1) / 2, s.size.height, 4)) return;
    ConvertPacked422(d, s, kit::RShiftUyvy422ToBgr16u8uC2C3R, kit::Uyvy422ToBgr8uC2C3R);
}

void ConvertYuv444Uyv(TImageDisplayData& d, const TPathSource& s) {
    d.ConvertPackedYuv444(s.size, kUyvOrder);
}
void ConvertYuv444Yuv(TImageDisplayData& d, const TPathSource& s) {
    d.ConvertPackedYuv444(s.size, kYuvOrder);
}

// Only wider samples request the scratch image, which stays for what its failure shows
// (as cpMonoWords: nothing).
void ConvertYuv422Yuyv(TImageDisplayData& d, const TPathSource& s) {
    if (d.msbIndex_ > 7 && !d.EnsureTempBuf((s.size.width + 1) / 2, s.size.height, 4)) return;
    ConvertPacked422(d, s, kit::RShiftYuv422ToBgr16u8uC2C3R, kit::Yuv422ToBgr8uC2C3R);
}

void ConvertYuv422Planar(TImageDisplayData& d, const TPathSource& s) {
    if (!HasThreePlanes(d)) return;
    const int steps[3] = {s.pitch, s.pitch / 2, s.pitch / 2};
    InBands(s.size, [&](int32_t y, kit::Size band) {
        const uint8_t* const planes[3] = {RowAt(Bytes(s.plane0), steps[0], y),
                                          RowAt(Bytes(d.planes_.data[1]), steps[1], y),
                                          RowAt(Bytes(d.planes_.data[2]), steps[2], y)};
        kit::Yuv422ToBgr8uP3C3R(planes, steps, RowAt(d.convBuf_, s.dib, y), s.dib, band);
    });
    d.pDisplayBits_ = d.convBuf_;
}

// A bitmap handed in at a line pitch of its own: its rows, copied to the bitmap's stride.
void CopyBitmapRows(TImageDisplayData& d, const TPathSource& s) {
    const TBitmapRowLayout rows = BitmapRowLayout(s.size.width, d.dibBitsPerPixel_);
    const kit::Size bytes = {static_cast<int>(rows.pixelBytes), s.size.height};
    const int32_t stride = static_cast<int32_t>(rows.stride);
    InBands(bytes, [&](int32_t y, kit::Size band) {
        kit::Copy8uC1R(RowAt(Bytes(s.plane0), s.pitch, y), s.pitch, RowAt(d.convBuf_, stride, y),
                       stride, band);
    });
    d.pDisplayBits_ = d.convBuf_;
}

// ---- the table ----

// Any format: the row with this format is the fallback, taken when no other row is.
const uint32_t kOtherFormats = ~0u;

struct TConversionPathRow {
    TConversionPath path;
    // How intake picks it: the format, and what else must hold of the image.
    uint32_t format;
    bool (*chosen)(const TImageShape&);
    // What intake stores with it: the drawn bitmap's depth and the source's highest bit.
    int32_t (*dibBitsPerPixel)(const TImageShape&);
    int32_t (*msbIndex)(int32_t bits);
    // Bytes of a source row that it reads at every line pitch; null: no pitch to check, the
    // plane is drawn as it lies.
    int64_t (*sourceRowBytes)(const TImageDisplayData&);
    // The conversion into the conversion buffer; null: none.
    void (*run)(TImageDisplayData&, const TPathSource&);
};

// One row a path, in path order; for an image, the first row that takes it decides.
constexpr TConversionPathRow kConversionPaths[] = {
    {cpNone, kOtherFormats, AnyDepth, BitsAsTheyLie, ByteSamples, nullptr, nullptr},
    {cpMono8Rows, dfMono, Mono8NotBitmapRows, Bits<8>, ByteSamples, PixelRowBytes<1, 1>,
     CopyMono8Rows},
    {cpMono12PackedLowFirst, dfMono12PackedLowFirst, Packed12Bits, Bits<8>, Twelve, NoRows,
     UnpackMono12LowFirst},
    {cpMono12PackedHighFirst, dfMono12PackedHighFirst, Packed12Bits, Bits<8>, Twelve, NoRows,
     UnpackMono12HighFirst},
    {cpMonoWords, dfMono, MonoWords, Bits<8>, BitsLessOne, PixelRowBytes<2, 2>, ShiftMonoWords},
    {cpRgb24, dfRgb24, AnyDepth, Bits<24>, ByteSamples, PixelRowBytes<3, 3>, ReorderRgb24},
    {cpRgb101010, dfRgb101010, AnyDepth, Bits<24>, ThirdOfBits, PixelRowBytes<4, 4>,
     UnpackRgb101010},
    {cpPlanar3x8, dfPlanar3x8, AnyDepth, Bits<24>, ByteSamples, PixelRowBytes<1, 1>, PackPlanar3x8},
    {cpBgr3x16, dfBgr3x16, AnyDepth, Bits<24>, ThirdOfBits, PixelRowBytes<6, 6>, ShiftBgrWords},
    {cpDib24Rows, dfDib, Dib24NotBitmapRows, BitsHandedIn, ByteSamples, PixelRowBytes<3, 3>,
     CopyDib24Rows},
    {cpYuv422Uyvy, dfYuv422Uyvy, AnyDepth, Bits<24>, TenBitsAt20, PixelRowBytes<2, 4>,
     ConvertYuv422Uyvy},
    {cpYuv444Uyv, dfYuv444Uyv, AnyDepth, Bits<24>, ThirdOfBits, PixelRowBytes<3, 6>,
     ConvertYuv444Uyv},
    {cpYuv444Yuv, dfYuv444Yuv, AnyDepth, Bits<24>, ThirdOfBits, PixelRowBytes<3, 6>,
     ConvertYuv444Yuv},
    {cpYuv422Yuyv, dfYuv422Yuyv, AnyDepth, Bits<24>, TenBitsAt20, PixelRowBytes<2, 4>,
     ConvertYuv422Yuyv},
    // The chroma rows, half a pitch apart, then hold their width / 2 samples.
    {cpYuv422Planar, dfYuv422Planar, AnyDepth, Bits<24>, ByteSamples, PixelRowBytes<1, 1>,
     ConvertYuv422Planar},
    {cpBitmapRows, dfDib, BitmapAtOwnPitch, BitsHandedIn, ByteSamples, BitmapRowBytes,
     CopyBitmapRows},
};
constexpr uint32_t kPathCount = sizeof(kConversionPaths) / sizeof(kConversionPaths[0]);

constexpr bool RowsInPathOrder() {
    for (uint32_t i = 0; i < kPathCount; ++i) {
        if (kConversionPaths[i].path != i) return false;
    }
    return kPathCount == cpBitmapRows + 1;
}
// A path's row is found by its value.
static_assert(RowsInPathOrder(), "one row a path, in path order");

// The row of a path; null for a value intake never stores.
const TConversionPathRow* RowOf(uint32_t path) {
    return path < kPathCount ? &kConversionPaths[path] : nullptr;
}

}  // namespace

TPathChoice ChooseConversionPath(uint32_t format, int32_t bitsPerPixel, uint32_t width,
                                 int32_t linePitch) {
    const TImageShape shape = {format, bitsPerPixel, width, linePitch};
    const TConversionPathRow* chosen = &kConversionPaths[cpNone];
    for (const TConversionPathRow& row : kConversionPaths) {
        if (row.format == format && row.chosen(shape)) {
            chosen = &row;
            break;
        }
    }
    return {chosen->path, chosen->dibBitsPerPixel(shape), chosen->msbIndex(bitsPerPixel)};
}

bool IsConvertingPath(uint32_t path) {
    const TConversionPathRow* row = RowOf(path);
    return row && row->run;
}

bool PitchHoldsRows(const TImageDisplayData& d) {
    const TConversionPathRow* row = RowOf(d.conversionPath_);
    return !row || !row->sourceRowBytes || d.linePitch_ >= row->sourceRowBytes(d);
}

void RunConversionPath(TImageDisplayData& d) {
    const TConversionPathRow* row = RowOf(d.conversionPath_);
    void* const plane0 = d.planes_.data[0];
    if (!row || !row->run) {
        // Intake never picks another path; draw the first plane as it lies.
        d.pDisplayBits_ = plane0;
        return;
    }
    const TPathSource source = {{d.imageW_, d.imageH_}, plane0, d.linePitch_, d.dibStride_};
    row->run(d, source);
}

void* TImageDisplayData::EnsureTempBuf(int32_t width, int32_t height, int32_t pixelBytes) {
    // After a failed allocation the same request returns null again without a new attempt.
    if (width == tempBufW_ && height == tempBufH_ && pixelBytes == tempBufPixelBytes_)
        return tempBuf_;
    tempBufW_ = width;
    tempBufH_ = height;
    tempBufPixelBytes_ = pixelBytes;
    kit::Free(tempBuf_);
    tempBuf_ = nullptr;
    switch (pixelBytes) {
        case 2:
            tempBuf_ = kit::Malloc16uC1(width, height, &tempBufStep_);
            break;
        case 3:
            tempBuf_ = kit::Malloc8uC3(width, height, &tempBufStep_);
            break;
        case 4:
            tempBuf_ = kit::Malloc8uC4(width, height, &tempBufStep_);
            break;
        default:
            break;
    }
    if (!tempBuf_) RaiseError(deOutOfMemory);
    return tempBuf_;
}

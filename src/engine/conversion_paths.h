// The conversion paths: one table row each, saying how intake picks the path, what a
// source row of it reads and which routine converts it.
#pragma once

#include <cstdint>

struct TImageDisplayData;

// Values are those kept in TImageDisplayData::conversionPath_.
enum TConversionPath : uint32_t {
    cpNone = 0,                   // no conversion: the first plane is drawn as it lies
    cpMono8Rows = 1,              // dfMono bytes whose rows are not bitmap rows: copied
    cpMono12PackedLowFirst = 2,   // dfMono12PackedLowFirst at 12 bits
    cpMono12PackedHighFirst = 3,  // dfMono12PackedHighFirst at 12 bits
    cpMonoWords = 4,              // dfMono above 8 bits: shifted and saturated
    cpRgb24 = 5,                  // dfRgb24: reordered
    cpRgb101010 = 6,              // dfRgb101010: unpacked
    cpPlanar3x8 = 7,              // dfPlanar3x8: planes to packed
    cpBgr3x16 = 8,                // dfBgr3x16: three words a pixel, shifted and saturated
    cpDib24Rows = 9,              // dfDib at 24 bits whose rows are not bitmap rows: copied
    cpYuv422Uyvy = 10,            // dfYuv422Uyvy
    cpYuv444Uyv = 11,             // dfYuv444Uyv
    cpYuv444Yuv = 12,             // dfYuv444Yuv
    cpYuv422Yuyv = 13,            // dfYuv422Yuyv
    cpYuv422Planar = 14,          // dfYuv422Planar
    cpBitmapRows = 15,            // dfDib at a line pitch other than its stride: rows copied
};

// What intake stores for an image: its path and the depths that go with it.
struct TPathChoice {
    TConversionPath path;
    int32_t dibBitsPerPixel;
    int32_t msbIndex;
};

// The path of an image as handed in, by the table.
TPathChoice ChooseConversionPath(uint32_t format, int32_t bitsPerPixel, uint32_t width,
                                 int32_t linePitch);

// Whether the path converts into the conversion buffer (every path but cpNone).
bool IsConvertingPath(uint32_t path);

// Whether the record's line pitch holds a whole source row of its path. A smaller (or
// negative) pitch would make the loops and the kit read rows the layout does not define.
bool PitchHoldsRows(const TImageDisplayData& d);

// Runs the record's path into the conversion buffer; the frame has checked the planes,
// the buffer and the pitch.
void RunConversionPath(TImageDisplayData& d);

// Image-buffer records: their format codes mapped onto engine formats, and a record handed
// to an engine as a three-entry plane list. Nothing is copied or kept.
#include <cstddef>
#include <cstdint>

#include "rzDisplay.h"

// The host lays the records out; these are the only bytes read.
static_assert(offsetof(ImageBufferRecord, height) == 4, "record layout");
static_assert(offsetof(ImageBufferRecord, width) == 8, "record layout");
static_assert(offsetof(ImageBufferRecord, bufferFormatCode) == 12, "record layout");
static_assert(offsetof(ImageBufferRecord, pixelBase) == 24, "record layout");
static_assert(offsetof(ImageBufferRecord, channelTable) == 40, "record layout");
static_assert(offsetof(ImageBufferChannel, byteOffset) == 0, "channel layout");
static_assert(offsetof(ImageBufferChannel, lineBytes) == 4, "channel layout");
static_assert(sizeof(ImageBufferChannel) == 8204, "channel records follow one another");

namespace {

struct TFormatMapping {
    uint32_t format;
    uint32_t bitsPerPixel;  // 0: not written
};

// Indexed by image-buffer code 0 to 28; format 0xFFFFFFFF marks a code without a mapping.
const uint32_t kUnmapped = 0xFFFFFFFFu;
const TFormatMapping kMappings[29] = {
    {kUnmapped, 0},                 // 0
    {dfMono, 8},                    // 1
    {dfMono, 16},                   // 2
    {dfDib, 32},                    // 3
    {dfYuv422Yuyv, 16},             // 4
    {dfPlanar3x8, 0},               // 5
    {dfMono, 10},                   // 6
    {dfMono, 12},                   // 7
    {dfMono, 14},                   // 8
    {dfDib, 24},                    // 9
    {kUnmapped, 0},                 // 10
    {kUnmapped, 0},                 // 11
    {dfYuv422Planar, 0},            // 12
    {dfBgr3x16, 30},                // 13
    {dfBgr3x16, 36},                // 14
    {dfBgr3x16, 42},                // 15
    {dfBgr3x16, 48},                // 16
    {dfYuv422Uyvy, 16},             // 17
    {dfMono12PackedHighFirst, 12},  // 18
    {kUnmapped, 0},                 // 19
    {dfYuv422Yuyv, 20},             // 20
    {dfYuv422Uyvy, 20},             // 21
    {dfRgb24, 24},                  // 22
    {dfRgb101010, 30},              // 23
    {dfYuv444Uyv, 24},              // 24
    {dfYuv444Uyv, 30},              // 25
    {dfYuv444Yuv, 24},              // 26
    {dfYuv444Yuv, 30},              // 27
    {dfMono12PackedLowFirst, 12},   // 28
};

const int32_t kCodePlanarRgb = 5;
const int32_t kCodePlanarYuv = 12;

// Address arithmetic on integers: a channel may lie below the base.
void* ChannelPlane(void* base, const ImageBufferChannel* table, int k) {
    const int64_t offset = table[k].byteOffset;
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(base) +
                                   static_cast<uintptr_t>(offset));
}

}  // namespace

extern "C" {

void rzDispConvertFormat(int32_t code, uint32_t* format, uint32_t* bitsPerPixel) {
    if (code < 0 || code > 28) return;
    const TFormatMapping& m = kMappings[code];
    if (m.format == kUnmapped) return;
    if (format) *format = m.format;
    if (bitsPerPixel && m.bitsPerPixel != 0) *bitsPerPixel = m.bitsPerPixel;
}

void rzDispSetImageFromImageBuffer(TImageDisplay* display, const ImageBufferRecord* record) {
    if (!display) return;
    // A record without a channel table has no line pitch to read: shown as an empty image,
    // like no record at all.
    if (!record || !record->channelTable) {
        rzDispSetImage(display, nullptr, 0, 0, 8, 0);
        return;
    }
    const int32_t code = record->bufferFormatCode;
    uint32_t format = dfMono;
    uint32_t bitsPerPixel = 8;
    rzDispConvertFormat(code, &format, &bitsPerPixel);

    void* const base = record->pixelBase;
    const ImageBufferChannel* const channels = record->channelTable;
    void* planes[3] = {base, nullptr, nullptr};
    if (code == kCodePlanarRgb) {
        planes[0] = ChannelPlane(base, channels, 2);
        planes[1] = ChannelPlane(base, channels, 1);
        planes[2] = ChannelPlane(base, channels, 0);
    } else if (code == kCodePlanarYuv) {
        for (int k = 0; k < 3; ++k) planes[k] = ChannelPlane(base, channels, k);
    }
    rzDispSetImageEx(display, planes, 3, format, record->width, record->height,
                     static_cast<int32_t>(bitsPerPixel),
                     static_cast<int32_t>(channels[0].lineBytes));
}

}  // extern "C"

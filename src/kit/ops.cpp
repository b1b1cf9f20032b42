// Image operations: argument checks, then one row function per row.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kit/kit.h"
#include "kit/kit_internal.h"

namespace kit {
namespace {

// Checks image arguments, then walks the image row by row, handing each row to a function taken
// from the Rows() table, or to memcpy for plain copies. Most public functions only choose a row
// function and the bytes per pixel, and go through EachRow, which runs Check first. Planar
// sources, the four-channel swap, the two-stage conversion and the packed stream have loops of
// their own because their rows do not fit one source pointer plus one destination pointer. Steps
// count bytes while sizes count pixels, and a failed check returns its status before any pixel is
// written.
template <typename T>
const T* RowAt(const T* base, int step, int y) {
    // The offset is added to a byte pointer because the step is in bytes even when T is wider.
    // Widening before the multiply keeps large images from overflowing int: step 100000 at row
    // 30000 is 3,000,000,000.
    return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(base) +
                                      static_cast<ptrdiff_t>(step) * y);
}
template <typename T>
T* RowAt(T* base, int step, int y) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(base) +
                                static_cast<ptrdiff_t>(step) * y);
}

// The step must cover the pixels of one row; padding beyond them is allowed. Five pixels of 3
// bytes need a step of at least 15. The product is taken in 64 bits so that a huge width cannot
// wrap and pass.
bool StepHolds(int step, Size size, int pixelBytes) {
    return static_cast<int64_t>(step) >= static_cast<int64_t>(size.width) * pixelBytes;
}

// The checks every operation makes before it touches memory.
int Check(const void* src, int srcStep, int srcPixelBytes, const void* dst, int dstStep,
          int dstPixelBytes, Size size) {
    if (!src || !dst) return kStatusNullPtr;
    // Must come before the step test: with a width of 0 or less, StepHolds would accept a step of
    // 0.
    if (size.width < 1 || size.height < 1) return kStatusBadSize;
    if (!StepHolds(srcStep, size, srcPixelBytes) || !StepHolds(dstStep, size, dstPixelBytes))
        return kStatusBadStep;
    return kStatusOk;
}

// A channel order: given, and each entry one of the channels.
int CheckOrder(const int* order, int channels) {
    if (!order) return kStatusNullPtr;
    // Only the range is tested, so an order may repeat a channel: {0, 0, 0} passes, {0, 1, 3}
    // fails for three channels.
    for (int k = 0; k < channels; ++k)
        if (order[k] < 0 || order[k] >= channels) return kStatusBadArgument;
    return kStatusOk;
}

int CopyRows(const void* src, int srcStep, void* dst, int dstStep, Size size, int pixelBytes) {
    const int status = Check(src, srcStep, pixelBytes, dst, dstStep, pixelBytes, size);
    if (status != kStatusOk) return status;
    const size_t rowBytes = static_cast<size_t>(size.width) * pixelBytes;
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    // Without padding on either side the image is one block: 4 x 10 pixels of 3 bytes with both
    // steps 12 become a single copy of 120 bytes. With padding, the loop below copies pixel bytes
    // only, so the destination's padding keeps its contents.
    if (srcStep == dstStep && rowBytes == static_cast<size_t>(srcStep)) {
        std::memcpy(d, s, rowBytes * size.height);
        return kStatusOk;
    }
    for (int y = 0; y < size.height; ++y)
        std::memcpy(RowAt(d, dstStep, y), RowAt(s, srcStep, y), rowBytes);
    return kStatusOk;
}

// Checks, then fn(src row, dst row, width, args...) for every row.
template <typename TSrc, typename TDst, typename TRow, typename... TArgs>
int EachRow(const TSrc* src, int srcStep, int srcPixelBytes, TDst* dst, int dstStep,
            int dstPixelBytes, Size size, TRow fn, TArgs... args) {
    const int status = Check(src, srcStep, srcPixelBytes, dst, dstStep, dstPixelBytes, size);
    if (status != kStatusOk) return status;
    for (int y = 0; y < size.height; ++y)
        fn(RowAt(src, srcStep, y), RowAt(dst, dstStep, y), size.width, args...);
    return kStatusOk;
}

int Planar422Rows(const uint8_t* const planes[3], const int steps[3], uint8_t* dst, int dstStep,
                  Size size, row::PlanarYuvRow* fn) {
    if (!planes || !steps || !planes[0] || !planes[1] || !planes[2]) return kStatusNullPtr;
    // Covers the first plane and the destination only; the other two planes have steps of their
    // own, tested below.
    const int status = Check(planes[0], steps[0], 1, dst, dstStep, 3, size);
    if (status != kStatusOk) return status;
    // The second and third planes hold half as many samples per row, one byte each, so a width of
    // 640 needs steps of at least 320 there. They are halved across only: the loop advances all
    // three planes by one row per output row.
    const int chromaWidth = size.width / 2;
    if (steps[1] < chromaWidth || steps[2] < chromaWidth) return kStatusBadStep;
    for (int y = 0; y < size.height; ++y)
        fn(RowAt(planes[0], steps[0], y), RowAt(planes[1], steps[1], y),
           RowAt(planes[2], steps[2], y), RowAt(dst, dstStep, y), size.width);
    return kStatusOk;
}

}  // namespace

// Copies go straight to memcpy, which the C runtime already runs at full memory speed.
int Copy8uC1R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size) {
    return CopyRows(src, srcStep, dst, dstStep, size, 1);
}
int Copy8uC3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size) {
    return CopyRows(src, srcStep, dst, dstStep, size, 3);
}
int Copy16uC1R(const uint16_t* src, int srcStep, uint16_t* dst, int dstStep, Size size) {
    return CopyRows(src, srcStep, dst, dstStep, size, 2);
}

int SwapChannels8uC3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size,
                      const int order[3]) {
    // The image checks come before the order's.
    int status = Check(src, srcStep, 3, dst, dstStep, 3, size);
    if (status == kStatusOk) status = CheckOrder(order, 3);
    if (status != kStatusOk) return status;
    // EachRow repeats the image checks with the same arguments, so they pass again; the order had
    // to be tested before any row ran.
    return EachRow(src, srcStep, 3, dst, dstStep, 3, size, Rows().swapChannels3, order);
}

// Source and destination are the same rows here, so the row function must accept both pointers
// being equal.
int SwapChannels8uC3IR(uint8_t* image, int step, Size size, const int order[3]) {
    return SwapChannels8uC3R(image, step, image, step, size, order);
}

int SwapChannels8uC4IR(uint8_t* image, int step, Size size, const int order[4]) {
    int status = Check(image, step, 4, image, step, 4, size);
    if (status == kStatusOk) status = CheckOrder(order, 4);
    if (status != kStatusOk) return status;
    // This row function takes a single pointer and works in place, so it cannot go through
    // EachRow, which passes two.
    const auto fn = Rows().swapChannels4;
    for (int y = 0; y < size.height; ++y) fn(RowAt(image, step, y), size.width, order);
    return kStatusOk;
}

int RShiftC16uC1R(const uint16_t* src, int srcStep, uint32_t shift, uint16_t* dst, int dstStep,
                  Size size) {
    return EachRow(src, srcStep, 2, dst, dstStep, 2, size, Rows().rshift16, shift);
}

int RShiftC16uC1IR(uint32_t shift, uint16_t* image, int step, Size size) {
    return RShiftC16uC1R(image, step, shift, image, step, size);
}

int Convert16u8uC1R(const uint16_t* src, int srcStep, uint8_t* dst, int dstStep, Size size) {
    return EachRow(src, srcStep, 2, dst, dstStep, 1, size, Rows().convert16u8u);
}

int Copy8uP3C3R(const uint8_t* const planes[3], int srcStep, uint8_t* dst, int dstStep, Size size) {
    if (!planes || !planes[0] || !planes[1] || !planes[2]) return kStatusNullPtr;
    // One step serves all three planes, so testing it against the first plane covers the others.
    const int status = Check(planes[0], srcStep, 1, dst, dstStep, 3, size);
    if (status != kStatusOk) return status;
    const auto fn = Rows().planesToPacked3;
    for (int y = 0; y < size.height; ++y)
        fn(RowAt(planes[0], srcStep, y), RowAt(planes[1], srcStep, y), RowAt(planes[2], srcStep, y),
           RowAt(dst, dstStep, y), size.width);
    return kStatusOk;
}

int YuvToRgb8uC3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size) {
    return EachRow(src, srcStep, 3, dst, dstStep, 3, size, Rows().yuv444ToRgb);
}

int Yuv422ToRgb8uC2C3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size) {
    // Two source bytes per pixel: a width of 640 needs a source step of 1280 and a destination
    // step of 1920.
    return EachRow(src, srcStep, 2, dst, dstStep, 3, size, Rows().yuyv422ToRgb);
}

int Yuv422ToRgb8uP3C3R(const uint8_t* const planes[3], const int steps[3], uint8_t* dst,
                       int dstStep, Size size) {
    return Planar422Rows(planes, steps, dst, dstStep, size, Rows().yuv422PToRgb);
}

int YuvToBgr8uC3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size,
                  const int order[3]) {
    // The order is tested before the image here, so a bad order is reported even when the image
    // arguments are bad too.
    const int status = CheckOrder(order, 3);
    if (status != kStatusOk) return status;
    return EachRow(src, srcStep, 3, dst, dstStep, 3, size, Rows().yuv444ToBgr, order);
}

int Yuv422ToBgr8uC2C3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size) {
    return EachRow(src, srcStep, 2, dst, dstStep, 3, size, Rows().yuyv422ToBgr);
}

int Uyvy422ToBgr8uC2C3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size) {
    return EachRow(src, srcStep, 2, dst, dstStep, 3, size, Rows().uyvy422ToBgr);
}

int Yuv422ToBgr8uP3C3R(const uint8_t* const planes[3], const int steps[3], uint8_t* dst,
                       int dstStep, Size size) {
    return Planar422Rows(planes, steps, dst, dstStep, size, Rows().yuv422PToBgr);
}

int RShiftYuv422ToBgr16u8uC2C3R(const uint16_t* src, int srcStep, uint32_t shift, uint8_t* dst,
                                int dstStep, Size size) {
    // Each pixel takes two 16-bit words, hence 4 source bytes, though src points to uint16_t.
    return EachRow(src, srcStep, 4, dst, dstStep, 3, size, Rows().yuyv16ToBgr, shift);
}

int RShiftUyvy422ToBgr16u8uC2C3R(const uint16_t* src, int srcStep, uint32_t shift, uint8_t* dst,
                                 int dstStep, Size size) {
    return EachRow(src, srcStep, 4, dst, dstStep, 3, size, Rows().uyvy16ToBgr, shift);
}

int RShiftConvert16u8uC1R(const uint16_t* src, int srcStep, uint32_t shift, uint8_t* dst,
                          int dstStep, Size size) {
    return EachRow(src, srcStep, 2, dst, dstStep, 1, size, Rows().rshiftConvert16u8u, shift);
}

// Works in two stages through yuv, a caller-supplied image of the same size with 3 bytes per
// pixel, which is left holding the shifted, reordered 8-bit pixels.
int RShiftYuvToBgr16u8uC3R(const uint16_t* src, int srcStep, uint32_t shift, const int order[3],
                           uint8_t* yuv, int yuvStep, uint8_t* dst, int dstStep, Size size) {
    int status = Check(src, srcStep, 6, dst, dstStep, 3, size);
    if (status == kStatusOk) status = Check(src, srcStep, 6, yuv, yuvStep, 3, size);
    if (status == kStatusOk) status = CheckOrder(order, 3);
    if (status != kStatusOk) return status;
    const RowFunctions& rows = Rows();
    const bool inOrder = order[0] == 0 && order[1] == 1 && order[2] == 2;
    const int kYuvOrder[3] = {0, 1, 2};
    for (int y = 0; y < size.height; ++y) {
        uint8_t* yuvRow = RowAt(yuv, yuvStep, y);
        // Narrowing treats channels alike, so the row is passed as 3 * width single samples: 100
        // pixels become 300.
        rows.rshiftConvert16u8u(RowAt(src, srcStep, y), yuvRow, 3 * size.width, shift);
        // Reordering happens in place in yuv, which is why the conversion after it is given the
        // identity order; passing the caller's order there would apply it twice.
        if (!inOrder) rows.swapChannels3(yuvRow, yuvRow, size.width, order);
        rows.yuv444ToBgr(yuvRow, RowAt(dst, dstStep, y), size.width, kYuvOrder);
    }
    return kStatusOk;
}

int Packed12To8uC1R(const uint8_t* stream, int64_t first, uint32_t shift, uint8_t* dst, int dstStep,
                    Size size, bool highFirst) {
    // The stream has no step, so the width stands in for one: it meets the source step test by
    // construction, leaving the null, size and destination tests to do their work.
    const int status = Check(stream, size.width, 1, dst, dstStep, 1, size);
    if (status != kStatusOk) return status;
    if (first < 0) return kStatusBadArgument;
    const auto fn = Rows().packed12To8u;
    // Rows follow one another in the stream without padding, located by sample index rather than
    // by pointer. With first 10 and width 100, row 2 starts at sample 210. The index is 64-bit so
    // long streams do not overflow it.
    for (int y = 0; y < size.height; ++y)
        fn(stream, first + static_cast<int64_t>(size.width) * y, RowAt(dst, dstStep, y), size.width,
           shift, highFirst);
    return kStatusOk;
}

int Unpack101010To8uC3R(const uint8_t* src, int srcStep, uint32_t shift, uint8_t* dst, int dstStep,
                        Size size) {
    return EachRow(src, srcStep, 4, dst, dstStep, 3, size, Rows().unpack101010, shift);
}

}  // namespace kit

// Imaging kit: the pixel operations the display engine rests on.
// Flat functions; sizes and regions as small structs; an int status, 0 for success.
// Every pixel operation has a scalar reference; SIMD variants are picked at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

struct Size {
    int32_t width;
    int32_t height;
};

struct Rect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

enum : int {
    kStatusOk = 0,
    kStatusNullPtr = -8,
    kStatusBadSize = -6,
    kStatusBadStep = -14,
    kStatusBadArgument = -5,
    kStatusNoMemory = -9,
    kStatusCpuNotSupported = -1001,
};

// Resize interpolation codes.
enum : int {
    kInterNearest = 1,
    kInterLinear = 2,
    kInterCubic = 4,
};

// ---- allocation: rows aligned to 64 bytes, step = row bytes rounded up to 64 ----
// Null for a width or height below 1, for a size that does not fit 32 bits, or without memory.
uint8_t* Malloc8uC1(int width, int height, int* step);
uint8_t* Malloc8uC3(int width, int height, int* step);
uint8_t* Malloc8uC4(int width, int height, int* step);
uint16_t* Malloc16uC1(int width, int height, int* step);
// Null below 1 byte or without memory.
uint8_t* MallocBlock(int bytes);
// Frees an image or a block; null is ignored.
void Free(void* p);

// Test seam: when set, an allocation fails (returns null) whenever the hook returns true.
// Never set in production code.
using AllocFailHook = bool (*)(size_t bytes);
void SetAllocFailHook(AllocFailHook hook);

// ---- copies ----
int Copy8uC1R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size);
int Copy8uC3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size);
int Copy16uC1R(const uint16_t* src, int srcStep, uint16_t* dst, int dstStep, Size size);

// ---- channel reorder: dst channel k = src channel order[k] ----
int SwapChannels8uC3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size,
                      const int order[3]);  // src may equal dst
int SwapChannels8uC3IR(uint8_t* image, int step, Size size, const int order[3]);
int SwapChannels8uC4IR(uint8_t* image, int step, Size size, const int order[4]);

// ---- 16-bit ----
int RShiftC16uC1R(const uint16_t* src, int srcStep, uint32_t shift, uint16_t* dst, int dstStep,
                  Size size);
int RShiftC16uC1IR(uint32_t shift, uint16_t* image, int step, Size size);
// Saturating: values above 255 become 255.
int Convert16u8uC1R(const uint16_t* src, int srcStep, uint8_t* dst, int dstStep, Size size);

// ---- planes to packed: byte k of a pixel from plane k; one step serves all planes ----
int Copy8uP3C3R(const uint8_t* const planes[3], int srcStep, uint8_t* dst, int dstStep, Size size);

// ---- YUV to R,G,B (output bytes R, G, B) ----
// U' = U - 128, V' = V - 128; R = Y + 1.140 V', G = Y - 0.394 U' - 0.581 V', B = Y + 2.032 U'.
int YuvToRgb8uC3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size);  // Y U V
int Yuv422ToRgb8uC2C3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
                       Size size);  // Y0 U Y1 V
int Yuv422ToRgb8uP3C3R(const uint8_t* const planes[3], const int steps[3], uint8_t* dst,
                       int dstStep, Size size);

// ---- one pass where steps would chain ----
// YUV to B,G,R (output bytes B, G, R): the bytes of the R,G,B conversion followed by a
// {2, 1, 0} reorder. Packed 4:4:4 takes Y, U, V from source channels order[0..2], as a
// reorder by `order` before the conversion would.
int YuvToBgr8uC3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size,
                  const int order[3]);
int Yuv422ToBgr8uC2C3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
                       Size size);  // Y0 U Y1 V
// U Y0 V Y1: as a {1, 0, 3, 2} reorder of every group, the last half group included, then
// the Y0 U Y1 V conversion.
int Uyvy422ToBgr8uC2C3R(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, Size size);
int Yuv422ToBgr8uP3C3R(const uint8_t* const planes[3], const int steps[3], uint8_t* dst,
                       int dstStep, Size size);
// Packed 4:2:2 in 16-bit samples: each sample min(sample >> shift, 255), then as the byte
// conversions above.
int RShiftYuv422ToBgr16u8uC2C3R(const uint16_t* src, int srcStep, uint32_t shift, uint8_t* dst,
                                int dstStep, Size size);  // Y0 U Y1 V
int RShiftUyvy422ToBgr16u8uC2C3R(const uint16_t* src, int srcStep, uint32_t shift, uint8_t* dst,
                                 int dstStep, Size size);  // U Y0 V Y1
// min(src >> shift, 255): a right shift, then the saturating 16-to-8 conversion.
int RShiftConvert16u8uC1R(const uint16_t* src, int srcStep, uint32_t shift, uint8_t* dst,
                          int dstStep, Size size);
// 16-bit samples, three per pixel, to B,G,R: yuv gets the Y, U, V bytes min(sample order[k]
// >> shift, 255), then dst their conversion; one row at a time, so yuv stays in the cache.
int RShiftYuvToBgr16u8uC3R(const uint16_t* src, int srcStep, uint32_t shift, const int order[3],
                           uint8_t* yuv, int yuvStep, uint8_t* dst, int dstStep, Size size);

// ---- unpacking ----
// Packed 12-bit grey, two pixels in three bytes B0 B1 B2 of one unpadded stream: the odd
// pixel is (B1 >> 4) | (B2 << 4); the even one B0 | (B1 & 0x0F) << 8, or with highFirst
// (B0 << 4) | (B1 & 0x0F). Row y of dst gets min(pixel >> shift, 255) of stream pixels
// first + y * width on.
int Packed12To8uC1R(const uint8_t* stream, int64_t first, uint32_t shift, uint8_t* dst, int dstStep,
                    Size size, bool highFirst);
// 32-bit little-endian words to three bytes: bits 20-29, 10-19 and 0-9 become bytes 0, 1
// and 2, each min(channel >> shift, 255); bits 30 and 31 are ignored.
int Unpack101010To8uC3R(const uint8_t* src, int srcStep, uint32_t shift, uint8_t* dst, int dstStep,
                        Size size);

// ---- square-pixel resize ----
int ResizeGetBufSize(Rect srcRoi, Rect dstRoi, int channels, int interpolation, int* bytes);
int ResizeSqrPixel8uC1R(const uint8_t* src, Size srcSize, int srcStep, Rect srcRoi, uint8_t* dst,
                        int dstStep, Rect dstRoi, double xFactor, double yFactor, double xShift,
                        double yShift, int interpolation, uint8_t* buffer);
int ResizeSqrPixel8uC3R(const uint8_t* src, Size srcSize, int srcStep, Rect srcRoi, uint8_t* dst,
                        int dstStep, Rect dstRoi, double xFactor, double yFactor, double xShift,
                        double yShift, int interpolation, uint8_t* buffer);
int ResizeSqrPixel8uC4R(const uint8_t* src, Size srcSize, int srcStep, Rect srcRoi, uint8_t* dst,
                        int dstStep, Rect dstRoi, double xFactor, double yFactor, double xShift,
                        double yShift, int interpolation, uint8_t* buffer);

// ---- processor dispatch ----
int GetCpuType();          // processor-class code, 0 when it cannot be determined
int InitCpu(int cpuType);  // start-up for a class; non-zero when this processor cannot run it
int Init();                // automatic start-up: best path for the running processor

// Code paths, from the plain C reference up. Tests force each one to compare it with the
// reference; a start-up picks one through the same selection.
enum class CodePath : int { kScalar = 0, kSse2 = 1, kSsse3 = 2, kAvx2 = 3 };
// Non-zero (kStatusCpuNotSupported) when this processor cannot run the path; nothing changes then.
int SelectCodePath(CodePath path);
CodePath SelectedCodePath();

}  // namespace kit

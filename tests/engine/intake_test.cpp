// Image hand-over: path choice, bitmap header, palette, plane list and failure paths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/global_memory.h"
#include "engine/image_display.h"
#include "kit/kit.h"
#include "rzDisplay.h"

namespace {

// Drives the engine's public rzDisp calls with a null window, then reads the engine's internal
// data to see what each hand-over decided. Each test owns an Engine whose destructor deinitialises
// the display on every way out, so no image state passes between tests. A hand-over picks the
// conversion path and builds the header and palette, and rzDispGetImage then yields the bits to
// draw. The failure tests swap process-wide allocation seams, which must be restored before
// another test runs.
struct Engine {
    TImageDisplay* d = rzDispInit(nullptr);
    ~Engine() { rzDispDeinit(&d); }
    TImageDisplayData& data() { return *d->data(); }
};

// The first four fields go into the hand-over and the last four must come out of it. For deep
// samples on a converting path, msb is the index of the top bit: 12-bit grey gives 11, and 30 bits
// over three channels give 30 / 3 - 1 = 9. The stride is one row at dibBits rounded up to 4 bytes,
// so 641 x 3 = 1923 becomes 1924.
struct PathCase {
    uint32_t format;
    int32_t bits;
    uint32_t width;
    int32_t pitch;
    uint32_t path;
    int32_t dibBits;
    int32_t msb;
    int32_t stride;
};

TEST(Intake, PathTable) {
    // Neighbouring rows mostly vary one input to pin down a choice. A 24-bit dfDib of width 640
    // stays on path 0 at pitch 1920, which equals its stride, and moves to path 9 at 2048. An
    // 8-bit dfMono of width 642 takes path 1 because its pitch of 642 is not the stride of 644.
    const PathCase cases[] = {
        {dfDib, 24, 640, 1920, 0, 24, 7, 1920},
        {dfDib, 24, 640, 2048, 9, 24, 7, 1920},
        {dfDib, 24, 641, 1923, 9, 24, 7, 1924},
        {dfDib, 32, 10, 40, 0, 32, 7, 40},
        {dfPlanar3x8, 8, 10, 10, 7, 24, 7, 32},
        {dfMono, 8, 640, 640, 0, 8, 7, 640},
        {dfMono, 8, 642, 642, 1, 8, 7, 644},
        {dfMono, 8, 640, 1280, 1, 8, 7, 640},
        {dfMono, 6, 64, 64, 0, 8, 7, 64},
        {dfMono, -3, 64, 64, 0, 8, 7, 64},
        {dfMono, 12, 64, 128, 4, 8, 11, 64},
        {dfMono, 16, 64, 128, 4, 8, 15, 64},
        {dfYuv422Yuyv, 20, 64, 256, 13, 24, 9, 192},
        {dfYuv422Yuyv, 16, 64, 128, 13, 24, 7, 192},
        {dfYuv422Planar, 16, 64, 64, 14, 24, 7, 192},
        {dfBgr3x16, 48, 8, 48, 8, 24, 15, 24},
        {dfBgr3x16, 30, 8, 48, 8, 24, 9, 24},
        {dfYuv422Uyvy, 20, 64, 256, 10, 24, 9, 192},
        {dfYuv422Uyvy, 16, 64, 128, 10, 24, 7, 192},
        {dfMono12PackedHighFirst, 12, 64, 96, 3, 8, 11, 64},
        {dfMono12PackedHighFirst, 8, 64, 64, 0, 8, 7, 64},
        {dfRgb24, 32, 5, 20, 5, 24, 7, 16},
        {dfYuv444Uyv, 24, 4, 12, 11, 24, 7, 12},
        {dfYuv444Uyv, 30, 4, 24, 11, 24, 9, 12},
        {dfYuv444Yuv, 30, 4, 24, 12, 24, 9, 12},
        {dfRgb101010, 30, 4, 16, 6, 24, 9, 12},
        {dfMono12PackedLowFirst, 12, 64, 96, 2, 8, 11, 64},
        {dfMono12PackedLowFirst, 16, 64, 128, 0, 16, 7, 128},
        {13, 8, 64, 64, 0, 8, 7, 64},
        {13, 24, 5, 15, 0, 24, 7, 16},  // no 24-bit pitch test above code 12
        {dfDib, 16, 5, 12, 0, 16, 7, 12},
        {dfDib, 0, 64, 8, 0, 1, 7, 64},  // byte-per-pixel arithmetic even at 1 bit
    };
    Engine e;
    std::vector<uint8_t> pixels(1 << 16);
    for (const PathCase& c : cases) {
        void* planes[3] = {pixels.data(), pixels.data(), pixels.data()};
        rzDispSetImageEx(e.d, planes, 3, c.format, c.width, 4, c.bits, c.pitch);
        SCOPED_TRACE(testing::Message() << "format " << c.format << " bits " << c.bits << " width "
                                        << c.width << " pitch " << c.pitch);
        EXPECT_EQ(e.data().conversionPath_, c.path);
        EXPECT_EQ(e.data().dibBitsPerPixel_, c.dibBits);
        EXPECT_EQ(e.data().msbIndex_, c.msb);
        EXPECT_EQ(e.data().dibStride_, c.stride);
        // Rounds up to whole bytes, so a 1-bit bitmap counts (1 + 7) / 8 = 1 byte per pixel.
        EXPECT_EQ(e.data().bytesPerPixel_, (c.dibBits + 7) / 8);
    }
    EXPECT_EQ(rzDispGetError(e.d), 0u);
}

// blockBytes is the 40-byte header plus 4 bytes per slot: 2 slots at 1 bit, 16 at 4 bits, 256 at 8
// bits, 12 at 15 and 16 bits, none at 24 and 32. headerWidth is the stride in pixels, so 5 pixels
// of 16 bits take 10 bytes, are padded to 12 and count as 6.
struct HeaderCase {
    int32_t bits;
    uint32_t width;
    SIZE_T blockBytes;
    WORD bitCount;
    DWORD compression;
    LONG headerWidth;
};

TEST(Intake, BitmapHeader) {
    const HeaderCase cases[] = {
        {0, 64, 48, 1, BI_RGB, 64},  // 1 bit; stride 64 bytes counts as 64 header pixels
        {1, 64, 48, 1, BI_RGB, 64},       {4, 64, 104, 4, BI_RGB, 64},
        {8, 64, 1064, 8, BI_RGB, 64},     {15, 5, 88, 16, BI_BITFIELDS, 6},
        {16, 5, 88, 16, BI_BITFIELDS, 6}, {24, 4, 40, 24, BI_RGB, 4},
        {32, 3, 40, 32, BI_RGB, 3},
    };
    Engine e;
    std::vector<uint8_t> pixels(4096);
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.bits);
        // The pitch is four bytes per pixel at every depth, which shows that the header width
        // comes from the bitmap's stride: the 16-bit row arrives at pitch 20 and still gives 12 /
        // 2 = 6.
        rzDispSetImage(e.d, pixels.data(), c.width, 7, c.bits, c.width * 4);
        ASSERT_NE(e.data().pBmi_, nullptr);
        EXPECT_EQ(GlobalSize(e.data().hBmi_.get()), c.blockBytes);
        const BITMAPINFOHEADER& h = e.data().pBmi_->bmiHeader;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, c.headerWidth);
        // A negative height marks a top-down bitmap, so the first row in memory is the top one.
        EXPECT_EQ(h.biHeight, -7);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bitCount);
        EXPECT_EQ(h.biCompression, c.compression);
        EXPECT_EQ(h.biSizeImage, 0u);
        EXPECT_EQ(h.biClrUsed, 0u);
        const DWORD* slots = reinterpret_cast<const DWORD*>(e.data().pBmi_->bmiColors);
        const size_t count = (c.blockBytes - 40) / 4;
        for (size_t i = 0; i < count; ++i) {
            // Zero stands for all 16 slots at 4 bits and for the 9 slots that follow the three
            // masks at 15 and 16 bits.
            DWORD expected = 0;
            if (c.bits <= 1) expected = i == 1 ? 0x00FFFFFF : 0;
            // Equal blue, green and red bytes make a grey ramp: slot 5 holds 0x050505.
            if (c.bits == 8) expected = static_cast<DWORD>(i * 0x010101);
            static const DWORD masks16[3] = {0xF800, 0x07E0, 0x001F};
            static const DWORD masks15[3] = {0x7C00, 0x03E0, 0x001F};
            if (c.bits == 16 && i < 3) expected = masks16[i];
            if (c.bits == 15 && i < 3) expected = masks15[i];
            EXPECT_EQ(slots[i], expected) << "slot " << i;
        }
    }
}

// The header is built during the hand-over, so the mode and display rectangle are set first.
// Interpolating, the 321-pixel width is padded to 324 bytes, which is 324 pixels at 8 bits;
// without it the image's own 100 x 50 counts.
TEST(Intake, HeaderFollowsDisplayRectangleWhenInterpolating) {
    Engine e;
    std::vector<uint8_t> pixels(100 * 50);
    rzDispSetInterpolationMode(e.d, 1);
    rzDispSetDisplayRectangle(e.d, 0, 0, 321, 200);
    rzDispSetImage(e.d, pixels.data(), 100, 50, 8, 100);
    EXPECT_EQ(e.data().pBmi_->bmiHeader.biWidth, 324);
    EXPECT_EQ(e.data().pBmi_->bmiHeader.biHeight, -200);
    rzDispSetInterpolationMode(e.d, 0);
    rzDispSetImage(e.d, pixels.data(), 100, 50, 8, 100);
    EXPECT_EQ(e.data().pBmi_->bmiHeader.biWidth, 100);
    EXPECT_EQ(e.data().pBmi_->bmiHeader.biHeight, -50);
}

TEST(Intake, GreyPaletteMadeOnceAndKept) {
    Engine e;
    std::vector<uint8_t> pixels(64);
    EXPECT_EQ(e.data().hPalette_.get(), nullptr);
    rzDispSetImage(e.d, pixels.data(), 8, 8, 8, 8);
    HPALETTE first = e.data().hPalette_.get();
    ASSERT_NE(first, nullptr);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(first, 0, 256, entries), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(entries[i].peRed, i);
        EXPECT_EQ(entries[i].peGreen, i);
        EXPECT_EQ(entries[i].peBlue, i);
    }
    rzDispSetImage(e.d, pixels.data(), 8, 8, 8, 8);
    // The same handle means the second hand-over neither leaked nor replaced the first palette.
    EXPECT_EQ(e.data().hPalette_.get(), first);
}

TEST(Intake, HandOverResetsBitmapRectangleAndMarksBitsStale) {
    Engine e;
    std::vector<uint8_t> pixels(64);
    rzDispSetBitmapRectangle(e.d, 1, 2, 3, 4);
    rzDispSetImage(e.d, pixels.data(), 8, 6, 8, 8);
    EXPECT_EQ(e.data().bitmapX_, 0);
    EXPECT_EQ(e.data().bitmapY_, 0);
    EXPECT_EQ(e.data().bitmapW_, 8);
    EXPECT_EQ(e.data().bitmapH_, 6);
    void* bits = nullptr;
    rzDispGetImage(e.d, &bits, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bits, pixels.data());  // path 0 draws the caller's plane itself
    // rzDispGetImage fills this field, and the next hand-over must clear it, or a drawing could go
    // on using the previous caller's pixels.
    EXPECT_EQ(e.data().pDisplayBits_, pixels.data());
    std::vector<uint8_t> other(64);
    rzDispSetImage(e.d, other.data(), 8, 6, 8, 8);
    EXPECT_EQ(e.data().pDisplayBits_, nullptr);
}

// The arrays stay uninitialised because only their addresses are compared; the converted bits are
// never asked for here.
TEST(Intake, PlaneListCopiedAndReusedWhileCountUnchanged) {
    Engine e;
    uint8_t a[64], b[64], c[64];
    void* planes[3] = {a, b, c};
    rzDispSetImageEx(e.d, planes, 3, dfPlanar3x8, 8, 8, 24, 8);
    void** held = e.data().planes_.data;
    ASSERT_EQ(e.data().planes_.count, 3u);
    planes[0] = c;  // the engine copied the pointers
    EXPECT_EQ(held[0], a);
    EXPECT_EQ(held[2], c);
    rzDispSetImageEx(e.d, planes, 3, dfPlanar3x8, 8, 8, 24, 8);
    // An unchanged count of 3 keeps the array and overwrites its entries, so held stays valid and
    // its first entry is now c.
    EXPECT_EQ(e.data().planes_.data, held);
    EXPECT_EQ(e.data().planes_.data[0], c);

    rzDispSetImageEx(e.d, planes, 0, dfMono, 8, 8, 8, 8);
    EXPECT_EQ(e.data().planes_.count, 0u);
    EXPECT_EQ(e.data().planes_.data, nullptr);
    // Starts as a non-null pointer so that the null checked below must have been written by the
    // call.
    void* bits = a;
    rzDispGetImage(e.d, &bits, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bits, nullptr);
}

// Three 24-bit pixels take 9 bytes, padded to a stride of 12. The buffer is then 12 / 3 = 4 pixels
// wide, and its 12-byte rows are spaced 64 bytes apart.
TEST(Intake, ConversionBufferSizedFromStrideAndReused) {
    Engine e;
    std::vector<uint8_t> pixels(4096);
    void* planes[3] = {pixels.data(), pixels.data(), pixels.data()};
    rzDispSetImageEx(e.d, planes, 3, dfPlanar3x8, 3, 5, 24, 3);
    EXPECT_EQ(e.data().dibStride_, 12);
    EXPECT_EQ(e.data().convBufW_, 4);
    EXPECT_EQ(e.data().convBufH_, 5);
    EXPECT_EQ(e.data().convBufStep_, 64);
    uint8_t* buf = e.data().convBuf_;
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buf) % 64, 0u);
    // Path 0 leaves it alone; a converting image of the same buffer size keeps it.
    rzDispSetImage(e.d, pixels.data(), 8, 8, 8, 8);
    EXPECT_EQ(e.data().convBuf_, buf);
    rzDispSetImageEx(e.d, planes, 3, dfRgb24, 4, 5, 24, 12);
    EXPECT_EQ(e.data().convBuf_, buf);
    rzDispSetImageEx(e.d, planes, 3, dfRgb24, 9, 5, 24, 27);
    // Width 9 needs 27 bytes, padded to 28, and the integer division drops the remainder to give
    // 9. The buffer may have moved by now, so buf is no longer compared.
    EXPECT_EQ(e.data().convBufW_, 28 / 3);
}

// Fails every allocation while it is installed.
bool FailAll(size_t) { return true; }
// Has the signature and calling convention of GlobalAlloc so that it fits the seam, and signals
// failure as the real function does, with null.
HGLOBAL WINAPI FailGlobalAlloc(UINT, SIZE_T) { return nullptr; }

// Declared first in a test, so it is destroyed after the Engine and puts both seams back however
// the test ends. A seam left in place would make allocations fail in later tests.
struct SeamReset {
    ~SeamReset() {
        kit::SetAllocFailHook(nullptr);
        rzengine::g_globalAlloc = ::GlobalAlloc;
    }
};

// The engine remembers the size it tried even when the allocation failed. Width 8 gives a stride
// of 24 both times, so only width 16, with a stride of 48, leads to another attempt.
TEST(Intake, ConversionBufferFailureReportedOnceForSameSize) {
    SeamReset reset;
    Engine e;
    std::vector<uint8_t> pixels(4096);
    void* planes[3] = {pixels.data(), pixels.data(), pixels.data()};
    kit::SetAllocFailHook(FailAll);
    rzDispSetImageEx(e.d, planes, 3, dfPlanar3x8, 8, 8, 24, 8);
    kit::SetAllocFailHook(nullptr);
    EXPECT_EQ(rzDispGetError(e.d), 1u);
    EXPECT_EQ(e.data().convBuf_, nullptr);
    void* bits = pixels.data();
    rzDispGetImage(e.d, &bits, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bits, nullptr);
    // Same size: no new attempt, nothing new reported, still nothing to draw.
    rzDispSetImageEx(e.d, planes, 3, dfPlanar3x8, 8, 8, 24, 8);
    EXPECT_EQ(rzDispGetError(e.d), 0u);
    EXPECT_EQ(e.data().convBuf_, nullptr);
    // Another size tries again.
    rzDispSetImageEx(e.d, planes, 3, dfPlanar3x8, 16, 8, 24, 16);
    EXPECT_NE(e.data().convBuf_, nullptr);
}

TEST(Intake, HeaderAndPaletteBlockFailures) {
    SeamReset reset;
    Engine e;
    std::vector<uint8_t> pixels(64);
    rzengine::g_globalAlloc = FailGlobalAlloc;
    rzDispSetImage(e.d, pixels.data(), 8, 8, 8, 8);
    rzengine::g_globalAlloc = ::GlobalAlloc;
    EXPECT_EQ(rzDispGetError(e.d), 1u);
    EXPECT_EQ(e.data().hBmi_.get(), nullptr);
    EXPECT_EQ(e.data().pBmi_, nullptr);
    EXPECT_EQ(e.data().hPalette_.get(), nullptr);
    // Every drawing reports 1 until a hand-over gets a header; the next one makes the palette.
    rzDispUpdate(e.d);
    EXPECT_EQ(rzDispGetError(e.d), 1u);
    // Unlike the conversion buffer, the header is tried again at an unchanged size.
    rzDispSetImage(e.d, pixels.data(), 8, 8, 8, 8);
    EXPECT_EQ(rzDispGetError(e.d), 0u);
    EXPECT_NE(e.data().pBmi_, nullptr);
    EXPECT_NE(e.data().hPalette_.get(), nullptr);
}

// The buffer holds only 64 bytes, so each refusal has to come before any pixel is read at the
// claimed size.
TEST(Intake, GeometryBeyond32BitsIsRefused) {
    Engine e;
    uint8_t pixels[64] = {};
    // The limit is that of a signed 32-bit value: 3 x 0x30000000 is 0x90000000, above 0x7FFFFFFF.
    // At 0x10000 x 0x10000 a row is just 65536 bytes, but the whole image needs 4294967296.
    struct {
        uint32_t format;
        uint32_t width, height;
        int32_t bits;
    } cases[] = {
        {dfDib, 0x7FFFFFFF, 1, 8},   // row + 3 overflows
        {dfDib, 0x30000000, 1, 24},  // 3 x width overflows
        {dfRgb24, 0x40000000, 2, 24},
        {dfMono, 0x10000, 0x10000, 8},  // rows fit, the image does not
        {dfMono, 8, 0x80000000u, 8},
        {dfDib, 16, 4, 0x7FFFFFFF},  // absurd depth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.bits);
        void* planes[1] = {pixels};
        rzDispSetImageEx(e.d, planes, 1, c.format, c.width, c.height, c.bits, 64);
        EXPECT_EQ(rzDispGetError(e.d), 1u);
        void* bits = pixels;
        rzDispGetImage(e.d, &bits, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(bits, nullptr);
        rzDispUpdate(e.d);
        EXPECT_EQ(rzDispGetError(e.d), 1u);  // no header: nothing drawn
    }
    // The engine goes on with a sane image afterwards.
    rzDispSetImage(e.d, pixels, 8, 8, 8, 8);
    EXPECT_EQ(rzDispGetError(e.d), 0u);
    void* bits = nullptr;
    rzDispGetImage(e.d, &bits, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bits, pixels);
}

}  // namespace

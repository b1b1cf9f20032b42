// Images the hand-over refuses with error 1: depths beyond the header's bit count, and line
// pitches that cannot hold a row of a converting path. Nothing of them is drawn, and every
// drawing reports the error again.
#include <gtest/gtest.h>

#include <vector>

#include "engine/image_display.h"
#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

using rztest::ReadClient;
using rztest::Rgb;

const uint32_t kUntouched = Rgb(0x12, 0x34, 0x56);

class Refusal : public testing::Test {
protected:
    Refusal() : window_(64, 32) { d_ = rzDispInit(window_.hwnd()); }
    ~Refusal() override { rzDispDeinit(&d_); }

    void Prefill() {
        HDC dc = GetDC(window_.hwnd());
        HBRUSH b = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
        RECT rc = {};
        GetClientRect(window_.hwnd(), &rc);
        FillRect(dc, &rc, b);
        DeleteObject(b);
        ReleaseDC(window_.hwnd(), dc);
    }
    int Touched() {
        int n = 0;
        for (uint32_t v : ReadClient(window_.hwnd()).data) n += v != kUntouched;
        return n;
    }
    // Refused: error 1, no header and no pixels; each drawing says so and draws nothing.
    void ExpectRefused() {
        EXPECT_EQ(rzDispGetError(d_), 1u);
        EXPECT_EQ(d_->data()->pBmi_, nullptr);
        void* bits = reinterpret_cast<void*>(1);
        rzDispGetImage(d_, &bits, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(bits, nullptr);
        Prefill();
        for (int drawing = 0; drawing < 2; ++drawing) {
            rzDispUpdate(d_);
            EXPECT_EQ(rzDispGetError(d_), 1u) << "drawing " << drawing;
        }
        EXPECT_EQ(Touched(), 0);
    }

    rztest::TestWindow window_;
    TImageDisplay* d_ = nullptr;
};

TEST_F(Refusal, DepthBeyondTheHeadersBitCount) {
    std::vector<uint8_t> pixels(1 << 20, 0x77);
    struct {
        uint32_t format;
        int32_t bits;
    } cases[] = {{dfDib, 65536},
                 {dfDib, 65544},
                 {dfDib, 65536 + 24},
                 {13, 65544},
                 {dfMono12PackedHighFirst, 65544},
                 {dfMono12PackedLowFirst, 0x10008}};
    rzDispSetDisplayMode(d_, dmGdiCopy);
    rzDispSetDisplayRectangle(d_, 0, 0, 16, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " bits " << c.bits);
        void* planes[1] = {pixels.data()};
        rzDispSetImageEx(d_, planes, 1, c.format, 16, 4, c.bits, 16);
        ExpectRefused();
    }
    // The widest depth the header can hold is still taken; another image afterwards too.
    void* planes[1] = {pixels.data()};
    rzDispSetImageEx(d_, planes, 1, dfDib, 1, 1, 65535, 8192);
    EXPECT_EQ(rzDispGetError(d_), 0u);
    ASSERT_NE(d_->data()->pBmi_, nullptr);
    EXPECT_EQ(d_->data()->pBmi_->bmiHeader.biBitCount, 65535);
    // Samples of that many bits on a converting path draw as 8-bit grey: nothing to refuse.
    rzDispSetImageEx(d_, planes, 1, dfMono, 16, 4, 65544, 32);
    EXPECT_EQ(rzDispGetError(d_), 0u);
    EXPECT_EQ(d_->data()->pBmi_->bmiHeader.biBitCount, 8);
}

struct ShortPitch {
    uint32_t format;
    int bits;
    int rowBytes;  // of a source row at width 5
};

TEST_F(Refusal, PitchShorterThanARowOfAConvertingPath) {
    const ShortPitch cases[] = {
        {dfDib, 24, 15},        {dfPlanar3x8, 8, 5},    {dfMono, 8, 5},
        {dfMono, 16, 10},       {dfYuv422Yuyv, 16, 10}, {dfYuv422Yuyv, 20, 20},
        {dfYuv422Planar, 8, 5}, {dfBgr3x16, 48, 30},    {dfYuv422Uyvy, 20, 20},
        {dfRgb24, 24, 15},      {dfYuv444Uyv, 30, 30},  {dfYuv444Yuv, 24, 15},
        {dfRgb101010, 30, 20},
    };
    std::vector<uint8_t> pixels(4096, 0x11);
    void* p = pixels.data() + 2048;
    void* planes[3] = {p, p, p};
    rzDispSetDisplayMode(d_, dmGdiCopy);
    rzDispSetDisplayRectangle(d_, 0, 0, 5, 4);
    for (const ShortPitch& c : cases) {
        for (int pitch : {c.rowBytes - 1, 0, -c.rowBytes}) {
            SCOPED_TRACE(testing::Message()
                         << "format " << c.format << " bits " << c.bits << " pitch " << pitch);
            rzDispSetImageEx(d_, planes, 3, c.format, 5, 4, c.bits, pitch);
            ExpectRefused();
        }
        // One row's bytes are enough.
        rzDispSetImageEx(d_, planes, 3, c.format, 5, 4, c.bits, c.rowBytes);
        EXPECT_EQ(rzDispGetError(d_), 0u) << "format " << c.format << " bits " << c.bits;
        Prefill();
        rzDispUpdate(d_);
        EXPECT_EQ(rzDispGetError(d_), 0u);
        EXPECT_GT(Touched(), 0);
    }
    // The packed 12-bit formats have no rows: no pitch to refuse.
    rzDispSetImageEx(d_, planes, 1, dfMono12PackedLowFirst, 5, 4, 12, 0);
    EXPECT_EQ(rzDispGetError(d_), 0u);
}

}  // namespace

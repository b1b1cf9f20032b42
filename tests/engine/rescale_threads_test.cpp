// Large rescales run in bands of destination rows across threads; every channel count and
// interpolation gives the bytes of one whole resize on the calling thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "parallel_threshold.h"
#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

// The rescaled picture of one drawing, without its row padding.
std::vector<uint8_t> Rescaled(HWND window, std::vector<uint8_t>& img, int w, int h, int bpp,
                              uint32_t interpolation, int dw, int dh) {
    TImageDisplay* d = rzDispInit(window);
    // Rows are padded up to a multiple of four bytes. At 24 bits, 1201 pixels take 3603 bytes, and
    // (3603 + 3) & ~3 gives 3604.
    const int stride = (w * bpp / 8 + 3) & ~3;
    rzDispSetImage(d, img.data(), static_cast<uint32_t>(w), static_cast<uint32_t>(h), bpp, stride);
    rzDispSetDisplayMode(d, dmGdiCopy);
    rzDispSetInterpolationMode(d, interpolation);
    rzDispSetDisplayRectangle(d, 0, 0, dw, dh);
    rzDispUpdate(d);
    void* bits = nullptr;
    uint32_t gw = 0, gh = 0, pitch = 0;
    rzDispGetImage(d, &bits, &gw, &gh, nullptr, &pitch);
    std::vector<uint8_t> out;
    const size_t rowBytes = static_cast<size_t>(dw) * bpp / 8;
    // If no bits come back, or a size other than dw by dh, out stays empty, and the caller has to
    // check for that.
    if (bits && gw == static_cast<uint32_t>(dw) && gh == static_cast<uint32_t>(dh)) {
        out.resize(rowBytes * dh);
        // Copying row by row drops the bytes between rowBytes and pitch, so padding cannot make
        // two equal pictures differ.
        for (int y = 0; y < dh; ++y)
            std::memcpy(&out[rowBytes * y], static_cast<const uint8_t*>(bits) + size_t{pitch} * y,
                        rowBytes);
    }
    EXPECT_EQ(rzDispGetError(d), static_cast<uint32_t>(deNone));
    rzDispDeinit(&d);
    return out;
}

TEST(RescaleThreads, BandsAcrossThreadsGiveTheWholeResizeBytes) {
    rztest::TestWindow window(320, 240);
    // Odd sizes; 1.1 megapixels, shrunk and enlarged by uneven factors.
    const int w = 1201, h = 917;
    const struct { int dw, dh; } targets[] = {{641, 443}, {1777, 1001}};
    for (int bpp : {8, 24, 32}) {
        std::vector<uint8_t> img(static_cast<size_t>((w * bpp / 8 + 3) & ~3) * h);
        // A fixed seed for each depth makes the noise repeatable. Neighbouring rows differ, so a
        // band that read from a wrong source row would change the output.
        uint32_t seed = static_cast<uint32_t>(bpp);
        for (auto& b : img) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        for (uint32_t interpolation : {imNearestNeighbour, imLinear, imCubic}) {
            for (const auto& t : targets) {
                SCOPED_TRACE(testing::Message() << "bpp " << bpp << " interpolation "
                                                << interpolation << " to " << t.dw << "x" << t.dh);
                std::vector<uint8_t> whole, banded;
                {
                    // Each threshold has its own block, so this one is destroyed before the next
                    // is made. The largest int64_t keeps the resize whole, as the reference for
                    // the banded run.
                    TParallelThreshold never(std::numeric_limits<int64_t>::max());
                    whole = Rescaled(window.hwnd(), img, w, h, bpp, interpolation, t.dw, t.dh);
                }
                {
                    TParallelThreshold always(0);
                    banded = Rescaled(window.hwnd(), img, w, h, bpp, interpolation, t.dw, t.dh);
                }
                // Two empty results would compare equal, so a drawing that failed in both runs has
                // to stop here.
                ASSERT_FALSE(whole.empty());
                EXPECT_TRUE(banded == whole);
            }
        }
    }
}

}  // namespace

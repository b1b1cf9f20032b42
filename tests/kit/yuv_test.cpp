// YUV to R,G,B: every (Y, U, V) triple against the formula, and every SIMD path against the
// reference on all of them, for the packed 4:4:4, packed 4:2:2 and planar 4:2:2 layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

void ExpectNearFormula(int y, int u, int v, const uint8_t* rgb, int* failures) {
    const double up = u - 128.0, vp = v - 128.0;
    const double want[3] = {y + 1.140 * vp, y - 0.394 * up - 0.581 * vp, y + 2.032 * up};
    for (int k = 0; k < 3; ++k) {
        const double clamped = std::min(255.0, std::max(0.0, want[k]));
        if (std::fabs(rgb[k] - clamped) > 1.0 && ++*failures <= 5)
            ADD_FAILURE() << "Y " << y << " U " << u << " V " << v << " channel " << k << ": got "
                          << int{rgb[k]} << ", formula " << want[k];
    }
}

// Converts one batch on the reference path, checks it against the formula through `check`,
// then requires every SIMD path to give the same bytes.
template <typename Convert, typename Check>
void RunAllPaths(const std::vector<kit::CodePath>& paths, size_t outBytes, Convert convert,
                 Check check) {
    std::vector<uint8_t> ref(outBytes), out(outBytes);
    ASSERT_EQ(kit::SelectCodePath(kit::CodePath::kScalar), kit::kStatusOk);
    ASSERT_EQ(convert(ref.data()), kit::kStatusOk);
    check(ref.data());
    for (kit::CodePath p : paths) {
        ASSERT_EQ(kit::SelectCodePath(p), kit::kStatusOk);
        std::fill(out.begin(), out.end(), 0);
        ASSERT_EQ(convert(out.data()), kit::kStatusOk);
        ASSERT_EQ(out, ref) << kittest::PathName(p);
    }
}

TEST(KitYuv, Packed444AllTriples) {
    kittest::PathGuard guard;
    const auto paths = kittest::SimdPaths();
    // One image per Y: 256 U columns by 256 V rows.
    std::vector<uint8_t> src(256 * 256 * 3);
    int failures = 0;
    for (int y = 0; y < 256; ++y) {
        for (int v = 0; v < 256; ++v)
            for (int u = 0; u < 256; ++u) {
                uint8_t* p = &src[(v * 256 + u) * 3];
                p[0] = static_cast<uint8_t>(y);
                p[1] = static_cast<uint8_t>(u);
                p[2] = static_cast<uint8_t>(v);
            }
        RunAllPaths(
            paths, src.size(),
            [&](uint8_t* dst) {
                return kit::YuvToRgb8uC3R(src.data(), 768, dst, 768, {256, 256});
            },
            [&](const uint8_t* dst) {
                for (int i = 0; i < 256 * 256; ++i)
                    ExpectNearFormula(y, i % 256, i / 256, dst + 3 * i, &failures);
            });
        if (HasFatalFailure() || failures) return;
    }
}

// Rows of 256 pixels with Y = 0..255 under one U, V pair; one image per U with a row per V.
TEST(KitYuv, Packed422AllTriples) {
    kittest::PathGuard guard;
    const auto paths = kittest::SimdPaths();
    std::vector<uint8_t> src(256 * 512);
    int failures = 0;
    for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v)
            for (int x = 0; x < 256; x += 2) {
                uint8_t* p = &src[v * 512 + 2 * x];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(u);
                p[2] = static_cast<uint8_t>(x + 1);
                p[3] = static_cast<uint8_t>(v);
            }
        RunAllPaths(
            paths, 256 * 768,
            [&](uint8_t* dst) {
                return kit::Yuv422ToRgb8uC2C3R(src.data(), 512, dst, 768, {256, 256});
            },
            [&](const uint8_t* dst) {
                for (int i = 0; i < 256 * 256; ++i)
                    ExpectNearFormula(i % 256, u, i / 256, dst + 3 * i, &failures);
            });
        if (HasFatalFailure() || failures) return;
    }
}

TEST(KitYuv, Planar422AllTriples) {
    kittest::PathGuard guard;
    const auto paths = kittest::SimdPaths();
    std::vector<uint8_t> yPlane(256 * 256), uPlane(256 * 128), vPlane(256 * 128);
    for (int r = 0; r < 256; ++r)
        for (int x = 0; x < 256; ++x) yPlane[r * 256 + x] = static_cast<uint8_t>(x);
    int failures = 0;
    for (int u = 0; u < 256; ++u) {
        std::fill(uPlane.begin(), uPlane.end(), static_cast<uint8_t>(u));
        for (int v = 0; v < 256; ++v) std::fill_n(&vPlane[v * 128], 128, static_cast<uint8_t>(v));
        const uint8_t* planes[3] = {yPlane.data(), uPlane.data(), vPlane.data()};
        const int steps[3] = {256, 128, 128};
        RunAllPaths(
            paths, 256 * 768,
            [&](uint8_t* dst) {
                return kit::Yuv422ToRgb8uP3C3R(planes, steps, dst, 768, {256, 256});
            },
            [&](const uint8_t* dst) {
                for (int i = 0; i < 256 * 256; ++i)
                    ExpectNearFormula(i % 256, u, i / 256, dst + 3 * i, &failures);
            });
        if (HasFatalFailure() || failures) return;
    }
}

// One U, V pair serves two pixels. An odd last pixel of a packed row has its own U and
// borrows V from the pair before it; in a planar row (width / 2 chroma samples) it borrows
// both. A one-pixel row takes neutral chroma for what it lacks.
TEST(KitYuv, ChromaPairsAndOddLastPixel) {
    kittest::PathGuard guard;
    ASSERT_EQ(kit::SelectCodePath(kit::CodePath::kScalar), kit::kStatusOk);
    auto rgbOf = [](int y, int u, int v) {
        std::vector<uint8_t> out(3);
        const uint8_t in[3] = {static_cast<uint8_t>(y), static_cast<uint8_t>(u),
                               static_cast<uint8_t>(v)};
        EXPECT_EQ(kit::YuvToRgb8uC3R(in, 3, out.data(), 3, {1, 1}), kit::kStatusOk);
        return out;
    };
    const uint8_t packed[] = {10, 20, 30, 40, 50, 60};  // Y0 U Y1 V, then Y2 U2
    std::vector<uint8_t> out(9);
    ASSERT_EQ(kit::Yuv422ToRgb8uC2C3R(packed, 6, out.data(), 9, {3, 1}), kit::kStatusOk);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), rgbOf(10, 20, 40));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 3, out.begin() + 6), rgbOf(30, 20, 40));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 6, out.end()), rgbOf(50, 60, 40));
    ASSERT_EQ(kit::Yuv422ToRgb8uC2C3R(packed, 2, out.data(), 3, {1, 1}), kit::kStatusOk);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), rgbOf(10, 20, 128));

    const uint8_t y[] = {10, 30, 50}, u[] = {20}, v[] = {40};
    const uint8_t* planes[3] = {y, u, v};
    const int steps[3] = {3, 1, 1};
    ASSERT_EQ(kit::Yuv422ToRgb8uP3C3R(planes, steps, out.data(), 9, {3, 1}), kit::kStatusOk);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), rgbOf(10, 20, 40));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 3, out.begin() + 6), rgbOf(30, 20, 40));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 6, out.end()), rgbOf(50, 20, 40));
    const int oneStep[3] = {1, 0, 0};
    ASSERT_EQ(kit::Yuv422ToRgb8uP3C3R(planes, oneStep, out.data(), 3, {1, 1}), kit::kStatusOk);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), rgbOf(10, 128, 128));
}

}  // namespace

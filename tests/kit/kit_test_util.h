// Helpers for the kit tests: images at odd offsets and strides, and a loop over code paths.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace kittest {

// Rows of `rowBytes` bytes, `step` apart, starting `offset` bytes into their storage; the
// storage ends right after the last row, so AddressSanitizer sees any read past it.
struct Image {
    Image(int rowBytes_, int height_, int offset_, int padding)
        : rowBytes(rowBytes_),
          height(height_),
          step(rowBytes_ + padding),
          offset(offset_),
          storage(static_cast<size_t>(offset_) + static_cast<size_t>(step) * (height_ - 1) +
                  rowBytes_) {}
    uint8_t* data() { return storage.data() + offset; }
    uint8_t* row(int y) { return data() + static_cast<size_t>(step) * y; }
    template <typename T>
    T* as() {
        return reinterpret_cast<T*>(data());
    }
    void Fill(std::mt19937& rng) {
        for (auto& b : storage) b = static_cast<uint8_t>(rng());
    }
    int rowBytes, height, step, offset;
    std::vector<uint8_t> storage;
};

inline const char* PathName(kit::CodePath p) {
    switch (p) {
        case kit::CodePath::kScalar:
            return "scalar";
        case kit::CodePath::kSse2:
            return "sse2";
        case kit::CodePath::kSsse3:
            return "ssse3";
        case kit::CodePath::kAvx2:
            return "avx2";
    }
    return "?";
}

// The SIMD paths this processor can run (the scalar one excluded). Those it cannot run are
// named once on stderr, so a green run on an older processor does not pass for a full one.
inline std::vector<kit::CodePath> SimdPaths() {
    static bool told = false;
    std::vector<kit::CodePath> paths;
    for (kit::CodePath p : {kit::CodePath::kSse2, kit::CodePath::kSsse3, kit::CodePath::kAvx2}) {
        if (kit::SelectCodePath(p) == kit::kStatusOk) {
            paths.push_back(p);
        } else if (!told) {
            std::fprintf(stderr, "kit tests: the %s path is NOT tested: this processor lacks it\n",
                         PathName(p));
        }
    }
    told = true;
    kit::Init();
    return paths;
}

// Widths 1 to 67 and a few large ones, odd included.
inline std::vector<int> TestWidths() {
    std::vector<int> w;
    for (int i = 1; i <= 67; ++i) w.push_back(i);
    for (int i : {255, 256, 1000, 1031, 4097}) w.push_back(i);
    return w;
}

// Restores the automatic start-up when a test that forced a path ends.
struct PathGuard {
    ~PathGuard() { kit::Init(); }
};

}  // namespace kittest

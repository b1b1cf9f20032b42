// Helpers of the conversion tests: an engine, read-back of the converted bits, and the
// reference colour formula computed on its own, in floating point.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/image_display.h"
#include "rzDisplay.h"

namespace convtest {

struct Engine {
    TImageDisplay* d = rzDispInit(nullptr);
    ~Engine() { rzDispDeinit(&d); }
    TImageDisplayData& data() { return *d->data(); }
};

// The converted image without its row padding: rowBytes per row, h rows. Empty when the
// engine returns no bits.
inline std::vector<uint8_t> ReadBits(TImageDisplay* d, int rowBytes, int h) {
    void* bits = nullptr;
    uint32_t pitch = 0;
    rzDispGetImage(d, &bits, nullptr, nullptr, nullptr, &pitch);
    std::vector<uint8_t> out;
    if (!bits) return out;
    EXPECT_GE(static_cast<int>(pitch), rowBytes);
    out.resize(static_cast<size_t>(rowBytes) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * rowBytes],
                    static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * pitch, rowBytes);
    return out;
}

inline uint8_t Sat(uint32_t v, int shift) {
    return static_cast<uint8_t>(std::min(v >> shift, 255u));
}

// B,G,R of one Y,U,V sample triple by the library's colour formula.
inline void YuvToBgr(int y, int u, int v, uint8_t bgr[3]) {
    const double up = u - 128.0, vp = v - 128.0;
    auto clamp = [](double c) {
        return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, c))));
    };
    bgr[2] = clamp(y + 1.140 * vp);
    bgr[1] = clamp(y - 0.394 * up - 0.581 * vp);
    bgr[0] = clamp(y + 2.032 * up);
}

// Counts bytes that differ by more than `tolerance`.
inline int Mismatches(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                      int tolerance = 0) {
    if (got.size() != want.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < got.size(); ++i) n += std::abs(got[i] - want[i]) > tolerance;
    return n;
}

// Deterministic pseudo-random bytes and words.
struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed) {}
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    uint8_t Byte() { return static_cast<uint8_t>(Next()); }
};

inline void PutWord(std::vector<uint8_t>& buf, size_t offset, uint16_t v) {
    buf[offset] = static_cast<uint8_t>(v);
    buf[offset + 1] = static_cast<uint8_t>(v >> 8);
}

// `bytes` of readable memory directly followed by an inaccessible page, so that reading one
// byte past them faults.
class GuardedBytes {
public:
    explicit GuardedBytes(size_t bytes) : bytes_(bytes) {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        const size_t page = si.dwPageSize;
        span_ = (bytes + page - 1) / page * page + page;
        region_ = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, span_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        if (region_) VirtualProtect(region_ + span_ - page, page, PAGE_NOACCESS, &old);
    }
    ~GuardedBytes() {
        if (region_) VirtualFree(region_, 0, MEM_RELEASE);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    bool ok() const { return region_ != nullptr; }
    uint8_t* data() const {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        return region_ + span_ - si.dwPageSize - bytes_;
    }

private:
    size_t bytes_;
    size_t span_ = 0;
    uint8_t* region_ = nullptr;
};

}  // namespace convtest

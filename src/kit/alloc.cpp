/*
 * Hands out image buffers and plain blocks aligned to 64 bytes, and releases them. The typed image
 * functions differ only in element type and bytes per pixel and share one template that checks the
 * geometry and pads the rows. Every allocation asks the fail hook first, and Free matches the
 * platform's aligned allocator.
 */
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "kit/kit.h"

#if defined(_WIN32)
#include <malloc.h>
#endif

namespace kit {
namespace {

AllocFailHook g_failHook = nullptr;

void* AlignedAlloc(size_t bytes) {
    if (g_failHook && g_failHook(bytes)) return nullptr;
#if defined(_WIN32)
    return _aligned_malloc(bytes, 64);
#else
    void* p = nullptr;
    return posix_memalign(&p, 64, bytes) == 0 ? p : nullptr;
#endif
}

// Row step rounded up to 64 bytes; null when the image does not fit 32-bit geometry.
template <typename T>
T* AllocImage(int width, int height, int pixelBytes, int* step) {
    if (width < 1 || height < 1) return nullptr;
    const int64_t rowBytes = static_cast<int64_t>(width) * pixelBytes;
    // 100 pixels of 3 bytes are 300 bytes: 363 with the low six bits cleared gives a step of 320.
    const int64_t alignedStep = (rowBytes + 63) & ~int64_t{63};
    if (alignedStep > std::numeric_limits<int32_t>::max()) return nullptr;
    // Both factors are below 2^31, so the product cannot overflow 64 bits.
    const uint64_t total = static_cast<uint64_t>(alignedStep) * static_cast<uint64_t>(height);
    if (total > static_cast<uint64_t>(std::numeric_limits<intptr_t>::max())) return nullptr;
    void* p = AlignedAlloc(static_cast<size_t>(total));
    if (!p) return nullptr;
    // Written only on success; after a failure the caller's step keeps its old value.
    if (step) *step = static_cast<int>(alignedStep);
    return static_cast<T*>(p);
}

}  // namespace

uint8_t* Malloc8uC1(int width, int height, int* step) {
    return AllocImage<uint8_t>(width, height, 1, step);
}
uint8_t* Malloc8uC3(int width, int height, int* step) {
    return AllocImage<uint8_t>(width, height, 3, step);
}
uint8_t* Malloc8uC4(int width, int height, int* step) {
    return AllocImage<uint8_t>(width, height, 4, step);
}
uint16_t* Malloc16uC1(int width, int height, int* step) {
    return AllocImage<uint16_t>(width, height, 2, step);
}

uint8_t* MallocBlock(int bytes) {
    if (bytes < 1) return nullptr;
    return static_cast<uint8_t*>(AlignedAlloc(static_cast<size_t>(bytes)));
}

void Free(void* p) {
    if (!p) return;
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

void SetAllocFailHook(AllocFailHook hook) { g_failHook = hook; }

}  // namespace kit

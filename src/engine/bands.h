// Conversions of large images run in bands of rows across threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/row_parallel.h"
#include "kit/kit.h"

// Rows of a band: small enough to share a frame out evenly among the threads, large
// enough that a band's kit call dwarfs what handing it over costs.
const int32_t kBandRows = 16;

// Row y of an image with rows `step` bytes apart, in 64-bit offsets.
template <typename T>
T* RowAt(T* base, int32_t step, int32_t y) {
    using TByte = typename std::conditional<std::is_const<T>::value, const uint8_t, uint8_t>::type;
    return reinterpret_cast<T*>(reinterpret_cast<TByte*>(base) + static_cast<ptrdiff_t>(step) * y);
}

// pass(firstRow, band) over the whole image: in one call here for a small image, else in
// bands of kBandRows rows across the loop thread's team. Every row's bytes depend on that
// row alone, so the result is the same either way.
template <typename TPass>
void InBands(kit::Size size, const TPass& pass) {
    const int64_t pixels = int64_t{size.width} * size.height;
    if (pixels < g_parallelPixels) {
        pass(0, size);
        return;
    }
    ForEachBandInParallel(size.height, pixels, kBandRows, [&](int32_t y, int32_t rows) {
        pass(y, kit::Size{size.width, rows});
    });
}

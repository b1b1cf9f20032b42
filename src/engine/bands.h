// Multi-pass conversions run band by band: all passes over a few rows, then the next rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Rows of a band whose passes touch rowBytes bytes per image row, every pass counted. The
// budget is well inside a core's L2, so each pass reads what the one before it wrote from
// the cache instead of from main memory; a whole frame of intermediates would not fit.
inline int32_t BandRows(int64_t rowBytes) {
    const int64_t kBandBytes = 256 * 1024;
    const int64_t kMaxRows = 64;
    const int64_t rows = rowBytes > 0 ? kBandBytes / rowBytes : kMaxRows;
    return static_cast<int32_t>(std::max<int64_t>(1, std::min(rows, kMaxRows)));
}

// Row y of an image with rows `step` bytes apart, in 64-bit offsets.
template <typename T>
T* RowAt(T* base, int32_t step, int32_t y) {
    using TByte = typename std::conditional<std::is_const<T>::value, const uint8_t, uint8_t>::type;
    return reinterpret_cast<T*>(reinterpret_cast<TByte*>(base) + static_cast<ptrdiff_t>(step) * y);
}

// pass(firstRow, rows) for consecutive bands of rows 0 to height - 1, in order.
template <typename TPass>
void ForEachBand(int32_t height, int64_t rowBytes, TPass pass) {
    const int32_t band = BandRows(rowBytes);
    for (int32_t y = 0; y < height; y += band) pass(y, std::min(band, height - y));
}

// Row-parallel loops, run by one thread of the library's own.
//
// An OpenMP team belongs to the thread that starts it. A host thread or a display window's
// thread may end while the process exits, and a team torn down at such a thread's exit
// deadlocks the process's end. So every row-parallel loop runs on a single thread that the
// library starts once and that never ends while the process runs; the calling thread waits
// for it. That thread keeps the module loaded (nothing may wait for it at unload), and the
// process's end simply stops it with its team.
#pragma once

#include <cstdint>

// Images of at least this many pixels are spread over threads; smaller ones stay on the
// calling thread, where handing them over would cost more than it saves.
const int64_t kParallelPixels = int64_t{1} << 20;
// kParallelPixels but in tests, which compare whole-image conversions on the calling thread
// with banded ones spread over threads.
extern int64_t g_parallelPixels;

// Calls row(context, y) for every y in [0, rows), spread over the loop thread's team, and
// returns once every row is done. Without a loop thread the rows run here, one by one.
void RunRowsInParallel(int32_t rows, void (*row)(void* context, int32_t y), void* context);

// body(y) for every row of an image of `pixels` pixels: in parallel when it is large.
template <typename TRow>
void ForEachRowInParallel(int32_t rows, int64_t pixels, const TRow& body) {
    if (pixels < g_parallelPixels) {
        for (int32_t y = 0; y < rows; ++y) body(y);
        return;
    }
    RunRowsInParallel(
        rows, [](void* context, int32_t y) { (*static_cast<const TRow*>(context))(y); },
        const_cast<TRow*>(&body));
}

// pass(firstRow, rows) for consecutive bands of bandRows rows covering [0, height): in
// order on this thread for a small image, else spread over the loop thread's team. The
// bands are the same either way, so the result does not depend on the thread count.
template <typename TPass>
void ForEachBandInParallel(int32_t height, int64_t pixels, int32_t bandRows, const TPass& pass) {
    if (bandRows < 1) bandRows = 1;
    const int32_t bands = static_cast<int32_t>((int64_t{height} + bandRows - 1) / bandRows);
    ForEachRowInParallel(bands, pixels, [&](int32_t band) {
        const int32_t y = band * bandRows;
        pass(y, height - y < bandRows ? height - y : bandRows);
    });
}

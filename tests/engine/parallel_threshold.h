// Sets the size from which images go parallel for one scope, so tests can compare a
// whole-image conversion or rescale on the calling thread with a banded one on threads.
#pragma once

#include <cstdint>

#include "engine/row_parallel.h"

struct TParallelThreshold {
    explicit TParallelThreshold(int64_t pixels) : saved(g_parallelPixels) {
        g_parallelPixels = pixels;
    }
    ~TParallelThreshold() { g_parallelPixels = saved; }
    TParallelThreshold(const TParallelThreshold&) = delete;
    TParallelThreshold& operator=(const TParallelThreshold&) = delete;
    int64_t saved;
};

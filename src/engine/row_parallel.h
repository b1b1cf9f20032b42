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

// Calls row(context, y) for every y in [0, rows), spread over the loop thread's team, and
// returns once every row is done. Without a loop thread the rows run here, one by one.
void RunRowsInParallel(int32_t rows, void (*row)(void* context, int32_t y), void* context);

template <typename TRow>
void ForEachRowInParallel(int32_t rows, const TRow& body) {
    RunRowsInParallel(
        rows, [](void* context, int32_t y) { (*static_cast<const TRow*>(context))(y); },
        const_cast<TRow*>(&body));
}

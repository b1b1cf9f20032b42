#include "engine/row_parallel.h"

#include <windows.h>

#include <omp.h>

#include "engine/process_end.h"
#include "engine/win32_guards.h"

int64_t g_parallelPixels = kParallelPixels;

namespace {

struct TRowJob {
    int32_t rows;
    int threads;  // the caller's OpenMP thread count, as if it ran the loop itself
    void (*row)(void*, int32_t);
    void* context;
};

// One job at a time: callers on several threads take turns, so the process has one team.
SRWLOCK s_submitLock = SRWLOCK_INIT;
// Under s_submitLock.
HANDLE s_jobReady = nullptr;
HANDLE s_jobDone = nullptr;
bool s_loopThreadFailed = false;
TRowJob s_job = {0, 1, nullptr, nullptr};

// Its address names the module that the loop thread pins.
const char kModuleAnchor = 0;

void RunJob(const TRowJob& job) {
    const int rows = job.rows;
#pragma omp parallel for num_threads(job.threads) schedule(static)
    for (int y = 0; y < rows; ++y) job.row(job.context, y);
}

DWORD WINAPI LoopThread(LPVOID) {
    const TLibraryThread running;
    for (;;) {
        if (WaitForSingleObject(s_jobReady, INFINITE) != WAIT_OBJECT_0) return 0;
        RunJob(s_job);
        SetEvent(s_jobDone);
    }
}

// Under s_submitLock. Starts the loop thread once; false when it cannot be had.
bool EnsureLoopThread() {
    if (s_jobReady) return true;
    if (s_loopThreadFailed) return false;
    // The thread runs this module's code until the process ends: never unload it.
    HMODULE self = nullptr;
    const bool pinned =
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&kModuleAnchor), &self) != FALSE;
    TKernelHandle ready(pinned ? CreateEventA(nullptr, FALSE, FALSE, nullptr) : nullptr);
    TKernelHandle done(ready ? CreateEventA(nullptr, FALSE, FALSE, nullptr) : nullptr);
    if (done) {
        s_jobReady = ready.get();
        s_jobDone = done.get();
        const TKernelHandle thread(CreateThread(nullptr, 0, LoopThread, nullptr, 0, nullptr));
        if (thread) {
            // The events stay for as long as the thread waits on them: the whole process.
            ready.Detach();
            done.Detach();
            return true;
        }
    }
    s_jobReady = nullptr;
    s_jobDone = nullptr;
    // Not retried: the rows still run, on the caller's thread.
    s_loopThreadFailed = true;
    return false;
}

}  // namespace

void RunRowsInParallel(int32_t rows, void (*row)(void*, int32_t), void* context) {
    if (rows <= 0) return;
    AcquireSRWLockExclusive(&s_submitLock);
    if (!EnsureLoopThread()) {
        ReleaseSRWLockExclusive(&s_submitLock);
        for (int32_t y = 0; y < rows; ++y) row(context, y);
        return;
    }
    // Reading the count starts no team on this thread.
    s_job = TRowJob{rows, omp_get_max_threads(), row, context};
    // SignalObjectAndWait hands over and waits in one step.
    SignalObjectAndWait(s_jobReady, s_jobDone, INFINITE, FALSE);
    ReleaseSRWLockExclusive(&s_submitLock);
}

#include "engine/process_end.h"

#include <windows.h>

#include <atomic>

namespace {

// Handles of the library's running threads; no lock, since nothing may wait at the end.
const int kSlots = 64;
std::atomic<HANDLE> s_threads[kSlots];

bool ShutdownInProgress() {
    using TQuery = BOOLEAN(WINAPI*)();
    // Looked up each time: nothing here may wait on the guard of a function-local static.
    const TQuery query = reinterpret_cast<TQuery>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlDllShutdownInProgress")));
    return query && query();
}

// A thread-local-storage callback sorts before those of the C runtime and the thread
// library (.CRT$XLC onward), so it runs before their teardown.
void NTAPI EndProcessBeforeTeardown(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_PROCESS_DETACH || !ShutdownInProgress()) return;
    for (std::atomic<HANDLE>& slot : s_threads) {
        const HANDLE thread = slot.load();
        DWORD code = STILL_ACTIVE;
        if (thread && GetExitCodeThread(thread, &code) && code != STILL_ACTIVE) {
            TerminateProcess(GetCurrentProcess(), code);
        }
    }
}

}  // namespace

#if defined(_MSC_VER)
#pragma section(".CRT$XLB", read)
extern "C" __declspec(allocate(".CRT$XLB")) const PIMAGE_TLS_CALLBACK rzEndProcessCallback =
    EndProcessBeforeTeardown;
#else
extern "C" __attribute__((section(".CRT$XLB"), used))
const PIMAGE_TLS_CALLBACK rzEndProcessCallback = EndProcessBeforeTeardown;
#endif

TLibraryThread::TLibraryThread() : slot_(-1) {
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                         SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0)) {
        return;
    }
    for (int i = 0; i < kSlots; ++i) {
        HANDLE empty = nullptr;
        if (s_threads[i].compare_exchange_strong(empty, self)) {
            slot_ = i;
            return;
        }
    }
    // Every slot taken: the threads in them tell the exit code as well.
    CloseHandle(self);
}

TLibraryThread::~TLibraryThread() {
    if (slot_ < 0) return;
    CloseHandle(s_threads[slot_].exchange(nullptr));
}

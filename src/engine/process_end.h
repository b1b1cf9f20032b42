// The process's end while threads of the library still run.
//
// At the process's end the system stops every other thread first, wherever it is: a
// display window's thread or the loop thread's OpenMP team may be stopped while holding a
// lock of the heap, the C runtime or the thread library. The teardown that follows (the
// runtime's, this module's, the system libraries') takes such locks and would wait forever.
// Windows ends a process that waits on a lock left by a stopped thread at that point; not
// every platform does. So when threads of the library were stopped by the process's end,
// the library ends the process itself before that teardown, with the exit code they were
// stopped with.
#pragma once

// Held by each thread the library starts, for as long as it runs (the loop thread's for the
// whole process).
class TLibraryThread {
public:
    TLibraryThread();
    ~TLibraryThread();
    TLibraryThread(const TLibraryThread&) = delete;
    TLibraryThread& operator=(const TLibraryThread&) = delete;

private:
    int slot_;
};

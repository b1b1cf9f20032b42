#pragma once

#include <windows.h>

// A recursive lock over a critical section held by value: it cannot be absent, since
// initialising a critical section cannot fail.
class TSectionLock {
public:
    TSectionLock() { InitializeCriticalSection(&section_); }
    ~TSectionLock() { DeleteCriticalSection(&section_); }
    TSectionLock(const TSectionLock&) = delete;
    TSectionLock& operator=(const TSectionLock&) = delete;

    void Lock() { EnterCriticalSection(&section_); }
    bool TryLock() { return TryEnterCriticalSection(&section_) != FALSE; }
    void Unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

// Holds a lock for its scope, whichever way the scope ends.
class TScopedLock {
public:
    explicit TScopedLock(TSectionLock* lock) : lock_(lock) { lock_->Lock(); }
    ~TScopedLock() { lock_->Unlock(); }
    TScopedLock(const TScopedLock&) = delete;
    TScopedLock& operator=(const TScopedLock&) = delete;

private:
    TSectionLock* lock_;
};

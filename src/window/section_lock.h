#pragma once

#include <windows.h>

// A recursive lock over a critical section of its own, kept on the heap.
class TSectionLock {
public:
    TSectionLock();
    ~TSectionLock();
    TSectionLock(const TSectionLock&) = delete;
    TSectionLock& operator=(const TSectionLock&) = delete;

    void Lock();
    bool TryLock();
    void Unlock();

    // Null only when the section could not be allocated; Lock and Unlock then do nothing.
    CRITICAL_SECTION* section() const { return section_; }

private:
    CRITICAL_SECTION* section_;
};

// Releases a lock that its owner has already taken, whichever way the scope ends.
class TScopedLock {
public:
    explicit TScopedLock(TSectionLock* lock) : lock_(lock) {}
    ~TScopedLock() { lock_->Unlock(); }
    TScopedLock(const TScopedLock&) = delete;
    TScopedLock& operator=(const TScopedLock&) = delete;

private:
    TSectionLock* lock_;
};

/*
 * Implements a recursive lock over a critical section allocated on the heap; if that allocation
 * gives null, Lock and Unlock do nothing and TryLock returns true.
 */
#include "window/section_lock.h"

#include <new>

TSectionLock::TSectionLock() : section_(new (std::nothrow) CRITICAL_SECTION) {
    if (section_) InitializeCriticalSection(section_);
}

TSectionLock::~TSectionLock() {
    if (section_) {
        DeleteCriticalSection(section_);
        delete section_;
        section_ = nullptr;
    }
}

void TSectionLock::Lock() {
    if (section_) EnterCriticalSection(section_);
}

bool TSectionLock::TryLock() { return !section_ || TryEnterCriticalSection(section_) != FALSE; }

void TSectionLock::Unlock() {
    if (section_) LeaveCriticalSection(section_);
}

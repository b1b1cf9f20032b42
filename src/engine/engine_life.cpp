/*
 * Keeps a map from engine address to a reference-counted life record, so that a thread can wait on
 * an engine's lock even while that engine is being ended. A short global lock guards the map and
 * is released before a record's own critical section is entered, so a long call does not hold up
 * lookups of other engines. A guard finds the record, takes a reference, enters the section and
 * then checks alive again. Ending an engine unlists it first, then enters the section to wait out
 * a running call.
 */
#include "engine/engine_life.h"

#include <windows.h>

#include <atomic>
#include <map>
#include <new>

struct TEngineLife {
    CRITICAL_SECTION lock;
    // One for the set's entry, one per guard that holds or waits for the lock.
    std::atomic<long> references;
    TEngineOwner owner;
    // Under lock.
    bool alive;
    int depth;  // calls under way, nested on the thread that holds the lock
    void (*deferredFree)(void*);
    void* deferredArgument;
};

namespace {

// Statically initialised: no load-time work, and nothing to destroy at unload.
SRWLOCK s_lifeLock = SRWLOCK_INIT;
std::map<const TImageDisplay*, TEngineLife*>* s_liveEngines = nullptr;

// fetch_sub returns the count before the subtraction, so 1 means the last reference went. Callers
// leave the critical section first, as it may be deleted here.
void Release(TEngineLife* life) {
    if (life->references.fetch_sub(1) == 1) {
        DeleteCriticalSection(&life->lock);
        delete life;
    }
}

// Takes the entry out of the set (any owner when owner is null); the caller then owns the
// set's reference.
TEngineLife* Unlist(const TImageDisplay* display, const TEngineOwner* owner) {
    AcquireSRWLockExclusive(&s_lifeLock);
    TEngineLife* life = nullptr;
    if (s_liveEngines) {
        auto it = s_liveEngines->find(display);
        if (it != s_liveEngines->end() && (!owner || it->second->owner == *owner)) {
            life = it->second;
            s_liveEngines->erase(it);
            if (s_liveEngines->empty()) {
                delete s_liveEngines;
                s_liveEngines = nullptr;
            }
        }
    }
    ReleaseSRWLockExclusive(&s_lifeLock);
    return life;
}

}  // namespace

void RegisterEngine(TImageDisplay* display) {
    TEngineLife* life = new TEngineLife;
    InitializeCriticalSection(&life->lock);
    // This first reference belongs to the set's entry and passes to whoever unlists it.
    life->references = 1;
    life->owner = TEngineOwner::kHost;
    life->alive = true;
    life->depth = 0;
    life->deferredFree = nullptr;
    life->deferredArgument = nullptr;
    AcquireSRWLockExclusive(&s_lifeLock);
    try {
        if (!s_liveEngines) s_liveEngines = new std::map<const TImageDisplay*, TEngineLife*>();
        (*s_liveEngines)[display] = life;
    } catch (const std::bad_alloc&) {
        // A map made just above is still empty when the insertion fails, so it goes again; a map
        // with other engines stays.
        if (s_liveEngines && s_liveEngines->empty()) {
            delete s_liveEngines;
            s_liveEngines = nullptr;
        }
        ReleaseSRWLockExclusive(&s_lifeLock);
        Release(life);
        throw;
    }
    ReleaseSRWLockExclusive(&s_lifeLock);
}

void ForgetEngine(TImageDisplay* display) {
    // An engine freed through RetireEngine is already unlisted when its destructor gets here, so
    // nothing is left to do.
    TEngineLife* life = Unlist(display, nullptr);
    if (!life) return;
    EnterCriticalSection(&life->lock);
    life->alive = false;
    LeaveCriticalSection(&life->lock);
    Release(life);
}

void SetEngineOwner(TImageDisplay* display, TEngineOwner owner) {
    AcquireSRWLockShared(&s_lifeLock);
    if (s_liveEngines) {
        auto it = s_liveEngines->find(display);
        if (it != s_liveEngines->end()) it->second->owner = owner;
    }
    ReleaseSRWLockShared(&s_lifeLock);
}

TEngineCall::TEngineCall(TImageDisplay* display, TWait wait) : life_(nullptr), entered_(false) {
    if (!display) return;
    AcquireSRWLockShared(&s_lifeLock);
    if (s_liveEngines) {
        auto it = s_liveEngines->find(display);
        if (it != s_liveEngines->end()) {
            life_ = it->second;
            // Taken while the shared lock keeps Unlist out, so the set's own reference still
            // exists and the record cannot vanish in between.
            life_->references.fetch_add(1);
        }
    }
    ReleaseSRWLockShared(&s_lifeLock);
    if (!life_) return;
    if (wait == kTry) {
        entered_ = TryEnterCriticalSection(&life_->lock) != FALSE;
    } else {
        EnterCriticalSection(&life_->lock);
        entered_ = true;
    }
    if (entered_ && !life_->alive) {
        // It ended while we waited.
        LeaveCriticalSection(&life_->lock);
        entered_ = false;
    }
    if (!entered_) {
        Release(life_);
        life_ = nullptr;
        return;
    }
    ++life_->depth;
}

TEngineCall::~TEngineCall() {
    if (!life_) return;
    // The deferred free is copied out under the lock, because the record may be gone after
    // Release. It runs last, with neither lock held by this guard.
    void (*free)(void*) = nullptr;
    void* argument = nullptr;
    if (--life_->depth == 0 && life_->deferredFree) {
        free = life_->deferredFree;
        argument = life_->deferredArgument;
        life_->deferredFree = nullptr;
    }
    LeaveCriticalSection(&life_->lock);
    Release(life_);
    if (free) free(argument);
}

bool RetireEngine(TImageDisplay* display, TEngineOwner owner, void (*free)(void*), void* argument) {
    if (!display) return false;
    TEngineLife* life = Unlist(display, &owner);
    if (!life) return false;
    EnterCriticalSection(&life->lock);
    life->alive = false;
    // With the lock held, a depth above 0 can only come from this thread. If a callback inside one
    // call retires the engine, depth is 1, the free is stored, and that call's guard runs it on
    // reaching 0.
    const bool nested = life->depth > 0;
    if (nested) {
        life->deferredFree = free;
        life->deferredArgument = argument;
    }
    LeaveCriticalSection(&life->lock);
    Release(life);
    if (!nested) free(argument);
    return true;
}

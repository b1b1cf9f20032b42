// Which engines are alive, and how a call on one is kept apart from its end.
//
// Every engine is in a process-wide set from its construction until it is retired. An
// exported engine function finds its handle there or acts as for a null handle, so a
// handle whose engine has ended (deinitialised, or its display window closed) is harmless
// however many threads keep using it. Each engine has a recursive call lock that lives
// apart from the engine and as long as anyone waits on it: a call under way holds it, and
// retiring an engine waits for that call before the engine is freed. An address reused by
// a new engine counts as that engine.
#pragma once

class TImageDisplay;

enum class TEngineOwner {
    kHost,           // from rzDispInit: freed by rzDispDeinit
    kDisplayWindow,  // embedded in a display window's record: freed with the record
};

// Constructor and destructor of an engine. RegisterEngine throws std::bad_alloc.
void RegisterEngine(TImageDisplay* display);
void ForgetEngine(TImageDisplay* display);

void SetEngineOwner(TImageDisplay* display, TEngineOwner owner);

// A call on an engine: holds its call lock for the guard's life when the engine is alive.
class TEngineCall {
public:
    enum TWait { kWait, kTry };
    explicit TEngineCall(TImageDisplay* display, TWait wait = kWait);
    ~TEngineCall();
    TEngineCall(const TEngineCall&) = delete;
    TEngineCall& operator=(const TEngineCall&) = delete;

    // False for a null, ended or unknown handle, and for a kTry guard that found the lock
    // busy: then the call must not touch the engine.
    bool live() const { return life_ != nullptr && entered_; }

private:
    struct TEngineLife* life_;
    bool entered_;
};

// Ends the engine's life if it is alive and has that owner; false otherwise (nothing done).
// No new call gets through from here on; a call under way on another thread finishes
// first (this waits for it, so the caller must hold no lock that such a call may take).
// Then free(argument) runs: at once, or, when this thread is itself inside a call on the
// engine (a callback ending its own engine), as that outermost call returns.
bool RetireEngine(TImageDisplay* display, TEngineOwner owner, void (*free)(void*), void* argument);

// The display window: a top-level window of the library's own, on a thread of its own,
// drawn by an engine embedded in its record.
//
// Locks, and the order they are taken in:
//   engine call lock (one per engine, see engine/engine_life.h)
//                                 keeps the host's calls on the record's engine (through
//                                 the display handle) apart from the window thread's
//                                 redraws and its engine set-up, and from its end.
//   s_displayWindowLock           serialises the exported display-window functions, the
//                                 start of a window thread and the end of one.
//   registry lock                 guards the map from window to record for the look-ups of
//                                 the window and timer procedures; held only around map
//                                 operations, never while anything else is waited for.
// An engine call lock may be held when s_displayWindowLock is taken (an overlay callback or
// a message handler calling back into the library), so nothing that holds
// s_displayWindowLock ever waits for an engine call lock: a record is forgotten under
// s_displayWindowLock, and its engine retired (waiting for a call under way) only after
// that lock is released; the start only tries the engine's lock (see DisplayWindowThread).
// The window procedure never waits for s_displayWindowLock. All of them are recursive or
// never nested on one thread, so callbacks into the library on the same thread do not
// deadlock.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "engine/engine_life.h"
#include "engine/image_display.h"
#include "engine/win32_guards.h"
#include "rzDisplay.h"
#include "window/section_lock.h"

const UINT kRedrawMessage = WM_APP;
const UINT_PTR kRefreshTimerId = 0;
const size_t kTitleSize = 260;

struct TDisplayWindow {
    TDisplayWindow();
    TDisplayWindow(const TDisplayWindow&) = delete;
    TDisplayWindow& operator=(const TDisplayWindow&) = delete;

    HWND hWnd_;
    // Closed by the window thread as it ends, or with the record of a Windowless window.
    TKernelHandle hThread_;
    char title_[kTitleSize];
    TImageDisplay display_;
    // Written by host threads under s_displayWindowLock, read by the window procedure,
    // which never takes that lock.
    std::atomic<TDisplayWindowMessageHandler> messageHandler_;
};

// What the first rzDispWindowShow hands to the new thread; lives in that call's frame
// and is read only until startEvent_ is signalled.
struct TDisplayWindowStart {
    TDisplayWindow* displayWindow_;
    HANDLE startEvent_;
};

extern TSectionLock s_displayWindowLock;
// Records from rzDispWindowCreate until they are freed, under s_displayWindowLock:
// calls on any other pointer act as on a null record.
extern std::set<TDisplayWindow*>* s_liveDisplayWindows;
extern std::map<HWND, TDisplayWindow*>* s_displayWindows;
extern bool s_windowClassRegistered;

// printf-style into size bytes; cuts what does not fit, always terminates.
void FormatTruncated(char* buffer, size_t size, const char* format, ...);

// Under s_displayWindowLock.
bool IsLiveDisplayWindow(TDisplayWindow* window);
void ForgetDisplayWindow(TDisplayWindow* window);

// Frees a forgotten record: retires its engine, once a call under way on it has returned.
// Never under s_displayWindowLock.
void FreeDisplayWindow(TDisplayWindow* window);
// Test seam: told of each record just before it is freed.
extern void (*g_displayWindowFreed)(TDisplayWindow* window);

DWORD WINAPI DisplayWindowThread(LPVOID start);
LRESULT CALLBACK DisplayWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
TDisplayWindow* FindDisplayWindow(HWND hWnd);
void DefaultDisplayWindowHandler(TDisplayWindow* window, uint32_t message, uint64_t wParam,
                                 uint64_t lParam);
VOID CALLBACK DisplayWindowTimerProc(HWND hWnd, UINT message, UINT_PTR timerId, DWORD time);

// The exported display-window functions: records, titles, the start of a window thread.
#include <cstdarg>
#include <cstdio>
#include <new>

#include "window/display_window.h"

// The library's only load-time work.
TSectionLock s_displayWindowLock;
std::set<TDisplayWindow*>* s_liveDisplayWindows = nullptr;

TDisplayWindow::TDisplayWindow()
    : hWnd_(nullptr), title_(), display_(nullptr), messageHandler_(DefaultDisplayWindowHandler) {
    SetEngineOwner(&display_, TEngineOwner::kDisplayWindow);
}

void FormatTruncated(char* buffer, size_t size, const char* format, ...) {
    if (!buffer || size == 0) return;
    va_list args;
    va_start(args, format);
    // Some C runtimes leave a cut-off buffer unterminated and return -1.
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
    buffer[size - 1] = '\0';
}

bool IsLiveDisplayWindow(TDisplayWindow* window) {
    return window && s_liveDisplayWindows && s_liveDisplayWindows->count(window) != 0;
}

void ForgetDisplayWindow(TDisplayWindow* window) {
    if (!s_liveDisplayWindows) return;
    s_liveDisplayWindows->erase(window);
    if (s_liveDisplayWindows->empty()) {
        delete s_liveDisplayWindows;
        s_liveDisplayWindows = nullptr;
    }
}

void (*g_displayWindowFreed)(TDisplayWindow*) = nullptr;

namespace {

void DeleteDisplayWindow(void* record) {
    TDisplayWindow* window = static_cast<TDisplayWindow*>(record);
    if (g_displayWindowFreed) g_displayWindowFreed(window);
    delete window;
}

}  // namespace

void FreeDisplayWindow(TDisplayWindow* window) {
    RetireEngine(&window->display_, TEngineOwner::kDisplayWindow, DeleteDisplayWindow, window);
}

namespace {

// Runs with s_displayWindowLock held, until the new thread has reported.
void StartDisplayWindowThread(TDisplayWindow* window) {
    // Without an event nothing could report back: do not start the thread at all, and
    // leave hThread_ null so that a later call tries again.
    TKernelHandle startEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!startEvent) return;
    TDisplayWindowStart start = {window, startEvent.get()};
    window->hThread_.Reset(CreateThread(nullptr, 0, DisplayWindowThread, &start, 0, nullptr));
    if (!window->hThread_) return;
    // The thread reports on every path; its end is waited for as well, so that even a
    // thread that dies before reporting cannot leave this call waiting. It closes hThread_
    // only under s_displayWindowLock, which this call holds.
    HANDLE waits[2] = {startEvent.get(), window->hThread_.get()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

}  // namespace

extern "C" {

TDisplayWindow* rzDispWindowCreate(const char* name) {
    TScopedLock lock(&s_displayWindowLock);
    TDisplayWindow* window = nullptr;
    try {
        window = new TDisplayWindow();
        if (!s_liveDisplayWindows) s_liveDisplayWindows = new std::set<TDisplayWindow*>();
        s_liveDisplayWindows->insert(window);
    } catch (const std::bad_alloc&) {
        delete window;
        if (s_liveDisplayWindows && s_liveDisplayWindows->empty()) {
            delete s_liveDisplayWindows;
            s_liveDisplayWindows = nullptr;
        }
        return nullptr;
    }
    FormatTruncated(window->title_, kTitleSize, "< VORTALIX > Image Window %s",
                    name ? name : "(null)");
    return window;
}

void rzDispWindowDestroy(TDisplayWindow* window) {
    {
        TScopedLock lock(&s_displayWindowLock);
        if (!IsLiveDisplayWindow(window)) return;
        if (window->hWnd_) {
            PostMessageA(window->hWnd_, WM_QUIT, 0, 0);
            return;
        }
        // Never shown, or Windowless: no thread will ever free it. Its thread, if any,
        // has reported and let go of it.
        window->hThread_.Reset();
        ForgetDisplayWindow(window);
    }
    FreeDisplayWindow(window);
}

void rzDispWindowShow(TDisplayWindow* window) {
    TScopedLock lock(&s_displayWindowLock);
    if (!IsLiveDisplayWindow(window)) return;
    if (!window->hThread_) {
        StartDisplayWindowThread(window);
    } else if (window->hWnd_) {
        PostMessageA(window->hWnd_, kRedrawMessage, 0, 0);
    }
}

HWND rzDispWindowGetWindowHandle(TDisplayWindow* window) {
    TScopedLock lock(&s_displayWindowLock);
    return IsLiveDisplayWindow(window) ? window->hWnd_ : nullptr;
}

TImageDisplay* rzDispWindowGetDisplayHandle(TDisplayWindow* window) {
    TScopedLock lock(&s_displayWindowLock);
    return IsLiveDisplayWindow(window) ? &window->display_ : nullptr;
}

int32_t rzDispWindowSetRefreshTime(TDisplayWindow* window, int32_t milliseconds) {
    TScopedLock lock(&s_displayWindowLock);
    if (!IsLiveDisplayWindow(window) || !window->hWnd_) return 0;
    KillTimer(window->hWnd_, kRefreshTimerId);
    if (milliseconds > 0) {
        SetTimer(window->hWnd_, kRefreshTimerId, static_cast<UINT>(milliseconds),
                 DisplayWindowTimerProc);
    }
    return 1;
}

void rzDispWindowSetMessageHandler(TDisplayWindow* window, TDisplayWindowMessageHandler handler) {
    TScopedLock lock(&s_displayWindowLock);
    if (IsLiveDisplayWindow(window)) window->messageHandler_.store(handler);
}

TDisplayWindowMessageHandler rzDispWindowGetMessageHandler(TDisplayWindow* window) {
    TScopedLock lock(&s_displayWindowLock);
    return IsLiveDisplayWindow(window) ? window->messageHandler_.load() : nullptr;
}

}  // extern "C"

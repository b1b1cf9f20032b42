// Helpers for the display-window tests: record liveness, a message recorder, solid images.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "rzDisplay.h"
#include "support/test_support.h"
#include "window/display_window.h"

namespace wintest {

inline bool IsLive(TDisplayWindow* w) {
    s_displayWindowLock.Lock();
    const bool live = IsLiveDisplayWindow(w);
    s_displayWindowLock.Unlock();
    return live;
}

inline size_t LiveCount() {
    s_displayWindowLock.Lock();
    const size_t n = s_liveDisplayWindows ? s_liveDisplayWindows->size() : 0;
    s_displayWindowLock.Unlock();
    return n;
}

inline bool RegistryGone() {
    s_displayWindowLock.Lock();
    const bool gone = s_displayWindows == nullptr;
    s_displayWindowLock.Unlock();
    return gone;
}

inline bool WaitGone(TDisplayWindow* w, int timeoutMs = 5000) {
    return rztest::PumpUntil([&] { return !IsLive(w); }, timeoutMs);
}

// A duplicate of the record's thread handle, to wait for the thread's end.
inline HANDLE DuplicateThreadHandle(TDisplayWindow* w) {
    HANDLE dup = nullptr;
    s_displayWindowLock.Lock();
    if (IsLiveDisplayWindow(w) && w->hThread_) {
        DuplicateHandle(GetCurrentProcess(), w->hThread_.get(), GetCurrentProcess(), &dup,
                        SYNCHRONIZE, FALSE, 0);
    }
    s_displayWindowLock.Unlock();
    return dup;
}

// Messages the handler saw, and on which thread; one window at a time.
struct TRecorder {
    std::mutex mutex;
    std::vector<uint32_t> messages;
    DWORD threadId = 0;

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        messages.clear();
        threadId = 0;
    }
    int Count(uint32_t message) {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count(messages.begin(), messages.end(), message));
    }
    std::vector<uint32_t> Snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
};

inline TRecorder& Recorder() {
    static TRecorder recorder;
    return recorder;
}

// Records, then does what the default handler does.
inline void RecordingHandler(TDisplayWindow* w, uint32_t message, uint64_t wParam,
                             uint64_t lParam) {
    {
        TRecorder& r = Recorder();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.messages.push_back(message);
        r.threadId = GetCurrentThreadId();
    }
    DefaultDisplayWindowHandler(w, message, wParam, lParam);
}

// Posted behind everything else: once the handler has seen it, what was posted before
// has been handled.
const UINT kMarker = WM_USER + 77;

inline bool Sync(HWND hwnd, int timeoutMs = 5000) {
    const int before = Recorder().Count(kMarker);
    PostMessageA(hwnd, kMarker, 0, 0);
    return rztest::PumpUntil([&] { return Recorder().Count(kMarker) > before; }, timeoutMs);
}

const uint32_t kRed = rztest::Rgb(0xC0, 0x20, 0x20);
const uint32_t kGreen = rztest::Rgb(0x20, 0xB0, 0x40);
const uint32_t kBlue = rztest::Rgb(0x30, 0x40, 0xD0);
const uint32_t kYellow = rztest::Rgb(0xE0, 0xD0, 0x10);

// A 24-bit bitmap-row image of one colour (0x00RRGGBB).
struct TSolidImage : rztest::Image24 {
    TSolidImage(int width, int height, uint32_t rgb)
        : Image24(width, height, [rgb](int, int) { return rgb; }) {}
    void HandTo(TImageDisplay* d) { rzDispSetImage(d, bytes.data(), w, h, 24, stride); }
};

inline uint32_t PixelAt(HWND hwnd, int x, int y) {
    const rztest::Pixels p = rztest::ReadClient(hwnd);
    if (x >= p.width || y >= p.height) return 0xFFFFFFFF;
    return p.at(x, y);
}

inline bool WaitPixel(HWND hwnd, int x, int y, uint32_t rgb, int timeoutMs = 5000) {
    return rztest::PumpUntil([&] { return PixelAt(hwnd, x, y) == rgb; }, timeoutMs);
}

}  // namespace wintest

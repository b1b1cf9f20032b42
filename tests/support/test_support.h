// Fixtures shared by the tests that run on real windows under Wine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rztest {

// A visible top-level window whose client area has exactly the size asked for.
class TestWindow {
public:
    TestWindow(int clientW, int clientH, const char* title = "rzDisplay test");
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    int clientWidth() const;
    int clientHeight() const;

private:
    HWND hwnd_ = nullptr;
};

// 0x00RRGGBB pixels of a window's client area, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;
    uint32_t at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

// Copies the client area (BitBlt into a 32-bit top-down DIB section).
Pixels ReadClient(HWND hwnd);

inline uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// The colour a system-colour brush index stands for, as 0x00RRGGBB.
uint32_t SysColor(int index);

// Handles the messages queued for this thread; returns when none is left.
void PumpMessages();
// Pumps messages until pred() holds or timeoutMs passes; returns pred()'s last value.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Collects OutputDebugStringA text raised in this process while it lives.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::vector<std::string> Lines() const;
    void Clear();

private:
    void* handler_ = nullptr;
};

}  // namespace rztest

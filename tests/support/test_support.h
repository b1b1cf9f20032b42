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

// Width and height of a window's client area; 0 and 0 when it cannot be read.
SIZE ClientSize(HWND hwnd);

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

// A colour of its own for each pixel of a small image, as 0x00RRGGBB.
uint32_t DistinctColour(int x, int y);

// The colour of pixel (x, y) of a test image, as 0x00RRGGBB.
using ColourAt = std::function<uint32_t(int x, int y)>;

// Writes a 24-bit image (blue, green, red bytes) whose rows lie stride bytes apart; the
// bytes between rows are left alone.
void Write24BitPixels(uint8_t* bytes, int width, int height, int stride, const ColourAt& colour);

// A 24-bit image in bitmap rows (each padded to a multiple of 4 bytes).
struct Image24 {
    Image24(int width, int height, ColourAt colourAt = DistinctColour);
    int w, h, stride;
    std::vector<uint8_t> bytes;
    ColourAt colour;
    void* pixels() const { return const_cast<uint8_t*>(bytes.data()); }
};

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

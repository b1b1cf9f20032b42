/*
 * Gives tests real windows on the calling thread, images with known pixels, and ways to read back
 * what was drawn or sent as debug text. A window's messages are handled only when its own thread
 * pumps them, so the window's constructor and destructor and PumpUntil go through PumpMessages.
 * Image writers and ReadClient share the form 0x00RRGGBB, so a pixel read back compares directly
 * with the colour function. Debug capture is state of the whole process: one list behind a mutex,
 * filled by an exception handler on whichever thread raised the text.
 */
#include "support/test_support.h"

#include <mutex>
#include <utility>

namespace rztest {
namespace {

const char kClassName[] = "rzTestWindowClass";

LRESULT CALLBACK TestWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) return 1;  // leave the engine's pixels alone
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void RegisterTestClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TestWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);
    registered = true;
}

std::mutex g_captureMutex;
// Null while no capture lives. There is one list for the process, so captures must not overlap.
std::vector<std::string>* g_captured = nullptr;

// OutputDebugStringA raises an exception that carries the length, terminator included, and the
// text's address. For "abc" the length is 4 and three characters are stored.
LONG CALLBACK DebugStringHandler(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* rec = info->ExceptionRecord;
    if (rec->ExceptionCode == DBG_PRINTEXCEPTION_C && rec->NumberParameters >= 2) {
        const size_t length = static_cast<size_t>(rec->ExceptionInformation[0]);
        const char* text = reinterpret_cast<const char*>(rec->ExceptionInformation[1]);
        std::lock_guard<std::mutex> lock(g_captureMutex);
        if (g_captured && text) {
            g_captured->emplace_back(text, length > 0 ? length - 1 : 0);
        }
        // Ends the search for a handler, so the raising thread carries on; other exceptions pass
        // through below.
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

TestWindow::TestWindow(int clientW, int clientH, const char* title) {
    RegisterTestClass();
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT rc = {0, 0, clientW, clientH};
    // Grows the rectangle by the frame and caption; left and top turn negative, hence the
    // subtractions below.
    AdjustWindowRect(&rc, style, FALSE);
    hwnd_ = CreateWindowA(kClassName, title, style, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                          nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    PumpMessages();
}

TestWindow::~TestWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    PumpMessages();
}

int TestWindow::clientWidth() const { return ClientSize(hwnd_).cx; }
int TestWindow::clientHeight() const { return ClientSize(hwnd_).cy; }

SIZE ClientSize(HWND hwnd) {
    RECT rc = {};
    if (!GetClientRect(hwnd, &rc)) rc = RECT{};
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// The casts wrap at 256. Pixel (0, 0) gives 1, 2, 100, which is 0x010264. Red alone tells apart
// 256 columns and green 256 rows, because 7 and 5 are odd.
uint32_t DistinctColour(int x, int y) {
    return Rgb(static_cast<uint8_t>(x * 7 + 1), static_cast<uint8_t>(y * 5 + 2),
               static_cast<uint8_t>((x + y) * 3 + 100));
}

void Write24BitPixels(uint8_t* bytes, int width, int height, int stride, const ColourAt& colour) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* p = bytes + static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x);
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    }
}

// Rounds the row up to 4 bytes: width 5 needs 15, and (15 + 3) & ~3 is 16. The padding stays zero.
Image24::Image24(int width, int height, ColourAt colourAt)
    : w(width), h(height), stride((3 * width + 3) & ~3), colour(std::move(colourAt)) {
    bytes.assign(static_cast<size_t>(stride) * h, 0);
    Write24BitPixels(bytes.data(), w, h, stride, colour);
}

Pixels ReadClient(HWND hwnd) {
    Pixels out;
    RECT rc = {};
    if (!GetClientRect(hwnd, &rc)) return out;
    out.width = rc.right - rc.left;
    out.height = rc.bottom - rc.top;
    if (out.width <= 0 || out.height <= 0) return out;

    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = out.width;
    // A negative height puts the top row first in memory.
    bmi.bmiHeader.biHeight = -out.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC wdc = GetDC(hwnd);
    HDC mdc = CreateCompatibleDC(wdc);
    HBITMAP dib = CreateDIBSection(wdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mdc, dib);
    BitBlt(mdc, 0, 0, out.width, out.height, wdc, 0, 0, SRCCOPY);
    // GDI may batch the copy; it must be finished before the bits are read directly.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    out.data.assign(p, p + static_cast<size_t>(out.width) * out.height);
    // The fourth byte of a BI_RGB pixel is undefined and would spoil comparisons.
    for (uint32_t& v : out.data) v &= 0x00FFFFFF;
    SelectObject(mdc, old);
    DeleteObject(dib);
    DeleteDC(mdc);
    ReleaseDC(hwnd, wdc);
    return out;
}

uint32_t SysColor(int index) {
    // A COLORREF keeps red in its low byte, so the channels are reordered.
    const COLORREF c = GetSysColor(index);
    return Rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    // The unsigned difference stays right when the tick count wraps to zero.
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (pred()) return true;
        if (static_cast<int>(GetTickCount() - start) >= timeoutMs) return pred();
        // Wakes for a message or after 10 ms, so a condition met by another thread is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

DebugOutputCapture::DebugOutputCapture() {
    {
        std::lock_guard<std::mutex> lock(g_captureMutex);
        g_captured = new std::vector<std::string>();
    }
    handler_ = AddVectoredExceptionHandler(1, DebugStringHandler);
}

DebugOutputCapture::~DebugOutputCapture() {
    // No new text can arrive once the handler is gone; one already running finds either the list
    // or null under the lock.
    if (handler_) RemoveVectoredExceptionHandler(handler_);
    std::lock_guard<std::mutex> lock(g_captureMutex);
    delete g_captured;
    g_captured = nullptr;
}

std::vector<std::string> DebugOutputCapture::Lines() const {
    std::lock_guard<std::mutex> lock(g_captureMutex);
    return g_captured ? *g_captured : std::vector<std::string>();
}

void DebugOutputCapture::Clear() {
    std::lock_guard<std::mutex> lock(g_captureMutex);
    if (g_captured) g_captured->clear();
}

}  // namespace rztest

// A small host: a window of its own with two engines on it, showing an 8-bit grey ramp
// stretched (mode 0, with a border brush) and a 24-bit colour pattern unscaled (mode 1).
//
//   demo_host.exe                     shows the window until it is closed
//   demo_host.exe --screenshot FILE   draws once, writes the client area to FILE
//                                     (.png or .bmp) and exits
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "rzDisplay.h"

namespace {

const int kClientW = 640;
const int kClientH = 360;

struct TDemo {
    TImageDisplay* grey = nullptr;
    TImageDisplay* colour = nullptr;
    HBRUSH border = nullptr;
    std::vector<uint8_t> greyPixels;
    std::vector<uint8_t> colourPixels;
};

TDemo g_demo;

void MakeImages(TDemo& demo) {
    // 256 x 64 grey ramp, left to right.
    demo.greyPixels.resize(256 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) demo.greyPixels[y * 256 + x] = static_cast<uint8_t>(x);
    // 256 x 192 colour pattern: red across, green down, blue checkerboard. Rows are
    // bitmap rows: 3 x 256 bytes, already a multiple of 4.
    demo.colourPixels.resize(256 * 192 * 3);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &demo.colourPixels[(y * 256 + x) * 3];
            p[0] = ((x / 32 + y / 32) & 1) ? 255 : 0;        // blue
            p[1] = static_cast<uint8_t>(y * 255 / 191);      // green
            p[2] = static_cast<uint8_t>(x);                  // red
        }
    }
}

void SetUpEngines(HWND hwnd, TDemo& demo) {
    demo.border = CreateSolidBrush(RGB(40, 40, 48));

    demo.grey = rzDispInit(hwnd);
    rzDispSetBackgroundBrush(demo.grey, demo.border);
    rzDispSetImage(demo.grey, demo.greyPixels.data(), 256, 64, 8, 256);
    rzDispSetDisplayMode(demo.grey, dmGdiStretch);
    rzDispSetDisplayRectangle(demo.grey, 20, 20, 300, 320);

    // The second engine fills no borders, so it leaves the first one's picture alone.
    demo.colour = rzDispInit(hwnd);
    rzDispSetBackgroundBrush(demo.colour, nullptr);
    rzDispSetImage(demo.colour, demo.colourPixels.data(), 256, 192, 24, 256 * 3);
    rzDispSetDisplayMode(demo.colour, dmGdiCopy);
    rzDispSetDisplayRectangle(demo.colour, 360, 84, 256, 192);
}

void Draw(TDemo& demo) {
    rzDispUpdate(demo.grey);
    rzDispUpdate(demo.colour);
}

LRESULT CALLBACK DemoWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            Draw(g_demo);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Client-area pixels as top-down B,G,R,X.
std::vector<uint8_t> ReadClient(HWND hwnd, int w, int h) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC wdc = GetDC(hwnd);
    HDC mdc = CreateCompatibleDC(wdc);
    HBITMAP dib = CreateDIBSection(wdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mdc, dib);
    BitBlt(mdc, 0, 0, w, h, wdc, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint8_t> out(static_cast<const uint8_t*>(bits),
                             static_cast<const uint8_t*>(bits) + static_cast<size_t>(w) * h * 4);
    SelectObject(mdc, old);
    DeleteObject(dib);
    DeleteDC(mdc);
    ReleaseDC(hwnd, wdc);
    return out;
}

void Put32be(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    Put32be(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32be(png, Crc32(&png[start], png.size() - start));
}

// An RGB PNG with stored (uncompressed) deflate blocks: no codec needed.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& bgrx, int w, int h) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (1 + 3 * w));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &bgrx[(static_cast<size_t>(y) * w + x) * 4];
            raw.push_back(p[2]);
            raw.push_back(p[1]);
            raw.push_back(p[0]);
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32be(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32be(ihdr, static_cast<uint32_t>(w));
    Put32be(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> EncodeBmp(const std::vector<uint8_t>& bgrx, int w, int h) {
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof(ih);
    ih.biWidth = w;
    ih.biHeight = -h;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = static_cast<DWORD>(fh.bfOffBits + bgrx.size());
    std::vector<uint8_t> out(reinterpret_cast<uint8_t*>(&fh),
                             reinterpret_cast<uint8_t*>(&fh) + sizeof(fh));
    out.insert(out.end(), reinterpret_cast<uint8_t*>(&ih),
               reinterpret_cast<uint8_t*>(&ih) + sizeof(ih));
    out.insert(out.end(), bgrx.begin(), bgrx.end());
    return out;
}

bool WriteScreenshot(HWND hwnd, const wchar_t* path) {
    const std::vector<uint8_t> pixels = ReadClient(hwnd, kClientW, kClientH);
    const size_t len = wcslen(path);
    const bool png = len >= 4 && _wcsicmp(path + len - 4, L".png") == 0;
    const std::vector<uint8_t> file =
        png ? EncodePng(pixels, kClientW, kClientH) : EncodeBmp(pixels, kClientW, kClientH);
    FILE* f = _wfopen(path, L"wb");
    if (!f) return false;
    const bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    return fclose(f) == 0 && ok;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    const wchar_t* screenshot = nullptr;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
        if (wcscmp(argv[i], L"--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = DemoWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = L"rzDisplayDemoHost";
    RegisterClassW(&wc);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rc = {0, 0, kClientW, kClientH};
    AdjustWindowRect(&rc, style, FALSE);
    HWND hwnd = CreateWindowW(wc.lpszClassName, L"rzDisplay demo", style, CW_USEDEFAULT,
                              CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top, nullptr,
                              nullptr, instance, nullptr);
    if (!hwnd) return 1;

    MakeImages(g_demo);
    SetUpEngines(hwnd, g_demo);
    ShowWindow(hwnd, screenshot ? SW_SHOWNORMAL : show);
    UpdateWindow(hwnd);

    int result = 0;
    if (screenshot) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Draw(g_demo);
        result = WriteScreenshot(hwnd, screenshot) ? 0 : 2;
        if (rzDispGetError(g_demo.grey) != deNone || rzDispGetError(g_demo.colour) != deNone) {
            result = 3;
        }
        DestroyWindow(hwnd);
    } else {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    rzDispDeinit(&g_demo.grey);
    rzDispDeinit(&g_demo.colour);
    DeleteObject(g_demo.border);
    LocalFree(argv);
    return result;
}

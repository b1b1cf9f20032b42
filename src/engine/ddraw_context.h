#pragma once

#include <windows.h>
#include <ddraw.h>

#include <atomic>
#include <cstdint>

#include "engine/win32_guards.h"

// Exclusive full-screen presenter: a flipping primary with one back buffer and two
// offscreen surfaces of screen size that GDI paints into.
class TDDrawContext {
public:
    explicit TDDrawContext(HWND hWnd);
    ~TDDrawContext();
    TDDrawContext(const TDDrawContext&) = delete;
    TDDrawContext& operator=(const TDDrawContext&) = delete;

    // 0 when full-screen mode runs; non-zero after a failure (everything released again).
    HRESULT Init();
    void Shutdown();
    void SwapOffscreenSurfaces();
    HDC GetCurrentSurfaceDC();
    void ReleaseCurrentSurfaceDC(HDC dc);
    void Present();

    HWND hWnd_;
    bool active_;
    int screenW_;
    int screenH_;
    TGdiObject<HBRUSH> hBlackBrush_;
    TComPtr<IDirectDraw7> pDD_;
    TComPtr<IDirectDrawSurface7> pDDSPrimary_;
    // Part of the primary's flipping chain: goes with it, never released on its own.
    IDirectDrawSurface7* pDDSBack_;
    TComPtr<IDirectDrawSurface7> pDDSOffscreen1_;
    TComPtr<IDirectDrawSurface7> pDDSOffscreen2_;
    // The offscreen surface of the current frame, or null; owns nothing.
    IDirectDrawSurface7* pDDSCurrent_;

    // Which offscreen surface the next frame of any engine in the process goes into:
    // clear for surface 1, set for surface 2.
    static std::atomic<uint8_t> s_offscreenToggle;

    // Test seam: Init creates its DirectDraw object through this pointer, so that tests
    // can hand it an object that fails on demand. Nothing in the library changes it.
    using TDirectDrawCreateEx = HRESULT(WINAPI*)(GUID*, LPVOID*, REFIID, IUnknown*);
    static TDirectDrawCreateEx s_directDrawCreateEx;

private:
    void ReleaseObjects();
    void RestoreSurfaces();
    TComPtr<IDirectDrawSurface7> CreateOffscreenSurface(DWORD width, DWORD height);
    HRESULT FailStep(const char* call, const char* arguments, HRESULT result);
    HRESULT Fail(HWND window, HRESULT result, const char* format, ...);
};

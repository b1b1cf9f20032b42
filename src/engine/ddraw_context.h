#pragma once

#include <windows.h>
#include <ddraw.h>

#include <atomic>
#include <cstdint>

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
    HBRUSH hBlackBrush_;
    IDirectDraw7* pDD_;
    IDirectDrawSurface7* pDDSPrimary_;
    IDirectDrawSurface7* pDDSBack_;
    IDirectDrawSurface7* pDDSOffscreen1_;
    IDirectDrawSurface7* pDDSOffscreen2_;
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
    IDirectDrawSurface7* CreateOffscreenSurface(DWORD width, DWORD height);
    HRESULT FailStep(const char* call, const char* arguments, HRESULT result);
    HRESULT Fail(HWND window, HRESULT result, const char* format, ...);
};

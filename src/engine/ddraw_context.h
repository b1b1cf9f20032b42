#pragma once

#include <windows.h>
#include <ddraw.h>

#include <string>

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

private:
    void ReleaseObjects();
};

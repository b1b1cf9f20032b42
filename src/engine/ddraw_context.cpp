// Full-screen presenter of display mode 3.
#include "engine/ddraw_context.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "engine/debug_output.h"

std::atomic<uint8_t> TDDrawContext::s_offscreenToggle{0};
TDDrawContext::TDirectDrawCreateEx TDDrawContext::s_directDrawCreateEx = DirectDrawCreateEx;

namespace {

// What Init reports when an offscreen surface cannot be made; the surface creation
// keeps no result of its own.
const HRESULT kOffscreenSurfaceFailed = DDERR_GENERIC;

}  // namespace

TDDrawContext::TDDrawContext(HWND hWnd)
    : hWnd_(hWnd),
      active_(false),
      screenW_(GetSystemMetrics(SM_CXSCREEN)),
      screenH_(GetSystemMetrics(SM_CYSCREEN)),
      hBlackBrush_(CreateSolidBrush(RGB(0, 0, 0))),
      pDDSBack_(nullptr),
      pDDSCurrent_(nullptr) {}

TDDrawContext::~TDDrawContext() {
    Shutdown();
    hBlackBrush_.Reset();
}

// In this order wherever the objects go. The back buffer belongs to the primary's chain
// and goes with it; neither it nor the current surface may be left pointing at a
// released surface.
void TDDrawContext::ReleaseObjects() {
    pDDSPrimary_.Reset();
    pDDSBack_ = nullptr;
    pDDSOffscreen1_.Reset();
    pDDSOffscreen2_.Reset();
    pDDSCurrent_ = nullptr;
    pDD_.Reset();
}

HRESULT TDDrawContext::Init() {
    HRESULT r = s_directDrawCreateEx(nullptr, reinterpret_cast<void**>(pDD_.Put()),
                                     IID_IDirectDraw7, nullptr);
    if (r != DD_OK) {
        return FailStep("DirectDrawCreateEx", "( NULL, ( VOID** )&pDD_, IID_IDirectDraw7, NULL )",
                        r);
    }

    // A construction window that no longer exists is refused as a missing one is.
    // DirectDraw does not always check it itself, and Wine's then crashes when the
    // object is released.
    if (hWnd_ && !IsWindow(hWnd_)) {
        r = DDERR_INVALIDPARAMS;
    } else {
        r = pDD_->SetCooperativeLevel(hWnd_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    }
    if (r != DD_OK) {
        return FailStep("pDD_->SetCooperativeLevel",
                        "( hWnd_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN )", r);
    }

    r = pDD_->SetDisplayMode(static_cast<DWORD>(screenW_), static_cast<DWORD>(screenH_), 32, 0, 0);
    if (r != DD_OK) return FailStep("pDD_->SetDisplayMode", "( screenW_, screenH_, 32, 0, 0 )", r);

    DDSURFACEDESC2 ddsd = {};
    ddsd.dwSize = sizeof(ddsd);
    ddsd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    ddsd.dwBackBufferCount = 1;
    ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    r = pDD_->CreateSurface(&ddsd, pDDSPrimary_.Put(), nullptr);
    if (r != DD_OK) return FailStep("pDD_->CreateSurface", "( &ddsd, &pDDSPrimary_, NULL )", r);

    DDSCAPS2 ddscaps = {};
    ddscaps.dwCaps = DDSCAPS_BACKBUFFER;
    r = pDDSPrimary_->GetAttachedSurface(&ddscaps, &pDDSBack_);
    if (r != DD_OK) {
        return FailStep("pDDSPrimary_->GetAttachedSurface", "( &ddscaps, &pDDSBack_ )", r);
    }

    pDDSOffscreen1_ =
        CreateOffscreenSurface(static_cast<DWORD>(screenW_), static_cast<DWORD>(screenH_));
    if (!pDDSOffscreen1_)
        return Fail(hWnd_, kOffscreenSurfaceFailed, "Creation of surface 1 failed");

    pDDSOffscreen2_ =
        CreateOffscreenSurface(static_cast<DWORD>(screenW_), static_cast<DWORD>(screenH_));
    if (!pDDSOffscreen2_)
        return Fail(hWnd_, kOffscreenSurfaceFailed, "Creation of surface 2 failed");

    pDDSCurrent_ = pDDSOffscreen1_.get();
    active_ = true;
    return DD_OK;
}

TComPtr<IDirectDrawSurface7> TDDrawContext::CreateOffscreenSurface(DWORD width, DWORD height) {
    DDSURFACEDESC2 ddsd = {};
    ddsd.dwSize = sizeof(ddsd);
    ddsd.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    ddsd.dwHeight = height;
    ddsd.dwWidth = width;
    ddsd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    TComPtr<IDirectDrawSurface7> surface;
    if (pDD_->CreateSurface(&ddsd, surface.Put(), nullptr) != DD_OK) return nullptr;
    return surface;
}

HRESULT TDDrawContext::FailStep(const char* call, const char* arguments, HRESULT result) {
    std::string message;
    try {
        message = FormatString("%s(%s) FAILED: %d(0x%08x)", call, arguments,
                               static_cast<int>(result), static_cast<unsigned>(result));
    } catch (const std::bad_alloc&) {
        // The line goes out without its text; the start-up still fails cleanly.
    }
    // The message is data, never a format.
    return Fail(hWnd_, result, "%s", message.c_str());
}

HRESULT TDDrawContext::Fail(HWND window, HRESULT result, const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    buffer[sizeof(buffer) - 1] = '\0';

    ReleaseObjects();
    try {
        DebugPrintf("rzDisplay(DirectX mode): %s\n", buffer);
    } catch (const std::bad_alloc&) {
        // No memory for the line: it is lost, the clean-up is not.
    }
    if (window) DestroyWindow(window);
    return result;
}

void TDDrawContext::Shutdown() {
    ReleaseObjects();
    // Also when mode 3 never ran: whatever made the window topmost, it is reset here.
    SetWindowPos(hWnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    active_ = false;
}

// The toggle is one process-wide byte, flipped atomically once per frame. When engines on
// several threads draw in mode 3 at once, every frame still flips it exactly once, but
// which engine gets which surface depends on timing, so one engine's own frames need not
// alternate. Each engine only ever draws into its own two surfaces, so nothing is shared
// but the choice.
void TDDrawContext::SwapOffscreenSurfaces() {
    const bool wasSet = (s_offscreenToggle.fetch_xor(1) & 1) != 0;
    pDDSCurrent_ = wasSet ? pDDSOffscreen2_.get() : pDDSOffscreen1_.get();
}

HDC TDDrawContext::GetCurrentSurfaceDC() {
    if (!pDDSCurrent_) return nullptr;
    pDDSCurrent_->Restore();
    HDC dc = nullptr;
    if (pDDSCurrent_->GetDC(&dc) != DD_OK) return nullptr;
    return dc;
}

void TDDrawContext::ReleaseCurrentSurfaceDC(HDC dc) {
    if (pDDSCurrent_) pDDSCurrent_->ReleaseDC(dc);
}

// A lost surface is brought back, not redrawn: the next frame paints afresh.
void TDDrawContext::RestoreSurfaces() {
    if (pDDSPrimary_->Restore() != DD_OK) return;
    if (pDDSOffscreen1_->Restore() != DD_OK) return;
    pDDSOffscreen2_->Restore();
}

void TDDrawContext::Present() {
    if (!active_) return;
    RECT source = {0, 0, screenW_, screenH_};
    if (pDDSBack_->BltFast(0, 0, pDDSCurrent_, &source, DDBLTFAST_NOCOLORKEY) ==
        DDERR_SURFACELOST) {
        RestoreSurfaces();
    }
    if (pDDSPrimary_->Flip(nullptr, 0) == DDERR_SURFACELOST) RestoreSurfaces();
}

// Full-screen presenter of display mode 3.
#include "engine/ddraw_context.h"

TDDrawContext::TDDrawContext(HWND hWnd)
    : hWnd_(hWnd),
      active_(false),
      screenW_(GetSystemMetrics(SM_CXSCREEN)),
      screenH_(GetSystemMetrics(SM_CYSCREEN)),
      hBlackBrush_(CreateSolidBrush(RGB(0, 0, 0))),
      pDD_(nullptr),
      pDDSPrimary_(nullptr),
      pDDSBack_(nullptr),
      pDDSOffscreen1_(nullptr),
      pDDSOffscreen2_(nullptr),
      pDDSCurrent_(nullptr) {}

TDDrawContext::~TDDrawContext() {
    Shutdown();
    if (hBlackBrush_) DeleteObject(hBlackBrush_);
    hBlackBrush_ = nullptr;
}

void TDDrawContext::ReleaseObjects() {
    if (pDDSPrimary_) {
        pDDSPrimary_->Release();
        pDDSPrimary_ = nullptr;
    }
    if (pDDSOffscreen1_) {
        pDDSOffscreen1_->Release();
        pDDSOffscreen1_ = nullptr;
    }
    if (pDDSOffscreen2_) {
        pDDSOffscreen2_->Release();
        pDDSOffscreen2_ = nullptr;
    }
    if (pDD_) {
        pDD_->Release();
        pDD_ = nullptr;
    }
}

// Full-screen start-up is not available yet: report failure, nothing was created.
HRESULT TDDrawContext::Init() { return E_NOTIMPL; }

void TDDrawContext::Shutdown() {
    ReleaseObjects();
    if (hWnd_) {
        SetWindowPos(hWnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    active_ = false;
}

void TDDrawContext::SwapOffscreenSurfaces() { pDDSCurrent_ = nullptr; }

HDC TDDrawContext::GetCurrentSurfaceDC() { return nullptr; }

void TDDrawContext::ReleaseCurrentSurfaceDC(HDC) {}

void TDDrawContext::Present() {}

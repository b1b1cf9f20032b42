// A DirectDraw 7 stand-in for the full-screen tests: it fails any start-up step on demand,
// logs every call in order and keeps released objects around, so that a call on one of
// them shows up in the log instead of as a crash.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ddraw_context.h"

namespace fakedd {

// Answers the engine's DirectDraw calls from one current scenario, which supplies the return
// codes, keeps the call log and recorded arguments, and owns the fakes. A test installs a
// scenario; the engine then gets a fake DirectDraw object from the creation function and creates
// its surfaces through that. GetDC hands out a real GDI memory context, so what was drawn can be
// read back. A count of zero only marks an object dead; its memory stays until the scenario goes.
// A scenario must be installed before a fake is created or called, and stay installed until the
// last call.
enum TStep {
    stCreate,
    stCooperativeLevel,
    stDisplayMode,
    stPrimary,
    stBackBuffer,
    stOffscreen1,
    stOffscreen2,
    // Sizes TScenario::stepResult rather than naming a step, so a new step goes above it.
    stStepCount
};

class TFakeDirectDraw;
class TFakeSurface;

struct TScenario {
    // What each start-up step returns; DD_OK lets it pass.
    HRESULT stepResult[stStepCount] = {};
    // Returned only after the call has been logged and its arguments recorded, so a failing blit
    // or flip can still be checked in full.
    HRESULT bltResult = DD_OK;
    HRESULT flipResult = DD_OK;
    // Any value but DD_OK makes GetDC hand out a null context and return this code.
    HRESULT getDCResult = DD_OK;
    // Restore results by surface name ("primary", "offscreen1", "offscreen2").
    HRESULT restorePrimary = DD_OK, restoreOffscreen1 = DD_OK, restoreOffscreen2 = DD_OK;

    // Entries stand in call order, and a leading '!' marks a fault, which is what Faults looks
    // for. Nothing guards the vector, so the fakes are to be called from one thread at a time.
    std::vector<std::string> log;
    // Back buffers count too: a DirectDraw object, a primary with its back buffer and two
    // offscreen surfaces make 5.
    int live = 0;  // objects created and not yet released to zero

    // Arguments the start-up passed, for the checks on them.
    HWND cooperativeWindow = nullptr;
    DWORD cooperativeFlags = 0;
    DWORD modeArgs[5] = {};
    DDSURFACEDESC2 primaryDesc = {};
    DDSCAPS2 backCaps = {};
    DDSURFACEDESC2 offscreenDesc[2] = {};
    // The 99s are values the tests do not expect, so a recorded 0 proves that the call was made
    // with 0 and not that it never came.
    DWORD bltX = 99, bltY = 99, bltFlags = 99;
    RECT bltSource = {};
    DWORD flipFlags = 99;
    // Null both before any flip and after a flip without a target; flipFlags or the log tells the
    // two apart.
    IDirectDrawSurface7* flipOverride = nullptr;

    // IUnknown has no virtual destructor, so each entry carries a function that casts back to the
    // concrete class before deleting.
    std::vector<std::unique_ptr<IUnknown, void (*)(IUnknown*)>> keep;  // freed with the scenario

    // A name not listed, such as "back", restores successfully.
    HRESULT RestoreResult(const std::string& name) const {
        if (name == "primary") return restorePrimary;
        if (name == "offscreen1") return restoreOffscreen1;
        if (name == "offscreen2") return restoreOffscreen2;
        return DD_OK;
    }
};

// The static inside an inline function gives all translation units the same pointer, and returning
// a reference lets TFakeInstall set it. It is null while nothing is installed, and the fakes
// dereference it without a check.
inline TScenario*& Current() {
    static TScenario* scenario = nullptr;
    return scenario;
}

inline void Log(const std::string& s) { Current()->log.push_back(s); }

// Shared by both fakes: counted references, and a mark once the count reached zero.
template <typename TInterface>
class TFakeObject : public TInterface {
public:
    // The new object starts with one reference, which belongs to whoever receives it, so the
    // creating code does not call AddRef.
    explicit TFakeObject(std::string name) : name_(std::move(name)) { ++Current()->live; }
    virtual ~TFakeObject() = default;
    const std::string& name() const { return name_; }
    bool dead() const { return refs_ == 0; }

    // The engine is not expected to ask for other interfaces, so this clears the result and
    // reports a fault.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return Unexpected("QueryInterface");
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        Touch("AddRef");
        return ++refs_;
    }
    // Logs first, then counts. A release at zero is logged as a fault and returns early, because
    // the unsigned count would otherwise wrap round to a huge value and the object would look
    // alive again.
    ULONG STDMETHODCALLTYPE Release() override {
        Log("Release " + name_);
        if (refs_ == 0) {
            Log("!released twice " + name_);
            return 0;
        }
        if (--refs_ == 0) Died();
        return refs_;
    }

protected:
    // Runs when Release takes the count to zero. It must not delete the object, which the
    // scenario's keep list owns; an override has to call this one to keep the live count right.
    virtual void Died() { --Current()->live; }
    // Logs a call on an object the caller no longer holds.
    void Touch(const char* method) {
        // Only logs: the method that called Touch carries on as usual. Methods call it before
        // writing their own entry, so the fault stands just ahead of the call it concerns.
        if (dead()) Log(std::string("!call on released ") + name_ + " " + method);
    }
    // Does not fail the test by itself. The fault shows up when a test compares the whole log or
    // looks at Faults.
    HRESULT Unexpected(const char* method) {
        Log(std::string("!unexpected ") + name_ + " " + method);
        return DDERR_UNSUPPORTED;
    }

    std::string name_;
    ULONG refs_ = 1;
};

// A surface whose pixels live in a 32-bit GDI bitmap, made on the first successful GetDC and kept
// for the object's whole life. Drawings therefore survive from frame to frame and can be read even
// after the surface is released.
class TFakeSurface : public TFakeObject<IDirectDrawSurface7> {
public:
    TFakeSurface(std::string name, int width, int height)
        : TFakeObject(std::move(name)), width_(width), height_(height) {}
    ~TFakeSurface() override {
        // The old bitmap goes back in first, since GDI does not delete a bitmap properly while it
        // is selected into a context. Nothing here uses Current(), so a scenario may free its
        // surfaces after TFakeInstall has cleared it.
        if (dc_) {
            SelectObject(dc_, old_);
            DeleteDC(dc_);
            DeleteObject(bitmap_);
        }
    }

    // Not owned here: the keep list holds the back buffer as a separate entry. Null on every
    // surface but a primary.
    TFakeSurface* back = nullptr;  // the primary's attached back buffer

    // 0x00RRGGBB at (x, y) of what was drawn into the surface's device context.
    uint32_t Pixel(int x, int y) const {
        // No context was ever made, so there is nothing to read. The value cannot match a real
        // pixel, as those have their top byte masked off.
        if (!bits_) return 0xFFFFFFFF;
        // GDI may batch drawing calls; the bitmap's memory is only up to date after a flush.
        GdiFlush();
        // Rows follow each other without padding: on a surface 1024 wide, (10, 20) is element 20 *
        // 1024 + 10 = 20490. The point has to lie inside the surface.
        return bits_[static_cast<size_t>(y) * width_ + x] & 0x00FFFFFF;
    }

    // Records the blit but copies no pixels, so a test reads the picture from the offscreen source
    // and not from the back buffer. The source must be one of these fakes, since its name is read
    // through a cast.
    HRESULT STDMETHODCALLTYPE BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT rect,
                                      DWORD flags) override {
        Touch("BltFast");
        TScenario& s = *Current();
        Log("BltFast " + name_ + " <- " + static_cast<TFakeSurface*>(source)->name());
        s.bltX = x;
        s.bltY = y;
        s.bltFlags = flags;
        // A null rectangle is stored as all -1, which sets it apart from a real one and from the
        // zeros the scenario starts with.
        s.bltSource = rect ? *rect : RECT{-1, -1, -1, -1};
        return s.bltResult;
    }
    // Swaps nothing: the primary keeps the same back buffer object after a flip.
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) override {
        Touch("Flip");
        Log("Flip " + name_);
        Current()->flipOverride = target;
        Current()->flipFlags = flags;
        return Current()->flipResult;
    }
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps,
                                                 LPDIRECTDRAWSURFACE7* out) override {
        Touch("GetAttachedSurface");
        Log("GetAttachedSurface " + name_);
        TScenario& s = *Current();
        s.backCaps = *caps;
        *out = nullptr;
        // The call is already logged and its caps recorded, and the result is null, before the
        // chosen failure is returned.
        if (s.stepResult[stBackBuffer] != DD_OK) return s.stepResult[stBackBuffer];
        if (!back) return DDERR_NOTFOUND;
        // Raises the back buffer's count from 1 to 2 on the first request; the first reference
        // stands for the primary's own hold on it.
        back->AddRef();  // as DirectDraw does; the chain goes with the primary
        *out = back;
        return DD_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDC(HDC* out) override {
        Touch("GetDC");
        Log("GetDC " + name_);
        *out = nullptr;
        if (Current()->getDCResult != DD_OK) return Current()->getDCResult;
        // Later calls skip this and return the same context, with the earlier frame still in it.
        if (!dc_) {
            BITMAPINFO bmi = {};
            bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi.bmiHeader.biWidth = width_;
            // A negative height makes the bitmap top-down, so that row 0 comes first in memory, as
            // the indexing in Pixel assumes.
            bmi.bmiHeader.biHeight = -height_;
            bmi.bmiHeader.biPlanes = 1;
            // At four bytes a pixel each row is already a multiple of four bytes, so GDI adds no
            // padding between rows.
            bmi.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            bitmap_ = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
            bits_ = static_cast<uint32_t*>(bits);
            // A new bitmap section is all zero, which would pass for painted black; the marker
            // shows which pixels nobody touched.
            for (int i = 0; i < width_ * height_; ++i) bits_[i] = kUnpainted;
            dc_ = CreateCompatibleDC(nullptr);
            // Kept so that the destructor can put it back before deleting the context.
            old_ = SelectObject(dc_, bitmap_);
        }
        *out = dc_;
        return DD_OK;
    }
    // Leaves the context alive for the next GetDC and for Pixel. It succeeds whatever it is given;
    // the log entry has no suffix for this surface's own context, " null" for a null one and "
    // foreign dc" for another.
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override {
        Touch("ReleaseDC");
        Log("ReleaseDC " + name_ + (dc ? (dc == dc_ ? "" : " foreign dc") : " null"));
        return DD_OK;
    }
    // Leaves the pixels as they are; only the returned code depends on the scenario.
    HRESULT STDMETHODCALLTYPE Restore() override {
        Touch("Restore");
        Log("Restore " + name_);
        return Current()->RestoreResult(name_);
    }

    // The top byte is zero, so the marker passes through the mask in Pixel unchanged and can be
    // compared directly.
    static constexpr uint32_t kUnpainted = 0x00ABCDEF;

    // From here to GetLOD stand the interface's other pure virtual methods. They must be
    // overridden for the class to be instantiable, and each one reports a fault if called.
    HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7) override {
        return Unexpected("AddAttachedSurface");
    }
    HRESULT STDMETHODCALLTYPE AddOverlayDirtyRect(LPRECT) override {
        return Unexpected("AddOverlayDirtyRect");
    }
    HRESULT STDMETHODCALLTYPE Blt(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDBLTFX) override {
        return Unexpected("Blt");
    }
    HRESULT STDMETHODCALLTYPE BltBatch(LPDDBLTBATCH, DWORD, DWORD) override {
        return Unexpected("BltBatch");
    }
    HRESULT STDMETHODCALLTYPE DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7) override {
        return Unexpected("DeleteAttachedSurface");
    }
    HRESULT STDMETHODCALLTYPE EnumAttachedSurfaces(LPVOID, LPDDENUMSURFACESCALLBACK7) override {
        return Unexpected("EnumAttachedSurfaces");
    }
    HRESULT STDMETHODCALLTYPE EnumOverlayZOrders(DWORD, LPVOID,
                                                 LPDDENUMSURFACESCALLBACK7) override {
        return Unexpected("EnumOverlayZOrders");
    }
    HRESULT STDMETHODCALLTYPE GetBltStatus(DWORD) override { return Unexpected("GetBltStatus"); }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS2) override { return Unexpected("GetCaps"); }
    HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER*) override {
        return Unexpected("GetClipper");
    }
    HRESULT STDMETHODCALLTYPE GetColorKey(DWORD, LPDDCOLORKEY) override {
        return Unexpected("GetColorKey");
    }
    HRESULT STDMETHODCALLTYPE GetFlipStatus(DWORD) override { return Unexpected("GetFlipStatus"); }
    HRESULT STDMETHODCALLTYPE GetOverlayPosition(LPLONG, LPLONG) override {
        return Unexpected("GetOverlayPosition");
    }
    HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE*) override {
        return Unexpected("GetPalette");
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT) override {
        return Unexpected("GetPixelFormat");
    }
    HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2) override {
        return Unexpected("GetSurfaceDesc");
    }
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, LPDDSURFACEDESC2) override {
        return Unexpected("Initialize");
    }
    HRESULT STDMETHODCALLTYPE IsLost() override { return Unexpected("IsLost"); }
    HRESULT STDMETHODCALLTYPE Lock(LPRECT, LPDDSURFACEDESC2, DWORD, HANDLE) override {
        return Unexpected("Lock");
    }
    HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER) override {
        return Unexpected("SetClipper");
    }
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD, LPDDCOLORKEY) override {
        return Unexpected("SetColorKey");
    }
    HRESULT STDMETHODCALLTYPE SetOverlayPosition(LONG, LONG) override {
        return Unexpected("SetOverlayPosition");
    }
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override {
        return Unexpected("SetPalette");
    }
    HRESULT STDMETHODCALLTYPE Unlock(LPRECT) override { return Unexpected("Unlock"); }
    HRESULT STDMETHODCALLTYPE UpdateOverlay(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD,
                                            LPDDOVERLAYFX) override {
        return Unexpected("UpdateOverlay");
    }
    HRESULT STDMETHODCALLTYPE UpdateOverlayDisplay(DWORD) override {
        return Unexpected("UpdateOverlayDisplay");
    }
    HRESULT STDMETHODCALLTYPE UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE7) override {
        return Unexpected("UpdateOverlayZOrder");
    }
    HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID*) override {
        return Unexpected("GetDDInterface");
    }
    HRESULT STDMETHODCALLTYPE PageLock(DWORD) override { return Unexpected("PageLock"); }
    HRESULT STDMETHODCALLTYPE PageUnlock(DWORD) override { return Unexpected("PageUnlock"); }
    HRESULT STDMETHODCALLTYPE SetSurfaceDesc(LPDDSURFACEDESC2, DWORD) override {
        return Unexpected("SetSurfaceDesc");
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, LPVOID, DWORD, DWORD) override {
        return Unexpected("SetPrivateData");
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, LPVOID, LPDWORD) override {
        return Unexpected("GetPrivateData");
    }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override {
        return Unexpected("FreePrivateData");
    }
    HRESULT STDMETHODCALLTYPE GetUniquenessValue(LPDWORD) override {
        return Unexpected("GetUniquenessValue");
    }
    HRESULT STDMETHODCALLTYPE ChangeUniquenessValue() override {
        return Unexpected("ChangeUniquenessValue");
    }
    HRESULT STDMETHODCALLTYPE SetPriority(DWORD) override { return Unexpected("SetPriority"); }
    HRESULT STDMETHODCALLTYPE GetPriority(LPDWORD) override { return Unexpected("GetPriority"); }
    HRESULT STDMETHODCALLTYPE SetLOD(DWORD) override { return Unexpected("SetLOD"); }
    HRESULT STDMETHODCALLTYPE GetLOD(LPDWORD) override { return Unexpected("GetLOD"); }

protected:
    // The primary's chain goes with it, whatever the back buffer's count.
    void Died() override {
        // The base takes this surface off the live count; the back buffer is counted separately
        // below.
        TFakeObject::Died();
        // A back buffer already released to zero has left the live count, so it is skipped.
        // Otherwise its count is forced to zero, even from 2, and a later Release on it is logged
        // as a second release.
        if (back && !back->dead()) {
            --Current()->live;
            back->refs_ = 0;
        }
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    // Points into bitmap_, which owns the memory; null until GetDC has made it.
    uint32_t* bits_ = nullptr;
};

// Fits only entries that really are surfaces, because the downcast is unchecked.
inline void DeleteSurface(IUnknown* p) { delete static_cast<TFakeSurface*>(p); }

// The root object, which makes the fake surfaces and names them by the order of creation. Its
// start-up methods record their arguments before returning the scenario's code for that step.
class TFakeDirectDraw : public TFakeObject<IDirectDraw7> {
public:
    TFakeDirectDraw() : TFakeObject("dd") {}

    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
        Touch("SetCooperativeLevel");
        Log("SetCooperativeLevel");
        Current()->cooperativeWindow = window;
        Current()->cooperativeFlags = flags;
        return Current()->stepResult[stCooperativeLevel];
    }
    // Records the mode without changing the real display. The arguments are kept in the order
    // width, height, bits per pixel, refresh rate, flags.
    HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD w, DWORD h, DWORD bpp, DWORD rate,
                                             DWORD flags) override {
        Touch("SetDisplayMode");
        Log("SetDisplayMode");
        DWORD* a = Current()->modeArgs;
        a[0] = w, a[1] = h, a[2] = bpp, a[3] = rate, a[4] = flags;
        return Current()->stepResult[stDisplayMode];
    }
    HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* out,
                                            IUnknown* outer) override {
        Touch("CreateSurface");
        TScenario& s = *Current();
        *out = nullptr;
        // Logged as a fault, but creation goes on.
        if (outer) Log("!outer object given");
        std::string name;
        TStep step;
        // The primary is recognised by its caps; any other surface counts as offscreen.
        if (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) {
            name = "primary";
            step = stPrimary;
            s.primaryDesc = *desc;
        } else {
            // Names, steps and descriptor slots go by order: the first is "offscreen1" in slot 0,
            // the next "offscreen2" in slot 1. Any later one would share the second's name and
            // slot.
            name = offscreenCount_ == 0 ? "offscreen1" : "offscreen2";
            step = offscreenCount_ == 0 ? stOffscreen1 : stOffscreen2;
            s.offscreenDesc[offscreenCount_ ? 1 : 0] = *desc;
            // Counted before the result is known, so a failed first creation still uses up
            // "offscreen1".
            ++offscreenCount_;
        }
        Log("CreateSurface " + name);
        // A failing step leaves its log entry and descriptor behind, but creates no object and
        // leaves the live count alone.
        if (s.stepResult[step] != DD_OK) return s.stepResult[step];
        const int w = static_cast<int>(desc->dwWidth), h = static_cast<int>(desc->dwHeight);
        TFakeSurface* surface = new TFakeSurface(name, w, h);
        // The keep list owns the memory from here on; the caller gets only the counted reference.
        s.keep.emplace_back(surface, DeleteSurface);
        if (step == stPrimary) {
            // Made together with the primary, so the live count rises by 2, though the caller sees
            // it only through GetAttachedSurface.
            surface->back = new TFakeSurface("back", w, h);
            s.keep.emplace_back(surface->back, DeleteSurface);
        }
        *out = surface;
        return DD_OK;
    }

    // The rest of the interface, overridden for the same reason as on the surface, and reporting a
    // fault on every call.
    HRESULT STDMETHODCALLTYPE Compact() override { return Unexpected("Compact"); }
    HRESULT STDMETHODCALLTYPE CreateClipper(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override {
        return Unexpected("CreateClipper");
    }
    HRESULT STDMETHODCALLTYPE CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*,
                                            IUnknown*) override {
        return Unexpected("CreatePalette");
    }
    HRESULT STDMETHODCALLTYPE DuplicateSurface(LPDIRECTDRAWSURFACE7,
                                               LPDIRECTDRAWSURFACE7*) override {
        return Unexpected("DuplicateSurface");
    }
    HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD, LPDDSURFACEDESC2, LPVOID,
                                               LPDDENUMMODESCALLBACK2) override {
        return Unexpected("EnumDisplayModes");
    }
    HRESULT STDMETHODCALLTYPE EnumSurfaces(DWORD, LPDDSURFACEDESC2, LPVOID,
                                           LPDDENUMSURFACESCALLBACK7) override {
        return Unexpected("EnumSurfaces");
    }
    HRESULT STDMETHODCALLTYPE FlipToGDISurface() override { return Unexpected("FlipToGDISurface"); }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS, LPDDCAPS) override { return Unexpected("GetCaps"); }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2) override {
        return Unexpected("GetDisplayMode");
    }
    HRESULT STDMETHODCALLTYPE GetFourCCCodes(LPDWORD, LPDWORD) override {
        return Unexpected("GetFourCCCodes");
    }
    HRESULT STDMETHODCALLTYPE GetGDISurface(LPDIRECTDRAWSURFACE7*) override {
        return Unexpected("GetGDISurface");
    }
    HRESULT STDMETHODCALLTYPE GetMonitorFrequency(LPDWORD) override {
        return Unexpected("GetMonitorFrequency");
    }
    HRESULT STDMETHODCALLTYPE GetScanLine(LPDWORD) override { return Unexpected("GetScanLine"); }
    HRESULT STDMETHODCALLTYPE GetVerticalBlankStatus(WINBOOL*) override {
        return Unexpected("GetVerticalBlankStatus");
    }
    HRESULT STDMETHODCALLTYPE Initialize(GUID*) override { return Unexpected("Initialize"); }
    HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override {
        return Unexpected("RestoreDisplayMode");
    }
    HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD, HANDLE) override {
        return Unexpected("WaitForVerticalBlank");
    }
    HRESULT STDMETHODCALLTYPE GetAvailableVidMem(LPDDSCAPS2, LPDWORD, LPDWORD) override {
        return Unexpected("GetAvailableVidMem");
    }
    HRESULT STDMETHODCALLTYPE GetSurfaceFromDC(HDC, LPDIRECTDRAWSURFACE7*) override {
        return Unexpected("GetSurfaceFromDC");
    }
    HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() override {
        return Unexpected("RestoreAllSurfaces");
    }
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
        return Unexpected("TestCooperativeLevel");
    }
    HRESULT STDMETHODCALLTYPE GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2, DWORD) override {
        return Unexpected("GetDeviceIdentifier");
    }
    HRESULT STDMETHODCALLTYPE StartModeTest(LPSIZE, DWORD, DWORD) override {
        return Unexpected("StartModeTest");
    }
    HRESULT STDMETHODCALLTYPE EvaluateMode(DWORD, DWORD*) override {
        return Unexpected("EvaluateMode");
    }

private:
    // Kept per object, so a new start-up begins at "offscreen1" again.
    int offscreenCount_ = 0;
};

inline void DeleteDirectDraw(IUnknown* p) { delete static_cast<TFakeDirectDraw*>(p); }

// Has the signature of the real creation function, so it fits the engine's function pointer. Odd
// arguments are logged as a fault without stopping creation.
inline HRESULT WINAPI FakeDirectDrawCreateEx(GUID* guid, LPVOID* out, REFIID iid, IUnknown* outer) {
    TScenario& s = *Current();
    Log("DirectDrawCreateEx");
    if (guid || outer || !IsEqualGUID(iid, IID_IDirectDraw7)) Log("!unexpected creation arguments");
    *out = nullptr;
    if (s.stepResult[stCreate] != DD_OK) return s.stepResult[stCreate];
    TFakeDirectDraw* dd = new TFakeDirectDraw();
    // Owned by the scenario like the surfaces; the object's initial reference goes to the caller.
    s.keep.emplace_back(dd, DeleteDirectDraw);
    *out = static_cast<IDirectDraw7*>(dd);
    return DD_OK;
}

// Puts the fake in place of DirectDraw while it lives.
class TFakeInstall {
public:
    // Keeps only the address, so the scenario has to outlive this object; declare it first.
    explicit TFakeInstall(TScenario& scenario) {
        Current() = &scenario;
        TDDrawContext::s_directDrawCreateEx = FakeDirectDrawCreateEx;
    }
    ~TFakeInstall() {
        // Restores the real function and a null scenario, not whatever was there before, so
        // installs do not nest. Engines using the fakes must be gone by now, as their releases log
        // through Current().
        TDDrawContext::s_directDrawCreateEx = DirectDrawCreateEx;
        Current() = nullptr;
    }
    // A copy's destructor would take the fake out while the original still relied on it.
    TFakeInstall(const TFakeInstall&) = delete;
    TFakeInstall& operator=(const TFakeInstall&) = delete;
};

// Log entries that reveal a fault: calls on released objects, double releases, surprises.
inline std::vector<std::string> Faults(const TScenario& s) {
    // Keeps the log order, so the first entry is the earliest fault.
    std::vector<std::string> out;
    for (const std::string& e : s.log)
        if (!e.empty() && e[0] == '!') out.push_back(e);
    return out;
}

}  // namespace fakedd

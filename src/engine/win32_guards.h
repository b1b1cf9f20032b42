#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <utility>

// Scope guards for what the library takes from the system: a handle it must close, a
// device context, an object selected into one, a COM reference. Each undoes exactly what
// it did, on every way out.

// Owns one handle and gives it back with Traits::Close; null means none. Traits name the
// handle type and how it is given back.
template <typename Traits>
class TUniqueHandle {
public:
    using THandle = typename Traits::THandle;

    TUniqueHandle() = default;
    explicit TUniqueHandle(THandle handle) : handle_(handle) {}
    ~TUniqueHandle() { Reset(); }
    TUniqueHandle(TUniqueHandle&& other) noexcept : handle_(other.Detach()) {}
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;

    THandle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Gives the handle up without closing it.
    THandle Detach() { return std::exchange(handle_, nullptr); }
    // Closes what it holds, then holds handle.
    void Reset(THandle handle = nullptr) {
        if (THandle old = std::exchange(handle_, handle)) Traits::Close(old);
    }

private:
    THandle handle_ = nullptr;
};

// Kernel objects closed with CloseHandle whose "none" is null: events, threads.
struct TKernelHandleTraits {
    using THandle = HANDLE;
    static void Close(HANDLE handle) { CloseHandle(handle); }
};
using TKernelHandle = TUniqueHandle<TKernelHandleTraits>;

// GDI objects deleted with DeleteObject: brushes, bitmaps, palettes.
template <typename T>
struct TGdiObjectTraits {
    using THandle = T;
    static void Close(T object) { DeleteObject(object); }
};
template <typename T>
using TGdiObject = TUniqueHandle<TGdiObjectTraits<T>>;

// A memory device context from CreateCompatibleDC.
struct TMemoryDCTraits {
    using THandle = HDC;
    static void Close(HDC dc) { DeleteDC(dc); }
};
using TMemoryDC = TUniqueHandle<TMemoryDCTraits>;

// A global memory block from GlobalAlloc.
struct TGlobalMemoryTraits {
    using THandle = HGLOBAL;
    static void Close(HGLOBAL block) { GlobalFree(block); }
};
using TGlobalMemory = TUniqueHandle<TGlobalMemoryTraits>;

// Selects an object into a device context and puts the displaced one back.
class TSelectObjectGuard {
public:
    TSelectObjectGuard(HDC dc, HGDIOBJ object) : dc_(dc) {
        if (dc && object) {
            old_ = SelectObject(dc, object);
            if (old_ == HGDI_ERROR) old_ = nullptr;
        }
    }
    ~TSelectObjectGuard() { Restore(); }
    TSelectObjectGuard(const TSelectObjectGuard&) = delete;
    TSelectObjectGuard& operator=(const TSelectObjectGuard&) = delete;

    // The displaced object; null when nothing was selected.
    HGDIOBJ old() const { return old_; }
    // Puts the displaced object back now; afterwards the guard does nothing.
    void Restore() {
        if (old_) SelectObject(dc_, old_);
        old_ = nullptr;
    }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// The same for a logical palette, which only SelectPalette selects.
class TSelectPaletteGuard {
public:
    TSelectPaletteGuard(HDC dc, HPALETTE palette, BOOL background = FALSE)
        : dc_(dc), background_(background) {
        if (dc && palette) old_ = SelectPalette(dc, palette, background);
    }
    ~TSelectPaletteGuard() { Restore(); }
    TSelectPaletteGuard(const TSelectPaletteGuard&) = delete;
    TSelectPaletteGuard& operator=(const TSelectPaletteGuard&) = delete;

    HPALETTE old() const { return old_; }
    void Restore() {
        if (old_) SelectPalette(dc_, old_, background_);
        old_ = nullptr;
    }

private:
    HDC dc_;
    BOOL background_;
    HPALETTE old_ = nullptr;
};

// A window's device context from GetDC, given back to that same window.
class TWindowDC {
public:
    TWindowDC() = default;
    explicit TWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~TWindowDC() { Release(); }
    TWindowDC(TWindowDC&& other) noexcept
        : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
    TWindowDC& operator=(TWindowDC&& other) noexcept {
        if (this != &other) {
            Release();
            window_ = other.window_;
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;

    HDC get() const { return dc_; }
    HWND window() const { return window_; }
    explicit operator bool() const { return dc_ != nullptr; }
    void Release() {
        if (dc_) ReleaseDC(window_, dc_);
        dc_ = nullptr;
    }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// Holds one reference to a COM object. Copies add a reference, moves hand it on.
template <typename T>
class TComPtr {
public:
    TComPtr() = default;
    TComPtr(std::nullptr_t) {}
    // Adopts a reference the caller already owns (what a creating call hands out).
    static TComPtr Attach(T* p) {
        TComPtr out;
        out.p_ = p;
        return out;
    }
    // Takes a reference of its own to an object someone else holds.
    static TComPtr Share(T* p) {
        if (p) p->AddRef();
        return Attach(p);
    }
    ~TComPtr() { Reset(); }
    TComPtr(const TComPtr& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    TComPtr(TComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    TComPtr& operator=(TComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Gives the reference up without releasing it.
    T* Detach() { return std::exchange(p_, nullptr); }
    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    // Releases what it holds and returns the slot for a call that hands out a reference.
    T** Put() {
        Reset();
        return &p_;
    }

private:
    T* p_ = nullptr;
};

// Runs a function when the scope ends, for the clean-ups no other guard expresses.
template <typename F>
class TScopeExit {
public:
    explicit TScopeExit(F f) : f_(std::move(f)) {}
    ~TScopeExit() { f_(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F f_;
};

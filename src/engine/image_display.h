/*
 * Declares the engine object behind the exported functions, which owns one state record and is
 * known to the live-engine set by its own address. Its setters and getters take no lock
 * themselves; callers on several threads are kept apart by holding a TEngineCall guard around each
 * call.
 */
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "engine/display_data.h"

// The engine handle hosts hold. Everything it does goes through its state record.
class TImageDisplay {
public:
    explicit TImageDisplay(HWND hWnd);
    virtual ~TImageDisplay();
    // Not copyable: the record has a single owner, and a copy would have an address of its own
    // that was not registered.
    TImageDisplay(const TImageDisplay&) = delete;
    TImageDisplay& operator=(const TImageDisplay&) = delete;

    uint32_t GetError();
    void SetBackgroundBrush(HBRUSH brush);
    void SetBitmapRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetDisplayMode(uint32_t mode);
    void SetDisplayRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetDDrawOverlayKeyColor(COLORREF color);
    void SetOverlayCallbackFunction(TOverlayCallback callback, void* userData);
    void SetWindowHandle(HWND hWnd);
    void SetShift(int32_t shift);
    void SetInterpolationMode(uint32_t mode);
    uint32_t GetDisplayMode() const;
    HWND GetWindowHandle() const;
    uint32_t GetInterpolationMode() const;
    int32_t GetShift() const;
    int32_t GetAppliedShift() const;

    void SetImage(void* const* planes, uint64_t planeCount, uint32_t format, uint32_t width,
                  uint32_t height, int32_t bitsPerPixel, int32_t linePitch);
    void Update();
    void Clear();
    void GetImage(void** bits, uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel,
                  uint32_t* pitch);

    // The pointer is borrowed: the record still belongs to the engine and dies with it.
    TImageDisplayData* data() const { return data_.get(); }

private:
    std::unique_ptr<TImageDisplayData> data_;
};

// What runs on a display window's own thread: class, window, registry, message loop,
// window procedure, default handler, refresh timer, and the end that frees the record.
#include <new>

#include "engine/client_area.h"
#include "engine/process_end.h"
#include "window/display_window.h"

std::map<HWND, TDisplayWindow*>* s_displayWindows = nullptr;
bool s_windowClassRegistered = false;

namespace {

const char kWindowClassName[] = "GenericWClass";
const DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_VISIBLE;
const int kWindowWidth = 640;
const int kWindowHeight = 480;
const WORD kIconResource = 101;
const WORD kCrossCursor = 32515;  // IDC_CROSS, spelled for the 8-bit-text call

// Guards the registry's structure: window threads insert and remove entries while the
// window procedures of other threads look theirs up. Statically initialised, so it adds
// no load-time work.
SRWLOCK s_registryLock = SRWLOCK_INIT;

class TRegistryGuard {
public:
    explicit TRegistryGuard(bool exclusive) : exclusive_(exclusive) {
        if (exclusive_) {
            AcquireSRWLockExclusive(&s_registryLock);
        } else {
            AcquireSRWLockShared(&s_registryLock);
        }
    }
    ~TRegistryGuard() {
        if (exclusive_) {
            ReleaseSRWLockExclusive(&s_registryLock);
        } else {
            ReleaseSRWLockShared(&s_registryLock);
        }
    }
    TRegistryGuard(const TRegistryGuard&) = delete;
    TRegistryGuard& operator=(const TRegistryGuard&) = delete;

private:
    bool exclusive_;
};

bool RegisterDisplayWindow(HWND hWnd, TDisplayWindow* window) {
    TRegistryGuard guard(true);
    try {
        if (!s_displayWindows) s_displayWindows = new std::map<HWND, TDisplayWindow*>();
        s_displayWindows->emplace(hWnd, window);
        return true;
    } catch (const std::bad_alloc&) {
        if (s_displayWindows && s_displayWindows->empty()) {
            delete s_displayWindows;
            s_displayWindows = nullptr;
        }
        return false;
    }
}

void UnregisterDisplayWindow(HWND hWnd) {
    TRegistryGuard guard(true);
    if (!s_displayWindows) return;
    s_displayWindows->erase(hWnd);
    if (s_displayWindows->empty()) {
        delete s_displayWindows;
        s_displayWindows = nullptr;
    }
}

bool EnsureWindowClass() {
    if (s_windowClassRegistered) return true;
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DisplayWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    // Looked up by name: under another module name the class gets the default icon.
    HMODULE library = GetModuleHandleA("rzDisplay");
    wc.hIcon = library ? LoadIconA(library, MAKEINTRESOURCEA(kIconResource)) : nullptr;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kCrossCursor));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BACKGROUND + 1));
    wc.lpszClassName = kWindowClassName;
    if (RegisterClassA(&wc)) s_windowClassRegistered = true;
    return s_windowClassRegistered;
}

// Attaches the engine to the window: unscaled GDI drawing over the whole client area. Only
// what is still pending is set: a host may have set some of it since rzDispWindowShow
// returned. The caller is inside a call on the engine.
void AttachEngine(TDisplayWindow* window) {
    const uint32_t pending = window->display_.data()->pendingAttach_.exchange(0);
    if (pending & kAttachWindow) window->display_.SetWindowHandle(window->hWnd_);
    if (pending & kAttachMode) window->display_.SetDisplayMode(dmGdiCopy);
    if (pending & kAttachDisplayRectangle) {
        int32_t width, height;
        ReadClientSize(window->hWnd_, &width, &height);
        window->display_.SetDisplayRectangle(0, 0, width, height);
    }
}

// Everything up to the report runs while the starting caller holds s_displayWindowLock
// and waits, so no path here takes that lock, and every path signals startEvent.
void RunDisplayWindow(TDisplayWindowStart* start) {
    TDisplayWindow* window = start->displayWindow_;
    HANDLE startEvent = start->startEvent_;

    if (!EnsureWindowClass()) {
        SetEvent(startEvent);
        return;
    }
    HWND hWnd = CreateWindowExA(0, kWindowClassName, window->title_, kWindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (!hWnd) {
        SetEvent(startEvent);
        return;
    }
    window->hWnd_ = hWnd;
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);

    if (!RegisterDisplayWindow(hWnd, window)) {
        // A window its procedure could never find would be a window without a record:
        // give it up, and leave the record Windowless for rzDispWindowDestroy to free.
        window->hWnd_ = nullptr;
        DestroyWindow(hWnd);
        SetEvent(startEvent);
        return;
    }

    // A host thread may be inside an engine call whose overlay callback is waiting for
    // s_displayWindowLock, which our starter holds: never wait for the engine here. When
    // it is busy, report first and attach once the starter has let go; a host call that
    // sets one of these meanwhile clears its pending bit.
    window->display_.data()->pendingAttach_ = kAttachWindow | kAttachMode | kAttachDisplayRectangle;
    bool attached = false;
    {
        TEngineCall call(&window->display_, TEngineCall::kTry);
        if (call.live()) {
            AttachEngine(window);
            attached = true;
        }
    }
    SetEvent(startEvent);
    if (!attached) {
        TEngineCall call(&window->display_);
        if (call.live()) AttachEngine(window);
    }

    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, hWnd, 0, 0);
        if (got == 0 || got == -1) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }

    {
        TScopedLock lock(&s_displayWindowLock);
        window->hThread_.Reset();
        UnregisterDisplayWindow(hWnd);
        ForgetDisplayWindow(window);
        KillTimer(hWnd, kRefreshTimerId);
    }
    // From here the record and its display handle are those of an ended window. A host
    // call under way on the engine finishes before the engine goes, and may take
    // s_displayWindowLock meanwhile, which is why that lock is no longer held.
    FreeDisplayWindow(window);
}

// Its address names the module for the thread's reference to it.
const char kModuleAnchor = 0;

}  // namespace

DWORD WINAPI DisplayWindowThread(LPVOID start) {
    // Held while the thread runs, so that unloading the library cannot take the code of
    // the window procedure away from under a running window.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&kModuleAnchor), &self);
    {
        const TLibraryThread running;
        RunDisplayWindow(static_cast<TDisplayWindowStart*>(start));
    }
    if (self) FreeLibraryAndExitThread(self, 0);
    return 0;
}

TDisplayWindow* FindDisplayWindow(HWND hWnd) {
    TRegistryGuard guard(false);
    if (!s_displayWindows) return nullptr;
    auto it = s_displayWindows->find(hWnd);
    return it == s_displayWindows->end() ? nullptr : it->second;
}

LRESULT CALLBACK DisplayWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only this window's own thread frees its record, and that thread is here: the record
    // stays valid until this call returns.
    TDisplayWindow* window = FindDisplayWindow(hWnd);
    if (window) {
        TDisplayWindowMessageHandler handler = window->messageHandler_.load();
        if (handler) handler(window, message, wParam, lParam);
    }
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_MOVE:
        case WM_SIZE:
        case WM_ACTIVATE:
        case kRedrawMessage:
            if (window) {
                TEngineCall call(&window->display_);
                if (call.live()) window->display_.Update();
            }
            return 0;
        default:
            return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

void DefaultDisplayWindowHandler(TDisplayWindow* window, uint32_t message, uint64_t, uint64_t) {
    if (!window) return;
    switch (message) {
        case WM_SIZE: {
            int32_t width, height;
            ReadClientSize(window->hWnd_, &width, &height);
            TEngineCall call(&window->display_);
            if (call.live()) window->display_.SetDisplayRectangle(0, 0, width, height);
            break;
        }
        case WM_LBUTTONDBLCLK: {
            uint32_t width = 0, height = 0;
            {
                TEngineCall call(&window->display_);
                if (call.live())
                    window->display_.GetImage(nullptr, &width, &height, nullptr, nullptr);
            }
            // The frame as the window's own styles and menu make it, so that the client
            // area comes out as the display rectangle whatever the system's border.
            HWND hWnd = window->hWnd_;
            RECT outer = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
            AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(hWnd, GWL_STYLE)),
                               GetMenu(hWnd) != nullptr,
                               static_cast<DWORD>(GetWindowLongPtrA(hWnd, GWL_EXSTYLE)));
            // Not under the engine lock: the resize sends WM_SIZE, whose handler may be the
            // host's and call into the library.
            SetWindowPos(hWnd, HWND_TOP, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                         SWP_NOMOVE);
            break;
        }
        default:
            break;
    }
}

VOID CALLBACK DisplayWindowTimerProc(HWND hWnd, UINT, UINT_PTR, DWORD) {
    TDisplayWindow* window = FindDisplayWindow(hWnd);
    if (!window) return;
    TScopedLock lock(&s_displayWindowLock);
    PostMessageA(window->hWnd_, kRedrawMessage, 0, 0);
}

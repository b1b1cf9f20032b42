// The scope guards undo exactly what they did: one selection, one device context, one
// COM reference, whichever way the scope is left.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/win32_guards.h"
#include "support/test_support.h"

namespace {

TEST(Win32Guards, SelectedObjectIsPutBackAlsoWhenTheScopeThrows) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    // The bitmap a new memory context starts with is the state that each guard has to bring back.
    const HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);
    {
        TSelectObjectGuard selected(dc, bitmap);
        EXPECT_EQ(selected.old(), stock);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), stock);
    // Unwinding runs the guard's destructor before the handler is entered, so the old bitmap is
    // back by the check after the catch.
    try {
        TSelectObjectGuard selected(dc, bitmap);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), stock);
    {
        TSelectObjectGuard selected(dc, bitmap);
        // An early Restore also ends the guard's duty. Its destructor then does nothing, and the
        // selection made two lines below survives the scope.
        selected.Restore();
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), stock);
        SelectObject(dc, bitmap);  // someone else's selection: not the guard's to undo
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    // The last selection belongs to no guard, so it is undone by hand. GDI does not delete a
    // bitmap that is still selected into a context.
    SelectObject(dc, stock);
    {
        TSelectObjectGuard nothing(dc, nullptr);  // nothing selected, nothing put back
        EXPECT_EQ(nothing.old(), nullptr);
    }
    EXPECT_TRUE(DeleteObject(bitmap));  // not left selected
    DeleteDC(dc);
}

TEST(Win32Guards, PaletteIsPutBack) {
    HDC dc = CreateCompatibleDC(nullptr);
    // LOGPALETTE declares room for one entry only, so a local struct with the same leading layout
    // holds two. The entries field has to match the length of e.
    struct {
        WORD version, entries;
        PALETTEENTRY e[2];
    } lp = {0x300, 2, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    const HGDIOBJ initial = GetCurrentObject(dc, OBJ_PAL);
    {
        TSelectPaletteGuard selected(dc, palette);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), palette);
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), initial);
    DeleteObject(palette);
    DeleteDC(dc);
}

TEST(Win32Guards, WindowContextGoesBackToItsWindowOnce) {
    rztest::TestWindow window(40, 30);
    // Taken and released before any guard exists, this handle is the baseline for the comparison
    // after the scope.
    HDC free = GetDC(window.hwnd());
    ReleaseDC(window.hwnd(), free);
    {
        TWindowDC dc(window.hwnd());
        ASSERT_TRUE(dc);
        EXPECT_EQ(dc.window(), window.hwnd());
        // The move empties dc, so of the two objects only moved releases the context when the
        // scope ends.
        TWindowDC moved = std::move(dc);
        EXPECT_FALSE(dc);
        EXPECT_TRUE(moved);
    }
    // Given back: the next GetDC hands out the same context again.
    HDC again = GetDC(window.hwnd());
    EXPECT_EQ(again, free);
    ReleaseDC(window.hwnd(), again);
    TWindowDC none;
    EXPECT_FALSE(none);
}

// Counts its references; the last release marks it destroyed.
class TCounted : public IUnknown {
public:
    // The output is nulled before the failure is returned, as COM requires, so a caller never sees
    // a stale pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is unsigned and would wrap below zero. It stops at 0 instead, and the surplus
        // release is counted apart so the test can still see it.
        if (refs == 0) ++overReleased;
        return refs == 0 ? 0 : --refs;
    }
    // The first reference is the test's own, so each expected count is one plus the number of
    // references held by pointers. Release does not delete, which lets the object live on the
    // stack.
    ULONG refs = 1;
    int overReleased = 0;
};

// Behaves like a COM call with an output parameter: the reference is added here and belongs to
// whoever receives the pointer.
HRESULT HandOut(TCounted* object, IUnknown** out) {
    object->AddRef();
    *out = object;
    return S_OK;
}

TEST(Win32Guards, ComPointerHoldsExactlyOneReference) {
    TCounted object;
    {
        TComPtr<IUnknown> shared = TComPtr<IUnknown>::Share(&object);
        EXPECT_EQ(object.refs, 2u);
        TComPtr<IUnknown> copy = shared;
        EXPECT_EQ(object.refs, 3u);
        // A move hands the reference over and leaves the count at 3; the copy above raised it from
        // 2.
        TComPtr<IUnknown> moved = std::move(copy);
        EXPECT_EQ(object.refs, 3u);
        EXPECT_FALSE(copy);
        copy = moved;
        EXPECT_EQ(object.refs, 4u);
        // Both pointers hold a reference here. The one in copy is released and the one in moved
        // changes hands, so 4 becomes 3.
        copy = std::move(moved);  // the reference copy held is released
        EXPECT_EQ(object.refs, 3u);
        copy.Reset();
        EXPECT_EQ(object.refs, 2u);
    }
    EXPECT_EQ(object.refs, 1u);
    {
        TComPtr<IUnknown> filled;
        ASSERT_EQ(HandOut(&object, filled.Put()), S_OK);
        EXPECT_EQ(filled.get(), &object);
        EXPECT_EQ(object.refs, 2u);
        // Put releases what is held before giving out the address: 2 drops to 1 and HandOut brings
        // it back to 2. Without that release the count would be 3 and one reference would leak.
        ASSERT_EQ(HandOut(&object, filled.Put()), S_OK);  // the first reference goes first
        EXPECT_EQ(object.refs, 2u);
        // Detach gives up the pointer without a release and Attach takes it without an AddRef, so
        // the one reference passes through raw and is released at the end of the scope.
        IUnknown* raw = filled.Detach();
        EXPECT_EQ(object.refs, 2u);
        TComPtr<IUnknown> adopted = TComPtr<IUnknown>::Attach(raw);
    }
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(object.overReleased, 0);
}

// Records every handle it is asked to close, in order.
std::vector<int>* g_closed = nullptr;
// Close is static and has no state of its own, so it reports through g_closed. That pointer has to
// be set before a handle is closed.
struct TRecordingTraits {
    using THandle = int*;
    static void Close(int* handle) { g_closed->push_back(*handle); }
};
using TRecorded = TUniqueHandle<TRecordingTraits>;

TEST(Win32Guards, UniqueHandleClosesEachHandleOnce) {
    std::vector<int> closed;
    g_closed = &closed;
    int one = 1, two = 2, three = 3;
    {
        TRecorded a(&one);
        TRecorded b = std::move(a);  // handed on, not closed
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), &one);
        b.Reset(&two);  // the old one goes, the new one stays
        EXPECT_EQ(closed, std::vector<int>({1}));
        TRecorded c(&three);
        c = std::move(b);  // c's own handle is closed, b's moves over
        EXPECT_EQ(closed, std::vector<int>({1, 3}));
        EXPECT_EQ(c.get(), &two);
        // Detach returns the handle unclosed and ends ownership, which is why 2 never appears in
        // the list.
        int* given = c.Detach();
        EXPECT_EQ(given, &two);
        EXPECT_FALSE(c);
        TRecorded none;
        none.Reset();
    }
    EXPECT_EQ(closed, std::vector<int>({1, 3}));  // nothing held at the end, nothing closed
    { TRecorded last(&three); }
    // The second 3 comes from a new owner of the same address; the handle type does not remember
    // what was closed before.
    EXPECT_EQ(closed, std::vector<int>({1, 3, 3}));
    // The list is local to this test, so the global pointer must not outlive it.
    g_closed = nullptr;
}

TEST(Win32Guards, KernelHandleAndGdiObjectAreGivenBack) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    DWORD flags = 0;
    { TKernelHandle owned(event); }
    // The query fails for a closed handle. It follows the close directly, since Windows may reuse
    // the value for a handle opened later.
    EXPECT_FALSE(GetHandleInformation(event, &flags));

    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    { TGdiObject<HBRUSH> owned(brush); }
    EXPECT_EQ(GetObjectType(brush), 0u);
}

TEST(Win32Guards, ScopeExitRunsOnEveryWayOut) {
    int runs = 0;
    {
        // The callable holds runs by reference, so the counter has to be declared before the guard
        // and outlive it.
        TScopeExit count([&runs] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    try {
        TScopeExit count([&runs] { ++runs; });
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runs, 2);
}

}  // namespace

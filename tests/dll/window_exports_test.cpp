// The display window as the DLL ships it: export names and ordinals, the class icon, and
// unloading the library while a window thread runs.
#include <gtest/gtest.h>

#include <cstring>

#include "rzDisplay.h"
#include "support/test_support.h"

namespace {

// Examines the display window as a host sees it that loads the library at run time. The Proc
// overloads look up an address by name or by ordinal, and the tests use them to compare old and
// new names and to obtain callable functions. The icon test reads the resources directly, and the
// last test follows the library's reference count across a running window thread. Each test loads
// the module itself and frees it by hand.
FARPROC Proc(HMODULE dll, const char* name) { return GetProcAddress(dll, name); }
// MAKEINTRESOURCEA carries the ordinal in the low word of the pointer, which is why the number is
// narrowed to a WORD first.
FARPROC Proc(HMODULE dll, int ordinal) {
    return GetProcAddress(dll, MAKEINTRESOURCEA(static_cast<WORD>(ordinal)));
}

TEST(DisplayWindowExports, OlderNamesShareTheEntryPointsOfTheNewOnes) {
    HMODULE dll = LoadLibraryA("rzDisplay.dll");
    ASSERT_NE(dll, nullptr);
    struct {
        int ordinal;
        const char* name;
        int olderOrdinal;
        const char* olderName;
    } exports[] = {
        {60, "rzDispWindowCreate", 53, "rzInitDisplayWindow"},
        {61, "rzDispWindowDestroy", 50, "rzDestroyImageWindow"},
        {62, "rzDispWindowShow", 55, "rzShowDisplayWindow"},
        {63, "rzDispWindowGetWindowHandle", 51, "rzGetDisplayWindowHWnd"},
        {64, "rzDispWindowGetDisplayHandle", 52, "rzGetDisplayStructure"},
        {65, "rzDispWindowSetRefreshTime", 54, "rzSetDisplayWindowRefreshTime"},
        {66, "rzDispWindowSetMessageHandler", 56, "rzInstallPreProcHandler"},
        {67, "rzDispWindowGetMessageHandler", 0, nullptr},
    };
    for (const auto& e : exports) {
        const FARPROC entry = Proc(dll, e.name);
        ASSERT_NE(entry, nullptr) << e.name;
        EXPECT_EQ(Proc(dll, e.ordinal), entry) << e.name;
        // The last row has no older name; its zero ordinal and null name are placeholders that
        // must not be looked up.
        if (e.olderName) {
            EXPECT_EQ(Proc(dll, e.olderName), entry) << e.olderName;
            EXPECT_EQ(Proc(dll, e.olderOrdinal), entry) << e.olderName;
        }
    }
    // Eight entry points, no two alike.
    for (const auto& a : exports) {
        for (const auto& b : exports) {
            if (a.ordinal != b.ordinal) {
                EXPECT_NE(Proc(dll, a.name), Proc(dll, b.name));
            }
        }
    }
    FreeLibrary(dll);
}

#pragma pack(push, 2)
// Two-byte packing makes an entry 14 bytes, as stored in the resource. With default alignment it
// would grow to 16, and every entry after the first would be read from the wrong place.
struct TGroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
// The three words take 6 bytes and the entries follow at once; unpacked, they would start at
// offset 8. The array is declared with one element, and count tells how many the resource holds.
struct TGroupIconDir {
    WORD reserved, type, count;
    TGroupIconEntry entries[1];
};
#pragma pack(pop)

TEST(DisplayWindowExports, IconResourceHoldsFourEightBitImages) {
    HMODULE dll = LoadLibraryA("rzDisplay.dll");
    ASSERT_NE(dll, nullptr);
    HRSRC group = FindResourceA(dll, MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const TGroupIconDir*>(LockResource(LoadResource(dll, group)));
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->type, 1);
    ASSERT_EQ(dir->count, 4);
    const int sizes[4] = {256, 48, 32, 16};
    for (int i = 0; i < 4; ++i) {
        const TGroupIconEntry& e = dir->entries[i];
        // A byte cannot hold 256, so the icon format stores that size as 0.
        EXPECT_EQ(e.width == 0 ? 256 : e.width, sizes[i]);
        EXPECT_EQ(e.height == 0 ? 256 : e.height, sizes[i]);
        EXPECT_EQ(e.bitCount, 8) << sizes[i];
        // The group only describes the images; each id names a separate icon resource with the
        // pixels.
        HRSRC image = FindResourceA(dll, MAKEINTRESOURCEA(e.id), MAKEINTRESOURCEA(3));  // RT_ICON
        ASSERT_NE(image, nullptr) << sizes[i];
        const auto* header =
            static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(dll, image)));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biWidth, sizes[i]);
        EXPECT_EQ(header->biHeight, 2 * sizes[i]);  // colour and mask
        EXPECT_EQ(header->biBitCount, 8) << sizes[i];
    }
    FreeLibrary(dll);
}

TEST(DisplayWindowExports, WindowHasTheLibrarysIconAndKeepsTheLibraryLoadedUntilItEnds) {
    HMODULE dll = LoadLibraryA("rzDisplay.dll");
    ASSERT_NE(dll, nullptr);
    // The header's declarations serve only to give the pointer types; the calls go to the loaded
    // module.
    auto create = reinterpret_cast<decltype(&rzDispWindowCreate)>(
        reinterpret_cast<void*>(Proc(dll, "rzDispWindowCreate")));
    auto show = reinterpret_cast<decltype(&rzDispWindowShow)>(
        reinterpret_cast<void*>(Proc(dll, "rzDispWindowShow")));
    auto window = reinterpret_cast<decltype(&rzDispWindowGetWindowHandle)>(
        reinterpret_cast<void*>(Proc(dll, "rzDispWindowGetWindowHandle")));
    ASSERT_TRUE(create && show && window);
    TDisplayWindow* w = create("unload");
    ASSERT_NE(w, nullptr);
    show(w);
    HWND hwnd = window(w);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_NE(GetClassLongPtrA(hwnd, GCLP_HICON), 0);

    // The host lets go of the library; the window thread's own reference keeps it mapped
    // and the window working.
    FreeLibrary(dll);
    // GetModuleHandleA adds no reference, so asking does not itself keep the library loaded.
    EXPECT_NE(GetModuleHandleA("rzDisplay.dll"), nullptr);
    DWORD_PTR result = 0;
    // The window belongs to another thread, so a nonzero result means that thread handled the
    // message within five seconds, with the host's reference already gone.
    EXPECT_NE(SendMessageTimeoutA(hwnd, WM_APP, 0, 0, SMTO_ABORTIFHUNG, 5000, &result), 0);

    // Ending the thread drops the last reference.
    PostMessageA(hwnd, WM_QUIT, 0, 0);
    // The thread ends some time after the posted message, so the unload is polled for up to five
    // seconds.
    EXPECT_TRUE(
        rztest::PumpUntil([] { return GetModuleHandleA("rzDisplay.dll") == nullptr; }, 5000));
    EXPECT_TRUE(rztest::PumpUntil([&] { return !IsWindow(hwnd); }, 5000));
}

}  // namespace

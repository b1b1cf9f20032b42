// The shipped DLL: export table by name and ordinal, second names, and its imports.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

// Loads the shipped library in each test and checks its export table, its import table and one
// engine's life from creation to release. Every test holds the module in a local guard whose
// destructor frees it, also when a fatal assertion returns early. Function addresses taken from
// the module are therefore good only inside that test. The export tests ask the loader for
// addresses, while the import test walks the headers of the mapped image itself.
struct Library {
    HMODULE module = LoadLibraryA("rzDisplay.dll");
    ~Library() {
        if (module) FreeLibrary(module);
    }
};

// GetProcAddress takes an ordinal in place of the name pointer: the number sits in the low word
// and the higher bits are zero. Widening through ULONG_PTR gives the integer pointer size before
// the cast.
FARPROC ByOrdinal(HMODULE m, int ordinal) {
    return GetProcAddress(m, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}

TEST(DllExports, EngineFunctionsAtTheirOrdinals) {
    Library lib;
    ASSERT_NE(lib.module, nullptr);
    const struct {
        int ordinal;
        const char* name;
    } exports[] = {
        {1, "rzDispInit"},
        {2, "rzDispClear"},
        {3, "rzDispGetError"},
        {4, "rzDispSetBitmapRectangle"},
        {5, "rzDispSetDisplayMode"},
        {6, "rzDispSetDisplayRectangle"},
        {7, "rzDispGetDisplayMode"},
        {8, "rzDispSetOverlayCallbackFunction"},
        {9, "rzDispSetWindow"},
        {10, "rzDispGetImage"},
        {11, "rzDispSetImage"},
        {12, "rzDispUpdate"},
        {13, "rzDispSetWindowHandle"},
        {14, "rzDispDeinit"},
        {15, "rzDispSetBackgroundBrush"},
        {16, "rzDispSetDDrawOverlayKeyColor"},
        {17, "rzDispSetImageEx"},
        {18, "rzSetInterpolationMode"},
        {19, "rzDispSetInterpolationMode"},
        {20, "rzDispGetWindowHandle"},
        {21, "rzDispGetInterpolationMode"},
        {22, "rzDispGetShift"},
        {23, "rzDispSetShift"},
        {24, "rzDispGetAppliedShift"},
    };
    for (const auto& e : exports) {
        // The null check comes before the comparison because two failed lookups would compare
        // equal.
        FARPROC byName = GetProcAddress(lib.module, e.name);
        EXPECT_NE(byName, nullptr) << e.name;
        EXPECT_EQ(byName, ByOrdinal(lib.module, e.ordinal)) << e.name;
    }
}

TEST(DllExports, SecondNamesShareOneEntryPoint) {
    Library lib;
    ASSERT_NE(lib.module, nullptr);
    // Ordinals 9 and 11 lead to one address here, and so do 18 and 19 below. That these names
    // resolve at all is checked by the ordinal test.
    EXPECT_EQ(GetProcAddress(lib.module, "rzDispSetWindow"),
              GetProcAddress(lib.module, "rzDispSetImage"));
    EXPECT_EQ(GetProcAddress(lib.module, "rzSetInterpolationMode"),
              GetProcAddress(lib.module, "rzDispSetInterpolationMode"));
}

TEST(DllExports, ImportsOnlySystemLibraries) {
    Library lib;
    ASSERT_NE(lib.module, nullptr);
    // A module handle is the address the image is mapped at, so the relative addresses in its
    // headers become pointers by adding this base.
    const auto* base = reinterpret_cast<const uint8_t*>(lib.module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(dir.VirtualAddress, 0u);
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll", "ddraw.dll",
                                           "msvcrt.dll"};
    // The import table carries no count; a descriptor whose Name is zero ends it.
    for (const auto* imp =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         imp->Name != 0; ++imp) {
        std::string name = reinterpret_cast<const char*>(base + imp->Name);
        // The stored spelling of a library name may mix cases, so it is lowered to match the set.
        // The lambda takes unsigned char because tolower is undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_TRUE(allowed.count(name)) << "unexpected import " << name;
    }
}

TEST(DllExports, AnEngineWorksThroughTheDll) {
    Library lib;
    ASSERT_NE(lib.module, nullptr);
    using InitFn = void* (*)(HWND);
    using GetErrorFn = uint32_t (*)(void*);
    using DeinitFn = void (*)(void**);
    auto init =
        reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(lib.module, "rzDispInit")));
    auto getError = reinterpret_cast<GetErrorFn>(
        reinterpret_cast<void*>(GetProcAddress(lib.module, "rzDispGetError")));
    auto deinit = reinterpret_cast<DeinitFn>(
        reinterpret_cast<void*>(GetProcAddress(lib.module, "rzDispDeinit")));
    ASSERT_TRUE(init && getError && deinit);
    void* engine = init(nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(getError(engine), 0u);
    // A null engine must be answered with error code 3, while a fresh engine reports 0.
    EXPECT_EQ(getError(nullptr), 3u);
    // The release function takes the address of the handle, since it must also set the caller's
    // pointer to null.
    deinit(&engine);
    EXPECT_EQ(engine, nullptr);
}

}  // namespace

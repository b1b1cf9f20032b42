// A host that loads the library itself, converts, frees the library and ends. Run as its own
// process by process_exit_test. Exit code 0: the host saw what it expected; anything else names
// what went wrong.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "rzDisplay.h"

namespace {

const uint32_t kW = 1280;
const uint32_t kH = 1024;

// The library is freed while display windows run (converted on their threads, or on ours
// too), or after an engine of ours converted; then the process ends.
int Unloaded(bool withWindows, bool converted) {
    HMODULE lib = LoadLibraryA("rzDisplay.dll");
    if (!lib) return 40;
    auto create = reinterpret_cast<TDisplayWindow* (*)(const char*)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "rzDispWindowCreate")));
    auto show = reinterpret_cast<void (*)(TDisplayWindow*)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "rzDispWindowShow")));
    auto handle = reinterpret_cast<TImageDisplay* (*)(TDisplayWindow*)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "rzDispWindowGetDisplayHandle")));
    auto setImage = reinterpret_cast<void (*)(TImageDisplay*, void**, uint64_t, uint32_t, uint32_t,
                                              uint32_t, int32_t, int32_t)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "rzDispSetImageEx")));
    auto getImage = reinterpret_cast<void (*)(TImageDisplay*, void**, uint32_t*, uint32_t*,
                                              uint32_t*, uint32_t*)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "rzDispGetImage")));
    auto init = reinterpret_cast<TImageDisplay* (*)(HWND)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "rzDispInit")));
    auto deinit = reinterpret_cast<void (*)(TImageDisplay**)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "rzDispDeinit")));
    if (!create || !show || !handle || !setImage || !getImage || !init || !deinit) return 41;
    // The windows read it until the process ends: never freed, not even at exit.
    std::vector<uint8_t>& px = *new std::vector<uint8_t>(kW * kH * 3 / 2);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7);
    if (!withWindows) {
        // No window holds the library: FreeLibrary may really unload it.
        TImageDisplay* d = init(nullptr);
        if (!d) return 45;
        void* planes[1] = {px.data()};
        setImage(d, planes, 1, dfMono12PackedLowFirst, kW, kH, 12, 0);
        void* bits = nullptr;
        getImage(d, &bits, nullptr, nullptr, nullptr, nullptr);
        if (!bits) return 46;
        deinit(&d);
    }
    for (int i = 0; withWindows && i < 2; ++i) {
        TDisplayWindow* w = create("unload");
        if (!w) return 42;
        void* planes[1] = {px.data()};
        setImage(handle(w), planes, 1, dfMono12PackedLowFirst, kW, kH, 12, 0);
        show(w);
        show(w);
        if (converted) {
            void* bits = nullptr;
            getImage(handle(w), &bits, nullptr, nullptr, nullptr, nullptr);
            if (!bits) return 43;
        }
    }
    if (!FreeLibrary(lib)) return 44;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "windows") == 0) return Unloaded(true, false);
    if (std::strcmp(mode, "windows-converted") == 0) return Unloaded(true, true);
    if (std::strcmp(mode, "engine") == 0) return Unloaded(false, true);
    return 2;
}

#pragma once

#include <windows.h>

// Movable global memory for the bitmap header and the palette block. Tests replace
// the allocator to reach the failure paths that the system never produces on demand.
namespace rzengine {
using TGlobalAllocFn = HGLOBAL(WINAPI*)(UINT flags, SIZE_T bytes);
extern TGlobalAllocFn g_globalAlloc;
}  // namespace rzengine

#pragma once

#include <cstdint>

// Test seam: how many kit resizes the engines of this process have run. Lets tests see
// that a steady repaint reuses the rescaled picture; production code never reads it.
namespace rzengine {
uint64_t ResizeCallCount();
}  // namespace rzengine

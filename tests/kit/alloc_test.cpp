// Kit allocation: alignment, row steps, refusals and the failure seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "kit/kit.h"

namespace {

// Exercises the kit's allocators through their results: block alignment, the row step they report,
// the requests they turn down, and a hook that forces failure. What is allocated goes back through
// kit::Free in the same test. The hook stays installed until it is replaced, so the last test
// clears it before expecting memory again.
TEST(KitAlloc, ImagesAreAlignedWithStepsRoundedTo64) {
    const struct {
        // 22 pixels of 3 bytes make 66, so the step goes up to 128; 3000 bytes become 47 * 64 =
        // 3008.
        int width, bytesPerPixel, step;
    } cases[] = {{1, 1, 64},   {64, 1, 64}, {65, 1, 128}, {22, 3, 128},   {16, 4, 64},
                 {17, 4, 128}, {32, 2, 64}, {33, 2, 128}, {1000, 3, 3008}};
    for (const auto& c : cases) {
        int step = -1;
        void* p = c.bytesPerPixel == 1   ? static_cast<void*>(kit::Malloc8uC1(c.width, 3, &step))
                  : c.bytesPerPixel == 2 ? static_cast<void*>(kit::Malloc16uC1(c.width, 3, &step))
                  : c.bytesPerPixel == 3 ? static_cast<void*>(kit::Malloc8uC3(c.width, 3, &step))
                                         : static_cast<void*>(kit::Malloc8uC4(c.width, 3, &step));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        EXPECT_EQ(step, c.step) << c.width << " x " << c.bytesPerPixel;
        std::memset(p, 1, static_cast<size_t>(step) * 3);  // every row is usable
        kit::Free(p);
    }
    uint8_t* block = kit::MallocBlock(100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    std::memset(block, 1, 100);
    kit::Free(block);
    kit::Free(nullptr);
}

TEST(KitAlloc, RefusesSizesBelowOneAndRowsPast32Bits) {
    int step = 12345;
    EXPECT_EQ(kit::Malloc8uC1(0, 5, &step), nullptr);
    EXPECT_EQ(kit::Malloc8uC3(5, 0, &step), nullptr);
    EXPECT_EQ(kit::Malloc8uC4(-1, 5, &step), nullptr);
    EXPECT_EQ(kit::Malloc16uC1(5, -7, &step), nullptr);
    EXPECT_EQ(kit::Malloc8uC4(1 << 29, 1, &step), nullptr);  // 2^31 bytes in a row
    EXPECT_EQ(kit::Malloc16uC1(0x7FFFFFFF, 1, &step), nullptr);
    // A refused call leaves the caller's step as it was.
    EXPECT_EQ(step, 12345);
    EXPECT_EQ(kit::MallocBlock(0), nullptr);
    EXPECT_EQ(kit::MallocBlock(-5), nullptr);
}

// The hook captures nothing, so the byte count leaves it through this global.
size_t g_lastRequest = 0;

TEST(KitAlloc, FailHookMakesAllocationsFail) {
    kit::SetAllocFailHook([](size_t bytes) {
        g_lastRequest = bytes;
        return true;
    });
    int step = 0;
    EXPECT_EQ(kit::Malloc8uC3(10, 4, &step), nullptr);
    // 10 * 3 = 30 bytes round up to a step of 64, and four rows make one request of 256.
    EXPECT_EQ(g_lastRequest, 64u * 4);
    EXPECT_EQ(kit::MallocBlock(77), nullptr);
    EXPECT_EQ(g_lastRequest, 77u);
    kit::SetAllocFailHook(nullptr);
    uint8_t* p = kit::Malloc8uC3(10, 4, &step);
    EXPECT_NE(p, nullptr);
    kit::Free(p);
}

}  // namespace

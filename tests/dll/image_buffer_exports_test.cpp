// The image-buffer functions in the shipped DLL, by name and by ordinal.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

namespace {

// Checks that both image-buffer functions resolve to the same address by name and by ordinal, then
// calls the format conversion through its pointer: input code 22 must give format 8 at 24 bits.
TEST(DllImageBufferExports, AtOrdinalsHundredAndHundredOne) {
    HMODULE lib = LoadLibraryA("rzDisplay.dll");
    ASSERT_NE(lib, nullptr);
    const auto byOrdinal = [&](int ordinal) {
        return GetProcAddress(lib, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
    };
    FARPROC convert = GetProcAddress(lib, "rzDispConvertFormat");
    FARPROC setImage = GetProcAddress(lib, "rzDispSetImageFromImageBuffer");
    EXPECT_NE(convert, nullptr);
    EXPECT_NE(setImage, nullptr);
    EXPECT_EQ(convert, byOrdinal(100));
    EXPECT_EQ(setImage, byOrdinal(101));
    // The expectations above do not end the test, so a failed lookup has to be kept from being
    // called.
    if (convert) {
        using TConvert = void (*)(int32_t, uint32_t*, uint32_t*);
        uint32_t format = 0, bits = 0;
        reinterpret_cast<TConvert>(reinterpret_cast<void*>(convert))(22, &format, &bits);
        EXPECT_EQ(format, 8u);
        EXPECT_EQ(bits, 24u);
    }
    FreeLibrary(lib);
}

}  // namespace

// The one-pass conversion rows of each code path, added to its dispatch table.
#pragma once

#include "kit/kit.h"
#include "kit/kit_internal.h"

namespace kit {

// Fills the conversion entries of a dispatch table for one code path. The C rows go in first, so
// these entries are set on every platform; on x86 each level the path reaches then overwrites the
// entries it has a faster row for. The last assignment wins, so the blocks must stay in ascending
// order, matching the order the path comparisons rely on.
constexpr void AddConvertRows(RowFunctions& t, CodePath path) {
    t.yuv444ToBgr = row::Yuv444ToBgr_C;
    t.yuyv422ToBgr = row::Yuyv422ToBgr_C;
    t.uyvy422ToBgr = row::Uyvy422ToBgr_C;
    t.yuyv16ToBgr = row::Yuyv16ToBgr_C;
    t.uyvy16ToBgr = row::Uyvy16ToBgr_C;
    t.yuv422PToBgr = row::Yuv422PToBgr_C;
    t.rshiftConvert16u8u = row::RShiftConvert16u8u_C;
    t.packed12To8u = row::Packed12To8u_C;
    t.unpack101010 = row::Unpack101010_C;
#if defined(__x86_64__) || defined(__i386__)
    if (path >= CodePath::kSse2) {
        t.rshiftConvert16u8u = row::RShiftConvert16u8u_SSE2;
        t.packed12To8u = row::Packed12To8u_SSE2;  // also the wider paths': memory-bound already
        t.unpack101010 = row::Unpack101010_SSE2;
    }
    if (path >= CodePath::kSsse3) {
        t.yuv444ToBgr = row::Yuv444ToBgr_SSSE3;
        t.yuyv422ToBgr = row::Yuyv422ToBgr_SSSE3;
        t.uyvy422ToBgr = row::Uyvy422ToBgr_SSSE3;
        t.yuyv16ToBgr = row::Yuyv16ToBgr_SSSE3;
        t.uyvy16ToBgr = row::Uyvy16ToBgr_SSSE3;
        t.yuv422PToBgr = row::Yuv422PToBgr_SSSE3;
        t.unpack101010 = row::Unpack101010_SSSE3;
    }
    // No unpack101010 here: an AVX2 path keeps the SSSE3 row set above, and packed12To8u stays at
    // SSE2.
    if (path >= CodePath::kAvx2) {
        t.yuv444ToBgr = row::Yuv444ToBgr_AVX2;
        t.yuyv422ToBgr = row::Yuyv422ToBgr_AVX2;
        t.uyvy422ToBgr = row::Uyvy422ToBgr_AVX2;
        t.yuyv16ToBgr = row::Yuyv16ToBgr_AVX2;
        t.uyvy16ToBgr = row::Uyvy16ToBgr_AVX2;
        t.yuv422PToBgr = row::Yuv422PToBgr_AVX2;
        t.rshiftConvert16u8u = row::RShiftConvert16u8u_AVX2;
    }
#else
    (void)path;
#endif
}

}  // namespace kit

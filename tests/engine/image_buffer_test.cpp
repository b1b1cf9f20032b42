// Image-buffer records: the format mapping, and records laid out byte by byte reaching the
// engine as the plane list and arguments of a direct hand-over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "conversion_test_util.h"
#include "rzDisplay.h"

namespace {

using convtest::Engine;
using convtest::GuardedBytes;

// The expected outputs for one code. An unmapped code writes neither output; a mapped one with
// writesBits false writes the format and leaves the bit count alone.
struct Mapping {
    int32_t code;
    bool mapped;
    uint32_t format;
    bool writesBits;
    uint32_t bits;
};

// Code 6, for example, gives format 2 with 10 bits. Within the tested range of -1 to 30, the codes
// -1, 0, 10, 11, 19, 29 and 30 have no entry, and 5 and 12 give a format without a bit count.
const Mapping kMappings[] = {
    {1, true, 2, true, 8},    {2, true, 2, true, 16},   {3, true, 0, true, 32},
    {4, true, 3, true, 16},   {5, true, 1, false, 0},   {6, true, 2, true, 10},
    {7, true, 2, true, 12},   {8, true, 2, true, 14},   {9, true, 0, true, 24},
    {12, true, 4, false, 0},  {13, true, 5, true, 30},  {14, true, 5, true, 36},
    {15, true, 5, true, 42},  {16, true, 5, true, 48},  {17, true, 6, true, 16},
    {18, true, 7, true, 12},  {20, true, 3, true, 20},  {21, true, 6, true, 20},
    {22, true, 8, true, 24},  {23, true, 11, true, 30}, {24, true, 9, true, 24},
    {25, true, 9, true, 30},  {26, true, 10, true, 24}, {27, true, 10, true, 30},
    {28, true, 12, true, 12},
};

// A code without an entry yields an unmapped record, so the loops need no special case for the
// gaps.
Mapping Lookup(int32_t code) {
    for (const Mapping& m : kMappings)
        if (m.code == code) return m;
    return {code, false, 0, false, 0};
}

TEST(ImageBuffer, ConvertFormatForEveryCode) {
    for (int32_t code = -1; code <= 30; ++code) {
        SCOPED_TRACE(code);
        const Mapping m = Lookup(code);
        // Two different fill patterns, neither of them a value from the table, show whether an
        // output was written or left alone.
        uint32_t format = 0xA5A5A5A5u, bits = 0x5A5A5A5Au;
        rzDispConvertFormat(code, &format, &bits);
        EXPECT_EQ(format, m.mapped ? m.format : 0xA5A5A5A5u);
        EXPECT_EQ(bits, m.writesBits ? m.bits : 0x5A5A5A5Au);
        // Null pointers are skipped, each on its own.
        uint32_t only = 0xA5A5A5A5u;
        rzDispConvertFormat(code, &only, nullptr);
        EXPECT_EQ(only, m.mapped ? m.format : 0xA5A5A5A5u);
        only = 0x5A5A5A5Au;
        rzDispConvertFormat(code, nullptr, &only);
        EXPECT_EQ(only, m.writesBits ? m.bits : 0x5A5A5A5Au);
    }
    // With no outputs there is nothing to compare: the extreme codes just have to return without a
    // fault.
    rzDispConvertFormat(0x7FFFFFFF, nullptr, nullptr);
    rzDispConvertFormat(INT32_MIN, nullptr, nullptr);
}

// The distance from one channel entry to the next in the table; the tests fill in only the first 8
// bytes of an entry.
const size_t kChannelBytes = 8204;
const size_t kRecordBytes = 48;

void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
// Copies 8 bytes of the pointer variable itself, so this needs a build with 64-bit pointers.
void PutPtr(uint8_t* p, const void* v) { std::memcpy(p, &v, 8); }

// A record and its channel table written at the offsets the hosts use, each ending where
// readable memory ends, so that a read of any byte beyond the named fields faults.
class Layout {
public:
    // Codes 5 and 12 get three channel entries, the others one. The last entry is cut after its
    // two named fields, so three take 2 * 8204 + 8 = 16416 bytes.
    Layout(int32_t code, uint32_t w, uint32_t h, void* base, const int32_t offsets[3],
           uint32_t lineBytes)
        : channels_(code == 5 || code == 12 ? 2 * kChannelBytes + 8 : 8), record_(kRecordBytes) {
        uint8_t* t = channels_.data();
        // Filling with 0xCC first makes fields that are not set below hold garbage rather than a
        // harmless zero.
        std::memset(t, 0xCC, code == 5 || code == 12 ? 2 * kChannelBytes + 8 : 8);
        const int count = code == 5 || code == 12 ? 3 : 1;
        for (int k = 0; k < count; ++k) {
            Put32(t + k * kChannelBytes, static_cast<uint32_t>(offsets[k]));
            // Only channel 0 carries the real line length. A pitch taken from another entry would
            // show up as 0xDEADBEEF.
            Put32(t + k * kChannelBytes + 4, k == 0 ? lineBytes : 0xDEADBEEFu);
        }
        uint8_t* r = record_.data();
        std::memset(r, 0xCC, kRecordBytes);
        // Height comes before width. The table pointer at 40 takes the last 8 of the record's 48
        // bytes, right up to the end of readable memory.
        Put32(r + 4, h);
        Put32(r + 8, w);
        Put32(r + 12, static_cast<uint32_t>(code));
        PutPtr(r + 24, base);
        PutPtr(r + 40, t);
    }
    bool ok() const { return channels_.ok() && record_.ok(); }
    const ImageBufferRecord* record() const {
        return reinterpret_cast<const ImageBufferRecord*>(record_.data());
    }

private:
    GuardedBytes channels_;
    GuardedBytes record_;
};

uint8_t* Offset(uint8_t* base, int32_t off) { return base + off; }

TEST(ImageBuffer, RecordsHandOverLikeTheDirectCall) {
    // The pitch holds a row at the largest depth in the table: 8 pixels of 48 bits are 48 bytes.
    const uint32_t w = 8, h = 4, pitch = 48;
    std::vector<uint8_t> pixels(64 * 1024, 0x42);
    // The base lies 16384 bytes into the buffer, so the offset of -300 still lands inside it, at
    // 16084.
    uint8_t* base = pixels.data() + 16 * 1024;
    // All three offsets differ and none is zero, so a swapped or skipped channel changes a plane
    // pointer.
    const int32_t offsets[3] = {100, 2000, -300};
    for (int32_t code = -1; code <= 30; ++code) {
        SCOPED_TRACE(code);
        const Mapping m = Lookup(code);
        Layout layout(code, w, h, base, offsets, pitch);
        ASSERT_TRUE(layout.ok());
        Engine viaRecord;
        rzDispSetImageFromImageBuffer(viaRecord.d, layout.record());

        // With a single channel, plane 0 is the base itself: the entry's offset of 100 is not
        // added.
        void* planes[3] = {base, nullptr, nullptr};
        if (code == 5) {
            // Code 5 takes its channels in reverse, giving planes at base - 300, base + 2000 and
            // base + 100. Code 12 keeps the table's order.
            planes[0] = Offset(base, offsets[2]);
            planes[1] = Offset(base, offsets[1]);
            planes[2] = Offset(base, offsets[0]);
        } else if (code == 12) {
            for (int k = 0; k < 3; ++k) planes[k] = Offset(base, offsets[k]);
        }
        // An unmapped code falls back to dfMono at 8 bits. Codes 5 and 12 also keep the 8 bits,
        // since their mapping writes no bit count.
        const uint32_t format = m.mapped ? m.format : static_cast<uint32_t>(dfMono);
        const int32_t bits = m.writesBits ? static_cast<int32_t>(m.bits) : 8;
        Engine direct;
        rzDispSetImageEx(direct.d, planes, 3, format, w, h, bits, pitch);

        const TImageDisplayData& a = viaRecord.data();
        const TImageDisplayData& b = direct.data();
        // The derived fields are compared with the direct call, while format, size, pitch and
        // planes are checked against the inputs, so an error shared by both routes would still
        // show there.
        EXPECT_EQ(a.format_, format);
        EXPECT_EQ(a.conversionPath_, b.conversionPath_);
        EXPECT_EQ(a.dibBitsPerPixel_, b.dibBitsPerPixel_);
        EXPECT_EQ(a.msbIndex_, b.msbIndex_);
        EXPECT_EQ(a.dibStride_, b.dibStride_);
        EXPECT_EQ(a.imageW_, static_cast<int32_t>(w));
        EXPECT_EQ(a.imageH_, static_cast<int32_t>(h));
        EXPECT_EQ(a.linePitch_, static_cast<int32_t>(pitch));
        ASSERT_EQ(a.planes_.count, 3u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a.planes_.data[k], planes[k]) << "plane " << k;
        EXPECT_EQ(rzDispGetError(viaRecord.d), 0u);
    }
}

TEST(ImageBuffer, ThreeChannelRecordShowsChannelZeroAsRed) {
    const int w = 4, h = 2;
    std::vector<uint8_t> pixels(3 * w * h);
    for (int i = 0; i < w * h; ++i) {
        // Each channel is a plane of 8 bytes, with values from 10, 100 and 200 that do not
        // overlap, so each output byte tells its channel.
        pixels[i] = static_cast<uint8_t>(10 + i);               // channel 0
        pixels[w * h + i] = static_cast<uint8_t>(100 + i);      // channel 1
        pixels[2 * w * h + i] = static_cast<uint8_t>(200 + i);  // channel 2
    }
    const int32_t offsets[3] = {0, w * h, 2 * w * h};
    Layout layout(5, w, h, pixels.data(), offsets, w);
    ASSERT_TRUE(layout.ok());
    Engine e;
    rzDispSetImageFromImageBuffer(e.d, layout.record());
    // The first pixel must read 200, 100, 10: channel 2 comes first as blue and channel 0 last as
    // red.
    std::vector<uint8_t> want;
    for (int i = 0; i < w * h; ++i)
        want.insert(want.end(), {static_cast<uint8_t>(200 + i), static_cast<uint8_t>(100 + i),
                                 static_cast<uint8_t>(10 + i)});  // B, G, R
    // A row is 3 * 4 = 12 bytes, already a multiple of four, so no padding falls between the rows.
    EXPECT_EQ(convtest::ReadBits(e.d, 3 * w, h), want);
}

TEST(ImageBuffer, UnmappedCodeIsGreyBytesByPitch) {
    std::vector<uint8_t> pixels(1024, 7);
    const int32_t offsets[3] = {0, 0, 0};
    Engine e;
    // Code 19 has no mapping. A pitch of 8 meets the four-byte row alignment of a DIB, so the path
    // stays 0; the pitch of 6 below does not and goes through path 1.
    Layout aligned(19, 8, 4, pixels.data(), offsets, 8);
    rzDispSetImageFromImageBuffer(e.d, aligned.record());
    EXPECT_EQ(e.data().format_, static_cast<uint32_t>(dfMono));
    EXPECT_EQ(e.data().conversionPath_, 0u);
    Layout unaligned(19, 6, 4, pixels.data(), offsets, 6);
    rzDispSetImageFromImageBuffer(e.d, unaligned.record());
    EXPECT_EQ(e.data().conversionPath_, 1u);
    // Six bytes in each of four rows give the 24 values, without row padding.
    EXPECT_EQ(convtest::ReadBits(e.d, 6, 4), std::vector<uint8_t>(24, 7));
}

TEST(ImageBuffer, NullRecordHandsOverAnEmptyImage) {
    std::vector<uint8_t> pixels(1024, 9);
    const int32_t offsets[3] = {0, 0, 0};
    Layout layout(1, 8, 4, pixels.data(), offsets, 8);
    Engine e;
    rzDispSetImageFromImageBuffer(e.d, layout.record());
    void* bits = nullptr;
    rzDispGetImage(e.d, &bits, nullptr, nullptr, nullptr, nullptr);
    // The engine hands back the caller's own pointer, so the pixel buffer has to outlive the
    // image's use.
    EXPECT_EQ(bits, pixels.data());
    // A null record replaces the earlier image instead of leaving it in place, and it counts as no
    // error.
    rzDispSetImageFromImageBuffer(e.d, nullptr);
    EXPECT_EQ(e.data().format_, static_cast<uint32_t>(dfDib));
    ASSERT_EQ(e.data().planes_.count, 1u);
    EXPECT_EQ(e.data().planes_.data[0], nullptr);
    EXPECT_EQ(e.data().bitmapW_, 0);
    EXPECT_EQ(e.data().bitmapH_, 0);
    EXPECT_TRUE(convtest::ReadBits(e.d, 8, 4).empty());
    EXPECT_EQ(rzDispGetError(e.d), 0u);
}

TEST(ImageBuffer, RecordWithoutChannelTableIsNotRead) {
    GuardedBytes record(kRecordBytes);
    ASSERT_TRUE(record.ok());
    // Zeroing leaves the base and the table pointer null while size and code are valid, so the
    // size alone must not be enough to accept the record.
    std::memset(record.data(), 0, kRecordBytes);
    Put32(record.data() + 8, 8);
    Put32(record.data() + 4, 4);
    Put32(record.data() + 12, 1);
    Engine e;
    rzDispSetImageFromImageBuffer(e.d, reinterpret_cast<const ImageBufferRecord*>(record.data()));
    // The 8x4 size is not taken over; the result matches the empty image of a null record.
    EXPECT_EQ(e.data().bitmapW_, 0);
    EXPECT_EQ(e.data().planes_.count, 1u);
}

TEST(ImageBuffer, NullHandleReadsNothing) {
    GuardedBytes nothing(0);  // the record pointer leads straight into an inaccessible page
    ASSERT_TRUE(nothing.ok());
    // The handle has to be tested before the record is touched, as any read through this pointer
    // faults.
    rzDispSetImageFromImageBuffer(nullptr,
                                  reinterpret_cast<const ImageBufferRecord*>(nothing.data()));
    rzDispSetImageFromImageBuffer(nullptr, nullptr);
}

}  // namespace

// Conversion paths 1 to 14 into the conversion buffer, and the one scratch image they share.
// Large images convert in bands of rows across threads.
#include <cstdint>

#include "engine/bands.h"
#include "engine/display_data.h"
#include "engine/unpacking.h"
#include "kit/kit.h"

namespace {

const int kRgbToBgr[3] = {2, 1, 0};
const int32_t kUyvOrder[3] = {1, 0, 2};
const int32_t kYuvOrder[3] = {0, 1, 2};

uint16_t* Words(void* p) { return static_cast<uint16_t*>(p); }
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

// Whether the caller's line pitch holds a whole source row of the image's path. A smaller
// (or negative) pitch would make the loops and the kit read rows the layout does not
// define, so such an image is not converted and stays undrawn.
bool PitchHoldsRows(const TImageDisplayData& d) {
    const int64_t w = d.imageW_;
    const int64_t pitch = d.linePitch_;
    const bool wideSamples = d.msbIndex_ > 7;
    int64_t rowBytes;
    switch (d.conversionPath_) {
        case 2:
        case 3:
            return true;  // one continuous stream, no rows
        case 1:
        case 7:
        case 14:  // the chroma rows of 14, half a pitch apart, then hold their w / 2 samples
            rowBytes = w;
            break;
        case 4:
            rowBytes = 2 * w;
            break;
        case 5:
        case 9:
            rowBytes = 3 * w;
            break;
        case 6:
            rowBytes = 4 * w;
            break;
        case 8:
            rowBytes = 6 * w;
            break;
        case 10:
        case 13:
            rowBytes = wideSamples ? 4 * w : 2 * w;
            break;
        case 11:
        case 12:
            rowBytes = wideSamples ? 6 * w : 3 * w;
            break;
        default:
            return true;
    }
    return pitch >= rowBytes;
}

bool HasThreePlanes(const TImageDisplayData& d) {
    return d.planes_.count >= 3 && d.planes_.data[1] && d.planes_.data[2];
}

}  // namespace

void* TImageDisplayData::EnsureTempBuf(int32_t width, int32_t height, int32_t pixelBytes) {
    // After a failed allocation the same request returns null again without a new attempt.
    if (width == tempBufW_ && height == tempBufH_ && pixelBytes == tempBufPixelBytes_)
        return tempBuf_;
    tempBufW_ = width;
    tempBufH_ = height;
    tempBufPixelBytes_ = pixelBytes;
    kit::Free(tempBuf_);
    tempBuf_ = nullptr;
    switch (pixelBytes) {
        case 2:
            tempBuf_ = kit::Malloc16uC1(width, height, &tempBufStep_);
            break;
        case 3:
            tempBuf_ = kit::Malloc8uC3(width, height, &tempBufStep_);
            break;
        case 4:
            tempBuf_ = kit::Malloc8uC4(width, height, &tempBufStep_);
            break;
        default:
            break;
    }
    if (!tempBuf_) RaiseError(deOutOfMemory);
    return tempBuf_;
}

void TImageDisplayData::RunConversionPath() {
    if (!PitchHoldsRows(*this)) return;

    const int32_t w = imageW_;
    const int32_t h = imageH_;
    const kit::Size size = {w, h};
    void* const plane0 = planes_.data[0];
    const int32_t pitch = linePitch_;
    const int32_t dib = dibStride_;

    switch (conversionPath_) {
        case 1:
            InBands(size, [&](int32_t y, kit::Size band) {
                kit::Copy8uC1R(RowAt(Bytes(plane0), pitch, y), pitch, RowAt(convBuf_, dib, y),
                               dib, band);
            });
            break;

        case 2:
            UnpackPacked12(size, FetchPacked12LowFirst);
            return;
        case 3:
            UnpackPacked12(size, FetchPacked12HighFirst);
            return;

        case 4:
        case 8: {
            // Path 8 is path 4 over the three words of each pixel.
            const int32_t words = conversionPath_ == 8 ? 3 * w : w;
            const kit::Size wordSize = {words, h};
            // Shift and saturation run as one pass straight from the plane; the scratch
            // request stays, as its failure decides what is shown.
            if (!EnsureTempBuf(words, h, 2)) return;
            const int32_t s = UpdateAppliedShift();
            InBands(wordSize, [&](int32_t y, kit::Size band) {
                kit::RShiftConvert16u8uC1R(RowAt(Words(plane0), pitch, y), pitch,
                                           static_cast<uint32_t>(s), RowAt(convBuf_, dib, y),
                                           dib, band);
            });
            break;
        }

        case 5:
            InBands(size, [&](int32_t y, kit::Size band) {
                kit::SwapChannels8uC3R(RowAt(Bytes(plane0), pitch, y), pitch,
                                       RowAt(convBuf_, dib, y), dib, band, kRgbToBgr);
            });
            break;

        case 6:
            Unpack30BitRgbRows(*this, UpdateAppliedShift(), size);
            break;

        case 7: {
            if (!HasThreePlanes(*this)) return;
            InBands(size, [&](int32_t y, kit::Size band) {
                const uint8_t* const planes[3] = {RowAt(Bytes(plane0), pitch, y),
                                                  RowAt(Bytes(planes_.data[1]), pitch, y),
                                                  RowAt(Bytes(planes_.data[2]), pitch, y)};
                kit::Copy8uP3C3R(planes, pitch, RowAt(convBuf_, dib, y), dib, band);
            });
            break;
        }

        case 9:
            InBands(size, [&](int32_t y, kit::Size band) {
                kit::Copy8uC3R(RowAt(Bytes(plane0), pitch, y), pitch, RowAt(convBuf_, dib, y),
                               dib, band);
            });
            break;

        case 10: {
            // The swap of each group into Y0 U Y1 V happens inside the conversion row, which
            // swaps the last half group of an odd width (U and Y) like every other.
            // Wider samples are shifted and saturated inside it too. The scratch request
            // stays, as its failure decides what is shown.
            if (!EnsureTempBuf((w + 1) / 2, h, 4)) return;
            if (msbIndex_ > 7) {
                const uint32_t s = static_cast<uint32_t>(UpdateAppliedShift());
                InBands(size, [&](int32_t y, kit::Size band) {
                    kit::RShiftUyvy422ToBgr16u8uC2C3R(RowAt(Words(plane0), pitch, y), pitch, s,
                                                      RowAt(convBuf_, dib, y), dib, band);
                });
            } else {
                InBands(size, [&](int32_t y, kit::Size band) {
                    kit::Uyvy422ToBgr8uC2C3R(RowAt(Bytes(plane0), pitch, y), pitch,
                                             RowAt(convBuf_, dib, y), dib, band);
                });
            }
            break;
        }

        case 11:
            ConvertPackedYuv444(size, kUyvOrder);
            return;
        case 12:
            ConvertPackedYuv444(size, kYuvOrder);
            return;

        case 13:
            if (msbIndex_ > 7) {
                // The samples are shifted and saturated inside the conversion row; the
                // scratch request stays for what its failure shows (as path 4: nothing).
                if (!EnsureTempBuf((w + 1) / 2, h, 4)) return;
                const uint32_t s = static_cast<uint32_t>(UpdateAppliedShift());
                InBands(size, [&](int32_t y, kit::Size band) {
                    kit::RShiftYuv422ToBgr16u8uC2C3R(RowAt(Words(plane0), pitch, y), pitch, s,
                                                     RowAt(convBuf_, dib, y), dib, band);
                });
            } else {
                InBands(size, [&](int32_t y, kit::Size band) {
                    kit::Yuv422ToBgr8uC2C3R(RowAt(Bytes(plane0), pitch, y), pitch,
                                            RowAt(convBuf_, dib, y), dib, band);
                });
            }
            break;

        case 14: {
            if (!HasThreePlanes(*this)) return;
            const int steps[3] = {pitch, pitch / 2, pitch / 2};
            InBands(size, [&](int32_t y, kit::Size band) {
                const uint8_t* const planes[3] = {RowAt(Bytes(plane0), steps[0], y),
                                                  RowAt(Bytes(planes_.data[1]), steps[1], y),
                                                  RowAt(Bytes(planes_.data[2]), steps[2], y)};
                kit::Yuv422ToBgr8uP3C3R(planes, steps, RowAt(convBuf_, dib, y), dib, band);
            });
            break;
        }

        default:
            // Intake never picks another path; draw the first plane as it lies.
            pDisplayBits_ = plane0;
            return;
    }
    pDisplayBits_ = convBuf_;
}

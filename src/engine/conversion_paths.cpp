// Conversion paths 1 to 14 into the conversion buffer, and the one scratch image they share.
#include <cstdint>

#include "engine/bands.h"
#include "engine/display_data.h"
#include "engine/unpacking.h"
#include "kit/kit.h"

namespace {

const int kRgbToBgr[3] = {2, 1, 0};
const int kUyvyToYuyv[4] = {1, 0, 3, 2};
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

// Rows y to y + rows - 1 of packed 4:2:2 samples in 16-bit words to bytes in those rows of
// the scratch image: staged in the conversion buffer, whose rows hold at least 4w bytes,
// shifted there by the applied shift s, then saturated. Staged row y starts at or after the
// end of converted row y - 1, so a band never overwrites the output of the bands before it.
void StageWideYuv422(TImageDisplayData& d, int32_t s, int32_t y, int32_t rows, uint8_t* scratch) {
    const kit::Size samples = {2 * d.imageW_, rows};
    const int32_t cstep = d.convBufStep_;
    uint16_t* staging = RowAt(Words(d.convBuf_), cstep, y);
    kit::Copy16uC1R(RowAt(Words(d.planes_.data[0]), d.linePitch_, y), d.linePitch_, staging,
                    cstep, samples);
    if (s != 0) kit::RShiftC16uC1IR(static_cast<uint32_t>(s), staging, cstep, samples);
    kit::Convert16u8uC1R(staging, cstep, RowAt(scratch, d.tempBufStep_, y), d.tempBufStep_,
                         samples);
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
            kit::Copy8uC1R(Bytes(plane0), pitch, convBuf_, dib, size);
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
            void* scratch = EnsureTempBuf(words, h, 2);
            // Without it the buffer holds no picture of this image (stale or never
            // written): nothing is shown rather than that.
            if (!scratch) return;
            const int32_t s = UpdateAppliedShift();
            if (s != 0) {
                const int32_t tstep = tempBufStep_;
                // Bands keep the shifted words in the cache for the saturating pass.
                ForEachBand(h, 5 * static_cast<int64_t>(words), [&](int32_t y, int32_t rows) {
                    const kit::Size band = {words, rows};
                    uint16_t* shifted = RowAt(Words(scratch), tstep, y);
                    kit::RShiftC16uC1R(RowAt(Words(plane0), pitch, y), pitch,
                                       static_cast<uint32_t>(s), shifted, tstep, band);
                    kit::Convert16u8uC1R(shifted, tstep, RowAt(convBuf_, dib, y), dib, band);
                });
            } else {
                kit::Convert16u8uC1R(Words(plane0), pitch, convBuf_, dib, wordSize);
            }
            break;
        }

        case 5:
            kit::SwapChannels8uC3R(Bytes(plane0), pitch, convBuf_, dib, size, kRgbToBgr);
            break;

        case 6:
            Unpack30BitRgbRows(*this, UpdateAppliedShift(), size);
            break;

        case 7: {
            if (!HasThreePlanes(*this)) return;
            const uint8_t* const planes[3] = {Bytes(plane0), Bytes(planes_.data[1]),
                                              Bytes(planes_.data[2])};
            kit::Copy8uP3C3R(planes, pitch, convBuf_, dib, size);
            break;
        }

        case 9:
            kit::Copy8uC3R(Bytes(plane0), pitch, convBuf_, dib, size);
            break;

        case 10: {
            uint8_t* scratch = static_cast<uint8_t*>(EnsureTempBuf((w + 1) / 2, h, 4));
            if (!scratch) return;
            const int32_t tstep = tempBufStep_;
            const bool wide = msbIndex_ > 7;
            const int32_t s = wide ? UpdateAppliedShift() : 0;
            const int32_t groupsW = (w + 1) / 2;
            const int64_t rowBytes =
                static_cast<int64_t>(w) * (wide ? 8 : 2) + 4 * static_cast<int64_t>(groupsW) + 3 * w;
            // Four passes, band by band, so that each one reads its input from the cache.
            ForEachBand(h, rowBytes, [&](int32_t y, int32_t rows) {
                const kit::Size band = {w, rows};
                uint8_t* t = RowAt(scratch, tstep, y);
                uint8_t* out = RowAt(convBuf_, dib, y);
                if (wide) {
                    StageWideYuv422(*this, s, y, rows, scratch);
                } else {
                    kit::Copy16uC1R(RowAt(Words(plane0), pitch, y), pitch, Words(t), tstep, band);
                }
                // Odd widths: the reorder also covers the last, half-filled group, so its U
                // and Y are swapped into Y, U like every other pixel's. The two bytes behind
                // them are scratch bytes no source byte was copied to.
                kit::SwapChannels8uC4IR(t, tstep, {groupsW, rows}, kUyvyToYuyv);
                kit::Yuv422ToRgb8uC2C3R(t, tstep, out, dib, band);
                kit::SwapChannels8uC3IR(out, dib, band, kRgbToBgr);
            });
            break;
        }

        case 11:
            ConvertPackedYuv444(size, kUyvOrder);
            return;
        case 12:
            ConvertPackedYuv444(size, kYuvOrder);
            return;

        case 13: {
            const bool wide = msbIndex_ > 7;
            uint8_t* scratch = nullptr;
            int32_t s = 0;
            if (wide) {
                scratch = static_cast<uint8_t*>(EnsureTempBuf((w + 1) / 2, h, 4));
                if (!scratch) return;  // as path 4: no picture rather than a stale one
                s = UpdateAppliedShift();
            }
            const int32_t tstep = tempBufStep_;
            const int64_t rowBytes =
                wide ? 8 * static_cast<int64_t>(w) + 4 * ((w + 1) / 2) + 3 * w : 5 * int64_t{w};
            // Band by band, so that the reorder finds the converted rows in the cache.
            ForEachBand(h, rowBytes, [&](int32_t y, int32_t rows) {
                const kit::Size band = {w, rows};
                uint8_t* out = RowAt(convBuf_, dib, y);
                if (wide) {
                    StageWideYuv422(*this, s, y, rows, scratch);
                    kit::Yuv422ToRgb8uC2C3R(RowAt(scratch, tstep, y), tstep, out, dib, band);
                } else {
                    kit::Yuv422ToRgb8uC2C3R(RowAt(Bytes(plane0), pitch, y), pitch, out, dib, band);
                }
                kit::SwapChannels8uC3IR(out, dib, band, kRgbToBgr);
            });
            break;
        }

        case 14: {
            if (!HasThreePlanes(*this)) return;
            const uint8_t* const planes[3] = {Bytes(plane0), Bytes(planes_.data[1]),
                                              Bytes(planes_.data[2])};
            const int steps[3] = {pitch, pitch / 2, pitch / 2};
            // Band by band, so that the reorder finds the converted rows in the cache.
            ForEachBand(h, 5 * int64_t{w}, [&](int32_t y, int32_t rows) {
                const kit::Size band = {w, rows};
                const uint8_t* const bandPlanes[3] = {RowAt(planes[0], steps[0], y),
                                                      RowAt(planes[1], steps[1], y),
                                                      RowAt(planes[2], steps[2], y)};
                uint8_t* out = RowAt(convBuf_, dib, y);
                kit::Yuv422ToRgb8uP3C3R(bandPlanes, steps, out, dib, band);
                kit::SwapChannels8uC3IR(out, dib, band, kRgbToBgr);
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

// The engine's row-parallel loops: packed 12-bit grey, 10:10:10 words and 16-bit Y,U,V
// 4:4:4, each running one kit row per image row.
#pragma once

#include <cstdint>

#include "kit/kit.h"

struct TImageDisplayData;

// Pixel i of a packed 12-bit stream (two pixels in three bytes, no row padding).
using TFetchPacked12 = uint16_t (*)(const uint8_t* stream, int32_t i);
uint16_t FetchPacked12LowFirst(const uint8_t* stream, int32_t i);
uint16_t FetchPacked12HighFirst(const uint8_t* stream, int32_t i);

// Rows of 10:10:10 words of plane 0 into B,G,R rows of the conversion buffer, each channel
// shifted right by `shift` and saturated; rows are split across threads.
void Unpack30BitRgbRows(const TImageDisplayData& d, int32_t shift, kit::Size size);

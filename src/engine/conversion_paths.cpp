// Conversion paths 1 to 14 into the conversion buffer.
#include "engine/display_data.h"

// Not converted yet: the bits stay null, so only the borders are drawn.
void TImageDisplayData::RunConversionPath() {}

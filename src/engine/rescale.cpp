// Rescaling of the converted picture to the display rectangle.
#include "engine/display_data.h"

// Not rescaled yet: the converted picture is drawn.
void TImageDisplayData::ResizeToDisplay() {
    drawRescaled_ = false;
    paintWithoutBits_ = false;
}

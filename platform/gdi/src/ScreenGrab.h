// A screen DC's blit source read from the display.
#pragma once

#include <vector>

#include "GdiInternal.h"

namespace platgdi {

// Holds a copy of the display under a blit source while the blit reads it.
class ScreenGrab {
public:
    // With a grabber installed, reads the display under the source
    // rectangle of `source` (a screen DC's surface) and points `source` at
    // the copy; otherwise, or when the display cannot be read, leaves it.
    void Take(BlitSource& source);

private:
    Surface copy_;
    std::vector<uint32_t> pixels_;
};

}  // namespace platgdi

// Direct access to the pixels behind a device context, for drawing libraries
// of this layer's family that rasterise on their own (the anti-aliased 2-D
// module) and then hand the result back under the context's clip.
#pragma once

#include "platform/win/DrawDefs.h"

#include <cstdint>
#include <vector>

struct TSurface;

struct TDCTarget {
    TSurface* Surface = nullptr;
    // Logical (0, 0) of the context in surface pixels: device origin plus
    // viewport minus window origin.
    int OffsetX = 0;
    int OffsetY = 0;
    // Where the context may draw, in surface pixels (visible region narrowed
    // by the application's clip), clipped to the surface.
    std::vector<TRect> Clip;
};

// False for a handle that is no device context or one without pixels
// (information contexts, printers).
bool GetDCTarget(HDC DC, TDCTarget& Target);

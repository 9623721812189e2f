#pragma once
// Tool-bar glyphs drawn from tables of shapes on the transparent olive of the
// tool bars: the library carries no pictures of its own.
#include "platform/vcl/Graphics.h"

#include <vector>

struct TfrGlyphShape {
    char Kind; // 'r' filled rectangle with a black frame, 'f' filled without frame, 'e' ellipse outline, 'l' line, 't' text
    int X1, Y1, X2, Y2;
    TColor Color;
    const char* Text;
};

// The tool bars' transparent colour.
constexpr TColor frGlyphBackground = TColor(0x008080);

// Fills Width x Height with the transparent colour, then draws the shapes in order.
void frPaintGlyphShapes(TCanvas* C, int Width, int Height, const std::vector<TfrGlyphShape>& Shapes);

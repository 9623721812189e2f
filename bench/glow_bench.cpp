// Painting glow button faces: 100 faces (two vertical-gradient halves and a
// rounded border, 100 x 41 each) through the 2-D library as the button draws
// them, against Cairo filling the same rounded rectangles with the same
// gradients directly, the floor of what the library can reach.
#include "controls/AdvGDIP.h"
#include "controls/GlowButtonDrawing.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

namespace {

// Draws the same sheet of faces in two ways, ten across and ten down on a 1000 x 410 surface, and
// reports faces per second for each. Both loops move the origin to a face, fill the lower half,
// fill the upper half over it and then stroke the border, so a change to the geometry or order of
// one must be made in the other for the times to stay comparable.
constexpr int Faces = 100;
constexpr int W = 100, H = 41;

void GlowFacesThroughTheLibrary(benchmark::State& State) {
    TBitmap Bitmap;
    Bitmap.SetWidth(W * 10);
    Bitmap.SetHeight(H * 10);
    TCanvas* Canvas = Bitmap.GetCanvas();
    for (auto _ : State) {
        for (int I = 0; I < Faces; ++I) {
            HDC DC = Canvas->GetHandle();
            // The negative origin shifts drawing right and down: face 23 gets (-300, -82), so its
            // corner lands at (300, 82). Each call replaces the origin of the face before.
            SetWindowOrgEx(DC, -(I % 10) * W, -(I / 10) * H, nullptr);
            TGPGraphics G(DC);
            // H = 41 gives Half = 20: the lower part spans rows 19 to 40 and the upper 0 to 20.
            // The upper part is drawn second and covers the shared rows 19 and 20.
            int Half = H / 2;
            DrawHalfFace(Canvas, &G, TRect{0, Half - 1, W, H}, 0xFFFFFF, 0xC0C0C0, ggVertical, false);
            DrawHalfFace(Canvas, &G, TRect{0, 0, W, H - Half}, 0xFFFFFF, 0xF0F0F0, ggVertical, true);
            G.SetSmoothingMode(SmoothingModeAntiAlias);
            DrawRoundRect(&G, 0xC0C0C0, 0, 0, W - 1, H - 1, 3);
        }
        // Clears the last face's offset from the canvas handle.
        SetWindowOrgEx(Canvas->GetHandle(), 0, 0, nullptr);
    }
    State.SetItemsProcessed(State.iterations() * Faces);
}
BENCHMARK(GlowFacesThroughTheLibrary)->Unit(benchmark::kMicrosecond);

void RoundRect(cairo_t* Cr, double X, double Y, double Wd, double Ht, double R) {
    // Starts without a current point, so no line leads into the first arc. Each later arc is
    // joined to the one before by a straight edge, which is why only corners are given.
    cairo_new_sub_path(Cr);
    cairo_arc(Cr, X + Wd - R, Y + R, R, -M_PI / 2, 0);
    cairo_arc(Cr, X + Wd - R, Y + Ht - R, R, 0, M_PI / 2);
    cairo_arc(Cr, X + R, Y + Ht - R, R, M_PI / 2, M_PI);
    cairo_arc(Cr, X + R, Y + R, R, M_PI, 3 * M_PI / 2);
    cairo_close_path(Cr);
}

void GlowFacesInCairoDirectly(benchmark::State& State) {
    cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W * 10, H * 10);
    for (auto _ : State) {
        for (int I = 0; I < Faces; ++I) {
            // A fresh context starts untranslated, so face offsets do not add up.
            cairo_t* Cr = cairo_create(S);
            cairo_translate(Cr, (I % 10) * W, (I / 10) * H);
            int Half = H / 2;
            cairo_pattern_t* Lower = cairo_pattern_create_linear(0, Half - 1, 0, H);
            cairo_pattern_add_color_stop_rgb(Lower, 0, 1, 1, 1);
            cairo_pattern_add_color_stop_rgb(Lower, 1, 0.75, 0.75, 0.75);
            cairo_rectangle(Cr, 0, Half - 1, W, H - Half + 1);
            cairo_set_source(Cr, Lower);
            cairo_fill(Cr);
            cairo_pattern_t* Upper = cairo_pattern_create_linear(0, 0, 0, H - Half);
            cairo_pattern_add_color_stop_rgb(Upper, 0, 1, 1, 1);
            cairo_pattern_add_color_stop_rgb(Upper, 1, 0.94, 0.94, 0.94);
            cairo_rectangle(Cr, 0, 0, W, H - Half);
            cairo_set_source(Cr, Upper);
            cairo_fill(Cr);
            // The half-pixel inset centres the one-unit line on pixel centres, so straight edges
            // fill one pixel row or column instead of blurring over two.
            RoundRect(Cr, 0.5, 0.5, W - 1, H - 1, 3);
            cairo_set_source_rgb(Cr, 0.75, 0.75, 0.75);
            cairo_set_line_width(Cr, 1);
            cairo_stroke(Cr);
            // The context holds its own reference to a source pattern; these calls drop the
            // creator's.
            cairo_pattern_destroy(Lower);
            cairo_pattern_destroy(Upper);
            cairo_destroy(Cr);
        }
    }
    cairo_surface_destroy(S);
    State.SetItemsProcessed(State.iterations() * Faces);
}
BENCHMARK(GlowFacesInCairoDirectly)->Unit(benchmark::kMicrosecond);

} // namespace

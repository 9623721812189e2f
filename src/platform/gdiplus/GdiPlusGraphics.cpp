// Graphics on a device context, pens and brushes, filling and outlining.
// Each drawing call opens a Cairo context over the context's pixels for its
// own duration, so GDI drawing between calls sees every result at once.
// Path gradients are Cairo mesh patterns: one triangle from the centre point
// to each edge of the flattened boundary, the edge's ends in their surround
// colours.
#include "platform/gdiplus/GdiPlusObjects.h"

#include "platform/win/DCTarget.h"
#include "platform/win/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Draws shapes into a device context's pixels through Cairo, and keeps the pens, brushes, clips
// and library start count this needs. A drawing call checks its arguments, builds a TGpSession on
// the stack, sets the shape transform, lays down the path, sets a pen or brush source, then
// strokes or fills. The session's destructor finishes the work by applying a combined clip and
// writing back a copied target. The path and transform must come before GpSetBrushSource, which
// reads both. A session without a usable target has no Cairo context, and the call then answers Ok
// without drawing.
struct TGpSession::TImpl {
    TSurface* Target = nullptr;
    cairo_surface_t* Surface = nullptr;
    // Cairo draws straight into this storage, so it must not be resized or freed while Surface
    // lives.
    std::vector<std::uint32_t> Copy; // bottom-up targets
    double OffsetX = 0, OffsetY = 0;
    // Null when there is no clip or it was applied as a plain path; the destructor reads it to
    // tell whether a group is open.
    cairo_surface_t* ClipMask = nullptr; // A8, the target's size; a combined clip
};

namespace {

// The coverage (0..255) of a region over a Width x Height target, drawn as
// the single-region clip is (same offset, same antialiasing).
std::vector<std::uint8_t> ClipRegionCoverage(const GpPath& Path, int Width, int Height, double OffsetX,
                                             double OffsetY) {
    cairo_surface_t* Mask = cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height);
    cairo_t* Cr = cairo_create(Mask);
    cairo_translate(Cr, OffsetX + 0.5, OffsetY + 0.5);
    Path.Trace(Cr);
    cairo_fill(Cr);
    cairo_destroy(Cr);
    // Cairo may hold back drawing, so the surface is flushed before its bytes are read.
    cairo_surface_flush(Mask);
    std::vector<std::uint8_t> Coverage(static_cast<std::size_t>(Width) * Height);
    const unsigned char* Data = cairo_image_surface_get_data(Mask);
    const int Stride = cairo_image_surface_get_stride(Mask);
    // Rows are copied one by one because Cairo pads them: a mask 10 pixels wide has a stride of 12
    // bytes, while Coverage is packed.
    for (int Y = 0; Y < Height; ++Y)
        std::memcpy(&Coverage[static_cast<std::size_t>(Y) * Width],
                    Data + static_cast<std::size_t>(Y) * Stride, static_cast<std::size_t>(Width));
    cairo_surface_destroy(Mask);
    return Coverage;
}

// Applies one clip step to one pixel, treating coverage as a degree of membership so that soft
// edges survive. With Clip 200 and Region 255, Intersect gives 200, Union 255, Xor 55, Exclude 0
// and Complement 55.
std::uint8_t CombineClip(GpCombineMode Mode, std::uint8_t Clip, std::uint8_t Region) {
    switch (Mode) {
    case CombineModeReplace:
        return Region;
    case CombineModeIntersect:
        return std::min(Clip, Region);
    case CombineModeUnion:
        return std::max(Clip, Region);
    case CombineModeXor:
        return static_cast<std::uint8_t>(Clip > Region ? Clip - Region : Region - Clip);
    case CombineModeExclude:
        return std::min<std::uint8_t>(Clip, static_cast<std::uint8_t>(255 - Region));
    case CombineModeComplement:
        return std::min<std::uint8_t>(Region, static_cast<std::uint8_t>(255 - Clip));
    }
    // Reached only for a mode outside the enumeration, which leaves the clip as it was;
    // GdipSetClipRegion rejects such modes.
    return Clip;
}

} // namespace

// Folds the clip steps into one coverage mask and redirects drawing into a group, which the
// destructor later paints through that mask. It replaces the current transform, so the caller's
// offset is set again at the end.
void TGpSession::MaskClip(const GpGraphics& G, int Width, int Height) {
    // The clip starts as the whole plane.
    std::vector<std::uint8_t> Clip(static_cast<std::size_t>(Width) * Height, 255);
    // Order matters, as each step works on the result of the one before. A first step of Exclude
    // turns 255 into 255 - Region, everything outside the region, while a first Union leaves the
    // whole plane.
    for (const TGpClipStep& Step : G.Clip) {
        const std::vector<std::uint8_t> Region =
            ClipRegionCoverage(Step.Path, Width, Height, FImpl->OffsetX, FImpl->OffsetY);
        for (std::size_t I = 0; I < Clip.size(); ++I)
            Clip[I] = CombineClip(Step.Mode, Clip[I], Region[I]);
    }
    FImpl->ClipMask = cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height);
    unsigned char* Data = cairo_image_surface_get_data(FImpl->ClipMask);
    const int Stride = cairo_image_surface_get_stride(FImpl->ClipMask);
    // Writing to the bytes behind Cairo's back needs a flush before and mark_dirty after, or Cairo
    // may use stale contents.
    cairo_surface_flush(FImpl->ClipMask);
    for (int Y = 0; Y < Height; ++Y)
        std::memcpy(Data + static_cast<std::size_t>(Y) * Stride, &Clip[static_cast<std::size_t>(Y) * Width],
                    static_cast<std::size_t>(Width));
    cairo_surface_mark_dirty(FImpl->ClipMask);
    // Group and mask meet in device space.
    cairo_identity_matrix(FCr);
    // From here FCr draws into a transparent layer instead of the target. The push also saves the
    // drawing state, including the context's own clip, which comes back with the pop.
    cairo_push_group(FCr);
    cairo_translate(FCr, FImpl->OffsetX, FImpl->OffsetY);
}

// Opens the drawing for one call. The order is fixed: target, the context's clip, offset, the
// graphics' clip, then antialiasing.
TGpSession::TGpSession(const GpGraphics& G) {
    TDCTarget T;
    // Leaving early keeps FImpl unset, which the destructor tests; callers test Cr() before
    // drawing. An empty clip list means that nothing is visible, not that clipping is off.
    if (!GetDCTarget(G.DC, T) || !T.Surface || !T.Surface->Bits || T.Clip.empty()) return;
    FImpl = new TImpl();
    FImpl->Target = T.Surface;
    TSurface& S = *T.Surface;
    unsigned char* Data;
    // The target's stride counts 32-bit pixels, while Cairo wants bytes.
    int Stride = S.Stride * 4;
    // A bottom-up target is drawn through a top-down copy. The existing pixels are copied in first
    // because blending needs them, and because the destructor writes back every row, drawn on or
    // not.
    if (S.BottomUp) {
        FImpl->Copy.resize(static_cast<std::size_t>(S.Width) * S.Height);
        for (int Y = 0; Y < S.Height; ++Y)
            std::memcpy(&FImpl->Copy[static_cast<std::size_t>(Y) * S.Width], S.Row(Y), S.Width * 4);
        Data = reinterpret_cast<unsigned char*>(FImpl->Copy.data());
        Stride = S.Width * 4;
    } else {
        Data = reinterpret_cast<unsigned char*>(S.Bits);
    }
    // The surface wraps the memory without owning it. RGB24 makes Cairo treat the target as opaque
    // and ignore the top byte of each pixel.
    FImpl->Surface = cairo_image_surface_create_for_data(Data, CAIRO_FORMAT_RGB24, S.Width, S.Height, Stride);
    FCr = cairo_create(FImpl->Surface);
    // These rectangles are in target pixels, so they are added before the offset is applied.
    // Together they form one path, and the clip is their union.
    for (const TRect& R : T.Clip)
        cairo_rectangle(FCr, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    cairo_clip(FCr);
    FImpl->OffsetX = T.OffsetX;
    FImpl->OffsetY = T.OffsetY;
    cairo_translate(FCr, T.OffsetX, T.OffsetY);
    // One region taken into the whole plane clips as a path; a combination
    // of several clips through its coverage.
    if (G.Clip.size() == 1 &&
        (G.Clip[0].Mode == CombineModeReplace || G.Clip[0].Mode == CombineModeIntersect)) {
        // The half pixel puts the region's outline on pixel centres, as ClipRegionCoverage does.
        // Cairo fixes a clip in device space when it is set, so undoing the shift afterwards does
        // not move it.
        cairo_translate(FCr, 0.5, 0.5);
        G.Clip[0].Path.Trace(FCr);
        cairo_clip(FCr);
        cairo_translate(FCr, -0.5, -0.5);
    } else if (!G.Clip.empty()) {
        MaskClip(G, S.Width, S.Height);
    }
    // Set after the clip, so the smoothing mode governs the drawing only; the edges of a region
    // clip are smoothed in either case.
    cairo_set_antialias(FCr, G.Smoothing == SmoothingModeAntiAlias || G.Smoothing == SmoothingModeHighQuality
                                 ? CAIRO_ANTIALIAS_DEFAULT
                                 : CAIRO_ANTIALIAS_NONE);
}

// Completes the drawing. The group must be painted before the context goes, and the surface
// flushed and released before its pixels are copied back and Copy is freed.
TGpSession::~TGpSession() {
    if (!FImpl) return;
    if (FImpl->ClipMask) {
        cairo_identity_matrix(FCr);
        // The pop restores the state saved by the push, so the finished layer is painted under the
        // context's own clip as well as the mask.
        cairo_pop_group_to_source(FCr);
        cairo_mask_surface(FCr, FImpl->ClipMask, 0, 0);
        cairo_surface_destroy(FImpl->ClipMask);
    }
    cairo_destroy(FCr);
    cairo_surface_flush(FImpl->Surface);
    cairo_surface_destroy(FImpl->Surface);
    TSurface& S = *FImpl->Target;
    if (S.BottomUp)
        for (int Y = 0; Y < S.Height; ++Y)
            std::memcpy(S.Row(Y), &FImpl->Copy[static_cast<std::size_t>(Y) * S.Width], S.Width * 4);
    delete FImpl;
}

// Puts whole coordinates on pixel centres: a 1-wide line at Y = 0 then spans device rows 0 to 1,
// exactly one pixel. Starting from the identity keeps repeated calls from adding up.
void TGpSession::ForShapes() {
    cairo_identity_matrix(FCr);
    cairo_translate(FCr, FImpl->OffsetX + 0.5, FImpl->OffsetY + 0.5);
}

// Leaves out the half pixel, so a whole coordinate falls on a pixel's edge and an unscaled image
// maps pixel to pixel.
void TGpSession::ForImages() {
    cairo_identity_matrix(FCr);
    cairo_translate(FCr, FImpl->OffsetX, FImpl->OffsetY);
}

namespace {

// Create and GdipAlloc refuse to work while this is false; the delete calls do not look at it.
bool Started = false;
ULONG_PTR NextToken = 1;
int StartCount = 0;

// Extracts one 8-bit channel as 0 to 1: for 0x80FF0000, shift 24 gives 128 / 255, about 0.502, and
// shift 16 gives 1. Alpha is not multiplied in, as Cairo does that itself.
double Channel(ARGB C, int Shift) {
    return ((C >> Shift) & 0xFF) / 255.0;
}

void AddStop(cairo_pattern_t* P, double Offset, ARGB C) {
    cairo_pattern_add_color_stop_rgba(P, Offset, Channel(C, 16), Channel(C, 8), Channel(C, 0),
                                      Channel(C, 24));
}

void MeshColor(cairo_pattern_t* P, int Corner, ARGB C) {
    cairo_mesh_pattern_set_corner_color_rgba(P, Corner, Channel(C, 16), Channel(C, 8), Channel(C, 0),
                                             Channel(C, 24));
}

// Builds the mesh in the brush's own coordinates, so it follows whatever transform is current when
// it becomes the source. Nothing is painted outside the triangles.
cairo_pattern_t* PathGradientPattern(const GpBrush& B) {
    cairo_pattern_t* P = cairo_pattern_create_mesh();
    // Path points beyond the given colours take the last one: with 3 colours, point 7 uses colour
    // 2. With none set, the centre colour is used throughout and the fill is flat.
    auto Surround = [&](int Index) {
        return B.Surround.empty() ? B.CenterColor
                                  : B.Surround[std::min<std::size_t>(Index, B.Surround.size() - 1)];
    };
    for (const GpPath::TPolygon& Poly : B.Boundary.Flatten()) {
        std::size_t N = Poly.Points.size();
        if (N < 2) continue;
        for (std::size_t I = 0; I < N; ++I) {
            // Wraps round to the first point, so an open figure is closed for the gradient too.
            std::size_t J = (I + 1) % N;
            const GpPointF &A = Poly.Points[I], &C = Poly.Points[J];
            cairo_mesh_pattern_begin_patch(P);
            cairo_mesh_pattern_move_to(P, B.Center.X, B.Center.Y);
            cairo_mesh_pattern_line_to(P, A.X, A.Y);
            cairo_mesh_pattern_line_to(P, C.X, C.Y);
            MeshColor(P, 0, B.CenterColor);
            // Source gives the index of the path point a flattened point takes its colour from,
            // since flattening a curve yields more points than the path has.
            MeshColor(P, 1, Surround(Poly.Source[I]));
            MeshColor(P, 2, Surround(Poly.Source[J]));
            cairo_mesh_pattern_end_patch(P);
        }
    }
    return P;
}

// Sets colour, width, caps, joins and dashes for the next stroke. A width of zero or less is drawn
// as 1.
void SetPen(cairo_t* Cr, const GpPen& Pen) {
    GpSetColorSource(Cr, Pen.Color);
    double W = Pen.Width > 0 ? Pen.Width : 1.0;
    cairo_set_line_width(Cr, W);
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(Cr, CAIRO_LINE_JOIN_MITER);
    // Lengths alternate dash and gap in units of the pen width. Scaled below has room for the
    // longest pattern, 6 entries, and must grow with any longer one.
    static const double Dash[] = {3, 1}, Dot[] = {1, 1}, DashDot[] = {3, 1, 1, 1},
                        DashDotDot[] = {3, 1, 1, 1, 1, 1};
    const double* Pattern = nullptr;
    int Count = 0;
    switch (Pen.Dash) {
    case DashStyleDash:
        Pattern = Dash, Count = 2;
        break;
    case DashStyleDot:
        Pattern = Dot, Count = 2;
        break;
    case DashStyleDashDot:
        Pattern = DashDot, Count = 4;
        break;
    case DashStyleDashDotDot:
        Pattern = DashDotDot, Count = 6;
        break;
    default:
        break;
    }
    // For a 1-wide Dot the period is 2 and the start 1.5: half a unit of gap, then a dash from 0.5
    // to 1.5, which from a pixel centre covers exactly the next pixel. A solid pen passes a count
    // of 0, which turns dashing off.
    double Scaled[6], Period = 0;
    for (int I = 0; I < Count; ++I)
        Period += Scaled[I] = Pattern[I] * W;
    // Figures lie on pixel centres: starting half a pen width before the
    // pattern's end puts every dash edge on a pixel edge, so dots cover whole
    // pixels instead of halves of two (grey when smoothed, solid when not).
    cairo_set_dash(Cr, Scaled, Count, Count ? Period - 0.5 * W : 0);
}

// Shared by the creating calls. Once Out is known to be valid it is cleared, so on failure the
// caller finds null rather than a stale handle.
template <class T> GpStatus Create(T** Out) {
    if (!Out) return GpStatus::InvalidParameter;
    *Out = nullptr;
    if (!Started) return GpStatus::GdiplusNotInitialized;
    *Out = new (std::nothrow) T();
    return *Out ? GpStatus::Ok : GpStatus::OutOfMemory;
}

// Handed out by GdiplusStartup when the caller suppresses the background thread; neither hook
// changes any state here.
GpStatus NotifyHook(ULONG_PTR* Token) {
    return Token ? GpStatus::Ok : GpStatus::InvalidParameter;
}
void NotifyUnhook(ULONG_PTR) {}

} // namespace

bool GpStarted() {
    return Started;
}

void GpSetColorSource(cairo_t* Cr, ARGB C) {
    cairo_set_source_rgba(Cr, Channel(C, 16), Channel(C, 8), Channel(C, 0), Channel(C, 24));
}

// Makes the brush the source for the next fill. Call it with the final transform and path in
// place: Cairo ties a pattern to the transform current at that moment, and a tiled gradient
// measures the path. False means no source was set.
bool GpSetBrushSource(cairo_t* Cr, const GpBrush& B) {
    switch (B.Kind) {
    case TGpBrushKind::Solid:
        GpSetColorSource(Cr, B.Color);
        return true;
    case TGpBrushKind::Linear: {
        if (B.Rect.Width <= 0 || B.Rect.Height <= 0) return false;
        // The gradient runs over the unit square mapped onto the rectangle,
        // so the diagonal modes keep their bands parallel to the other
        // diagonal whatever the rectangle's proportions.
        double X0 = 0, Y0 = 0, X1 = 1, Y1 = 0;
        if (B.Mode == LinearGradientModeVertical) X1 = 0, Y1 = 1;
        if (B.Mode == LinearGradientModeForwardDiagonal) X1 = 1, Y1 = 1;
        if (B.Mode == LinearGradientModeBackwardDiagonal) X0 = 1, Y0 = 0, X1 = 0, Y1 = 1;
        cairo_pattern_t* P = cairo_pattern_create_linear(X0, Y0, X1, Y1);
        AddStop(P, 0, B.Color1);
        AddStop(P, 1, B.Color2);
        cairo_matrix_t M;
        // A pattern matrix maps drawing coordinates to pattern ones, hence the inverse scale. The
        // translation applies first: with Rect.X 10 and Width 20, X = 20 gives (20 - 10) / 20 =
        // 0.5.
        cairo_matrix_init_scale(&M, 1.0 / B.Rect.Width, 1.0 / B.Rect.Height);
        cairo_matrix_translate(&M, -B.Rect.X, -B.Rect.Y);
        cairo_pattern_set_matrix(P, &M);
        // Tiles repeat the gradient; where the drawing stays within one tile
        // (give or take a pixel) its ends are held, so the end pixels carry
        // the end colours exactly rather than the next tile's.
        bool OneTile = true;
        if (B.Wrap == WrapModeTile) {
            double CX0, CY0, CX1, CY1;
            cairo_fill_extents(Cr, &CX0, &CY0, &CX1, &CY1);
            // Without a path to measure, the clip's extents stand in for the area to be painted.
            if (CX0 >= CX1 || CY0 >= CY1) cairo_clip_extents(Cr, &CX0, &CY0, &CX1, &CY1);
            // The slack is 1.5 units as a fraction of the rectangle. With Width 10 it is 0.15, so
            // a fill of the brush's own rectangle, which GdipFillRectangle shifts to U -0.05 to
            // 0.95, still counts as one tile.
            double SlackX = 1.5 / B.Rect.Width, SlackY = 1.5 / B.Rect.Height;
            for (double X : {CX0, CX1})
                for (double Y : {CY0, CY1}) {
                    double U = (X - B.Rect.X) / B.Rect.Width, V = (Y - B.Rect.Y) / B.Rect.Height;
                    if (U < -SlackX || U > 1 + SlackX || V < -SlackY || V > 1 + SlackY) OneTile = false;
                }
        }
        cairo_pattern_set_extend(P, OneTile ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
        cairo_set_source(Cr, P);
        // The context holds its own reference to the source, so only the local one is dropped.
        cairo_pattern_destroy(P);
        return true;
    }
    case TGpBrushKind::PathGradient: {
        cairo_pattern_t* P = PathGradientPattern(B);
        cairo_set_source(Cr, P);
        cairo_pattern_destroy(P);
        return true;
    }
    }
    return false;
}

void GdiplusInstall();

// Arguments are checked before the count changes, so a failed start needs no shutdown. Output is
// required only when the background thread is suppressed.
GpStatus GdiplusStartup(ULONG_PTR* Token, const GdiplusStartupInput* Input, GdiplusStartupOutput* Output) {
    if (!Token || !Input) return GpStatus::InvalidParameter;
    if (Input->GdiplusVersion != 1) return GpStatus::UnsupportedGdiplusVersion;
    if (Input->SuppressBackgroundThread) {
        if (!Output) return GpStatus::InvalidParameter;
        Output->NotificationHook = &NotifyHook;
        Output->NotificationUnhook = &NotifyUnhook;
    }
    *Token = NextToken++;
    ++StartCount;
    Started = true;
    return GpStatus::Ok;
}

// Starts and shutdowns are paired by count, not by token: after two starts the library stays up
// until the second shutdown. A surplus call is ignored.
void GdiplusShutdown(ULONG_PTR) {
    if (StartCount > 0 && --StartCount == 0) Started = false;
}

void* GdipAlloc(std::size_t Size) {
    return Started ? ::operator new(Size, std::nothrow) : nullptr;
}

void GdipFree(void* Ptr) {
    ::operator delete(Ptr);
}

// Stores only the handle; each drawing call looks up its pixels, offset and clip anew.
GpStatus GdipCreateFromHDC(HDC DC, GpGraphics** Graphics) {
    if (!DC) {
        if (Graphics) *Graphics = nullptr;
        return GpStatus::InvalidParameter;
    }
    GpStatus S = Create(Graphics);
    if (S == GpStatus::Ok) (*Graphics)->DC = DC;
    return S;
}

GpStatus GdipDeleteGraphics(GpGraphics* Graphics) {
    if (!Graphics) return GpStatus::InvalidParameter;
    delete Graphics;
    return GpStatus::Ok;
}

GpStatus GdipSetSmoothingMode(GpGraphics* G, GpSmoothingMode Mode) {
    if (!G || Mode < SmoothingModeDefault || Mode > 5) return GpStatus::InvalidParameter;
    G->Smoothing = Mode;
    return GpStatus::Ok;
}

GpStatus GdipSetTextRenderingHint(GpGraphics* G, GpTextRenderingHint Hint) {
    if (!G || Hint < 0 || Hint > TextRenderingHintClearTypeGridFit) return GpStatus::InvalidParameter;
    G->TextHint = Hint;
    return GpStatus::Ok;
}

GpStatus GdipDrawPath(GpGraphics* G, GpPen* Pen, GpPath* Path) {
    if (!G || !Pen || !Path) return GpStatus::InvalidParameter;
    TGpSession S(*G);
    // Having nothing to draw on counts as success, not as an error.
    if (!S.Cr()) return GpStatus::Ok;
    S.ForShapes();
    Path->Trace(S.Cr());
    SetPen(S.Cr(), *Pen);
    cairo_stroke(S.Cr());
    return GpStatus::Ok;
}

GpStatus GdipDrawRectangle(GpGraphics* G, GpPen* Pen, REAL X, REAL Y, REAL Width, REAL Height) {
    // A negative size is an error here, whereas GdipFillRectangle accepts it and draws nothing. A
    // zero size is let through to the stroke.
    if (!G || !Pen || Width < 0 || Height < 0) return GpStatus::InvalidParameter;
    TGpSession S(*G);
    if (!S.Cr()) return GpStatus::Ok;
    S.ForShapes();
    cairo_rectangle(S.Cr(), X, Y, Width, Height);
    SetPen(S.Cr(), *Pen);
    cairo_stroke(S.Cr());
    return GpStatus::Ok;
}

GpStatus GdipFillRectangle(GpGraphics* G, GpBrush* Brush, REAL X, REAL Y, REAL Width, REAL Height) {
    if (!G || !Brush) return GpStatus::InvalidParameter;
    if (Width <= 0 || Height <= 0) return GpStatus::Ok;
    TGpSession S(*G);
    if (!S.Cr()) return GpStatus::Ok;
    // The half pixel added here and the one taken off below cancel out, so X = 0 with Width 10
    // covers device columns 0 to 10 edge to edge.
    S.ForShapes();
    // The figure's edges lie on pixel centres; the fill covers from edge to
    // edge, so a rectangle from 0 to 10 fills ten pixels, the outer ones
    // half when smoothing.
    cairo_rectangle(S.Cr(), X - 0.5, Y - 0.5, Width, Height);
    // Comes after the rectangle because a tiled gradient measures the current path.
    if (!GpSetBrushSource(S.Cr(), *Brush)) return GpStatus::InvalidParameter;
    cairo_fill(S.Cr());
    return GpStatus::Ok;
}

GpStatus GdipFillPath(GpGraphics* G, GpBrush* Brush, GpPath* Path) {
    if (!G || !Brush || !Path) return GpStatus::InvalidParameter;
    TGpSession S(*G);
    if (!S.Cr()) return GpStatus::Ok;
    S.ForShapes();
    // Takes back the half pixel of ForShapes before tracing, so path and brush shift together and
    // the gradient stays aligned with the figure.
    cairo_translate(S.Cr(), -0.5, -0.5);
    Path->Trace(S.Cr());
    if (!GpSetBrushSource(S.Cr(), *Brush)) return GpStatus::InvalidParameter;
    cairo_fill(S.Cr());
    return GpStatus::Ok;
}

GpStatus GdipSetClipRegion(GpGraphics* G, GpRegion* Region, GpCombineMode Mode) {
    if (!G || !Region || Mode < CombineModeReplace || Mode > CombineModeComplement)
        return GpStatus::InvalidParameter;
    // Replace makes earlier steps irrelevant, so they are dropped. Other modes add to the list,
    // and each later drawing call works through all of it until a Replace or GdipResetClip.
    if (Mode == CombineModeReplace) G->Clip.clear();
    G->Clip.push_back(TGpClipStep{Region->Path, Mode});
    return GpStatus::Ok;
}

GpStatus GdipResetClip(GpGraphics* G) {
    if (!G) return GpStatus::InvalidParameter;
    G->Clip.clear();
    return GpStatus::Ok;
}

GpStatus GdipCreatePen1(ARGB Color, REAL Width, GpUnit Unit, GpPen** Pen) {
    // World and pixel units are treated alike, as the pen's width is used unscaled in either case.
    if (Unit != UnitWorld && Unit != UnitPixel) {
        if (Pen) *Pen = nullptr;
        return GpStatus::InvalidParameter;
    }
    GpStatus S = Create(Pen);
    if (S == GpStatus::Ok) {
        (*Pen)->Color = Color;
        (*Pen)->Width = Width;
    }
    return S;
}

GpStatus GdipSetPenDashStyle(GpPen* Pen, GpDashStyle Style) {
    if (!Pen || Style < DashStyleSolid || Style > DashStyleDashDotDot) return GpStatus::InvalidParameter;
    Pen->Dash = Style;
    return GpStatus::Ok;
}

GpStatus GdipDeletePen(GpPen* Pen) {
    if (!Pen) return GpStatus::InvalidParameter;
    delete Pen;
    return GpStatus::Ok;
}

GpStatus GdipCreateSolidFill(ARGB Color, GpBrush** Brush) {
    GpStatus S = Create(Brush);
    // Kind is not set here, so a new GpBrush has to start out as Solid.
    if (S == GpStatus::Ok) (*Brush)->Color = Color;
    return S;
}

GpStatus GdipCreateLineBrushFromRect(const GpRectF* Rect, ARGB Color1, ARGB Color2, GpLinearGradientMode Mode,
                                     GpWrapMode Wrap, GpBrush** Brush) {
    // Empty rectangles are refused because GpSetBrushSource divides by both sizes.
    if (!Rect || Mode < LinearGradientModeHorizontal || Mode > LinearGradientModeBackwardDiagonal ||
        Rect->Width <= 0 || Rect->Height <= 0) {
        if (Brush) *Brush = nullptr;
        return GpStatus::InvalidParameter;
    }
    GpStatus S = Create(Brush);
    if (S != GpStatus::Ok) return S;
    GpBrush& B = **Brush;
    B.Kind = TGpBrushKind::Linear;
    B.Rect = *Rect;
    B.Color1 = Color1;
    B.Color2 = Color2;
    B.Mode = Mode;
    B.Wrap = Wrap;
    return GpStatus::Ok;
}

GpStatus GdipCreatePathGradientFromPath(const GpPath* Path, GpBrush** Brush) {
    // At least two points are required; this check also guards the division by N below.
    if (!Path || Path->PointCount() < 2) {
        if (Brush) *Brush = nullptr;
        return GpStatus::InvalidParameter;
    }
    GpStatus S = Create(Brush);
    if (S != GpStatus::Ok) return S;
    GpBrush& B = **Brush;
    B.Kind = TGpBrushKind::PathGradient;
    B.Boundary = *Path;
    // The centre starts at the centroid of the path's points.
    double X = 0, Y = 0;
    // Each stored point weighs the same, whatever the area: (0,0), (10,0) and (2,6) give (4,2).
    int N = 0;
    for (const TGpFigure& F : Path->Figures)
        for (const TGpPathPoint& P : F.Points)
            X += P.P.X, Y += P.P.Y, ++N;
    B.Center = {REAL(X / N), REAL(Y / N)};
    return GpStatus::Ok;
}

GpStatus GdipSetPathGradientCenterColor(GpBrush* B, ARGB Color) {
    if (!B || B->Kind != TGpBrushKind::PathGradient) return GpStatus::InvalidParameter;
    B->CenterColor = Color;
    return GpStatus::Ok;
}

GpStatus GdipGetPathGradientPointCount(GpBrush* B, Integer* Count) {
    if (!B || !Count || B->Kind != TGpBrushKind::PathGradient) return GpStatus::InvalidParameter;
    *Count = B->Boundary.PointCount();
    return GpStatus::Ok;
}

GpStatus GdipSetPathGradientSurroundColorsWithCount(GpBrush* B, const ARGB* Colors, Integer* Count) {
    // Fewer colours than points are allowed, the last one serving the rest; more are refused.
    // GdipGetPathGradientPointCount gives the upper limit.
    if (!B || !Colors || !Count || B->Kind != TGpBrushKind::PathGradient || *Count < 1 ||
        *Count > B->Boundary.PointCount())
        return GpStatus::InvalidParameter;
    // Replaces the whole earlier list rather than merging with it.
    B->Surround.assign(Colors, Colors + *Count);
    return GpStatus::Ok;
}

GpStatus GdipSetPathGradientCenterPointI(GpBrush* B, const GpPoint* Point) {
    if (!B || !Point || B->Kind != TGpBrushKind::PathGradient) return GpStatus::InvalidParameter;
    B->Center = {REAL(Point->X), REAL(Point->Y)};
    return GpStatus::Ok;
}

GpStatus GdipDeleteBrush(GpBrush* Brush) {
    if (!Brush) return GpStatus::InvalidParameter;
    delete Brush;
    return GpStatus::Ok;
}

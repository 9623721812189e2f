// The objects behind the flat handles. Module-internal: callers above see
// only the opaque handles of GdiPlusFlat.h.
#pragma once

#include "platform/gdiplus/GdiPlusFlat.h"

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

// Path point kinds: a figure starts, a straight segment ends here, or one of
// the three points of a cubic Bézier.
enum class TGpPointKind : Byte { Start, Line, Bezier };

struct TGpPathPoint {
    GpPointF P;
    TGpPointKind Kind;
};

struct TGpFigure {
    std::vector<TGpPathPoint> Points;
    bool Closed = false;
};

struct GpPath {
    GpFillMode FillMode = FillModeAlternate;
    std::vector<TGpFigure> Figures;
    bool StartNew = true; // the next addition begins a new figure

    int PointCount() const;
    // Adds Points (the first one a start point) to the open figure; its first
    // point joins the figure with a line when the figure already has points.
    void Append(const std::vector<TGpPathPoint>& Points);
    // The outline as polygons: Béziers flattened; for each polygon point the
    // index of the path point it came from.
    struct TPolygon {
        std::vector<GpPointF> Points;
        std::vector<int> Source;
        bool Closed = false;
    };
    std::vector<TPolygon> Flatten() const;
    // Traces the path into a Cairo context (current transformation applies).
    void Trace(cairo_t* Cr) const;
};

struct GpRegion {
    GpPath Path;
};

struct GpPen {
    ARGB Color = 0;
    REAL Width = 1;
    GpDashStyle Dash = DashStyleSolid;
};

enum class TGpBrushKind { Solid, Linear, PathGradient };

struct GpBrush {
    TGpBrushKind Kind = TGpBrushKind::Solid;
    ARGB Color = 0; // solid
    // Linear: the rectangle, end colours, mode and wrap.
    GpRectF Rect{};
    ARGB Color1 = 0, Color2 = 0;
    GpLinearGradientMode Mode = LinearGradientModeHorizontal;
    GpWrapMode Wrap = WrapModeTile;
    // Path gradient: the boundary, centre and colours (one per path point;
    // the last given colour repeats).
    GpPath Boundary;
    GpPointF Center{};
    ARGB CenterColor = 0xFFFFFFFF;
    std::vector<ARGB> Surround{0xFFFFFFFF};
};

struct GpFontFamily {
    std::string Name; // the installed family it resolved to
};

struct GpFont {
    std::string Family;
    REAL Pixels = 0; // em size in device pixels
    Integer Style = 0;
};

struct GpStringFormat {
    Integer Flags = 0;
    GpStringAlignment Align = StringAlignmentNear;
    GpStringAlignment LineAlign = StringAlignmentNear;
    GpStringTrimming Trimming = StringTrimmingCharacter;
    Integer HotkeyPrefix = HotkeyPrefixNone;
};

struct GpImage {
    cairo_surface_t* Surface = nullptr; // ARGB32, premultiplied
    TGUID RawFormat{};
    ~GpImage();
};

struct GpImageAttributes {
    bool KeyEnabled = false;
    ARGB KeyLow = 0, KeyHigh = 0;
};

// One region combined into a graphics' clip.
struct TGpClipStep {
    GpPath Path;
    GpCombineMode Mode;
};

struct GpGraphics {
    HDC DC = nullptr;
    GpSmoothingMode Smoothing = SmoothingModeDefault;
    GpTextRenderingHint TextHint = TextRenderingHintSystemDefault;
    // The clip: the regions combined in order into the unlimited plane
    // (none: no clip). A replace starts the list again.
    std::vector<TGpClipStep> Clip;
};

// Whether the module has been started (creation calls need it).
bool GpStarted();

// A drawing session on a graphics' device context: a Cairo context over the
// context's pixels, clipped to its clip and the graphics' clip, with the
// logical coordinate system set up. Bottom-up pixel buffers are drawn in a
// copy that goes back when the session ends.
class TGpSession {
public:
    explicit TGpSession(const GpGraphics& Graphics);
    ~TGpSession();
    TGpSession(const TGpSession&) = delete;
    TGpSession& operator=(const TGpSession&) = delete;
    // Null when the context has no pixels to draw on.
    cairo_t* Cr() const { return FCr; }
    // Vector figures sit half a pixel off the pixel grid (centres on integer
    // coordinates); images sit on it.
    void ForShapes();
    void ForImages();

private:
    // A clip of several combined regions: drawing goes into a group that is
    // laid onto the target through the clip's coverage mask.
    void MaskClip(const GpGraphics& Graphics, int Width, int Height);
    struct TImpl;
    TImpl* FImpl = nullptr;
    cairo_t* FCr = nullptr;
};

// Sets a brush as the source of Cr; false when the brush is unusable.
bool GpSetBrushSource(cairo_t* Cr, const GpBrush& Brush);
void GpSetColorSource(cairo_t* Cr, ARGB Color);

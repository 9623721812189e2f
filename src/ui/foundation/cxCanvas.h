// The canvas every painter and control of the library draws on: a thin
// object around the framework's canvas with the operations drawing code
// needs again and again (tiled fills, framed sides, 3-D edges, glyphs,
// text with the library's own flags, clip regions), and the colour
// routines the painters share.
#pragma once

#include "platform/rtl/Set.h"
#include "platform/vcl/Graphics.h"
#include "ui/foundation/cxRegion.h"

#include <functional>
#include <utility>
#include <vector>

class TCustomImageList;

enum TcxBorder { bLeft, bTop, bRight, bBottom };
K_ENUM_INFO(TcxBorder, bLeft, bTop, bRight, bBottom)
using TcxBorders = TSet<TcxBorder, 4>;
inline const TcxBorders cxBordersAll{bLeft, bTop, bRight, bBottom};
enum TcxGridLines { glBoth, glNone, glVertical, glHorizontal };

// Canvas text flags (the editors translate their own flags into these).
constexpr Integer ctfAlignLeft = 0x1;
constexpr Integer ctfAlignRight = 0x2;
constexpr Integer ctfAlignHCenter = 0x4;
constexpr Integer ctfAlignTop = 0x8;
constexpr Integer ctfAlignBottom = 0x10;
constexpr Integer ctfAlignVCenter = 0x20;
constexpr Integer ctfSingleLine = 0x40;
constexpr Integer ctfDontClip = 0x80;
constexpr Integer ctfExpandTabs = 0x100;
constexpr Integer ctfShowPrefix = 0x200;
constexpr Integer ctfWordBreak = 0x400;
constexpr Integer ctfEndEllipsis = 0x800;
constexpr Integer ctfCalcRect = 0x1000;
constexpr Integer ctfPathEllipsis = 0x2000;

// The system text-drawing flags of canvas text flags (from DT_NOPREFIX).
UINT CanvasTextFlagsToDrawTextFlags(Integer Flags);

// What a canvas hook is told of each primitive drawn (tests record them).
enum TcxCanvasPrimitiveKind {
    cpkFillRect,   // R in Color (the brush colour)
    cpkFillBitmap, // R tiled with a bitmap
    cpkPolygon,    // Points, filled in Color, outlined in PenColor
    cpkPolyline,   // Points in PenColor (a LineTo is a two-point polyline)
    cpkPixel,      // Points[0] in Color
    cpkText,       // Text at R through ExtTextOut, Color the font colour, Index the options
    cpkFormattedText, // Text in R through DrawText, Index the DrawText flags
    cpkInvert,     // R inverted
    cpkFocusRect,  // R
    cpkGlyph,      // a bitmap at R
    cpkImage,      // image Index of an image list at R
    cpkCopyRect,   // R copied from another canvas
    cpkOther       // a system drawing call at R (Index tells which)
};
struct TcxCanvasPrimitive {
    TcxCanvasPrimitiveKind Kind = cpkOther;
    TRect R{};
    TColor Color = clNone;
    TColor PenColor = clNone;
    std::vector<TPoint> Points{};
    AnsiString Text{};
    Integer Index = 0;
};
using TcxCanvasHook = std::function<void(const TcxCanvasPrimitive&)>;

class TcxCanvas : public TObject {
    K_CLASS(TcxCanvas, TObject)
public:
    explicit TcxCanvas(TCanvas* ACanvas);

    TCanvas* GetCanvas() const { return FCanvas; }
    TBrush* GetBrush() const { return FCanvas->GetBrush(); }
    TFont* GetFont() const { return FCanvas->GetFont(); }
    TPen* GetPen() const { return FCanvas->GetPen(); }
    HDC GetHandle() const { return FCanvas->GetHandle(); }
    TPoint GetWindowOrg() const;
    void SetFont(TFont* Value) { FCanvas->SetFont(Value); }
    void SetBrushColor(TColor Value);

    void SetPixel(Integer X, Integer Y, TColor Color);
    void MoveTo(Integer X, Integer Y);
    void LineTo(Integer X, Integer Y);
    void Polygon(const std::vector<TPoint>& Points);
    void Polyline(const std::vector<TPoint>& Points);
    void CopyRectFrom(const TRect& ADest, TCanvas* ACanvas, const TRect& ASource);
    void DrawGraphic(Integer X, Integer Y, TGraphic* AGraphic);
    void TextOut(Integer X, Integer Y, const AnsiString& Text);

    // Fills with the brush, or tiles ABitmap in a grid anchored at the
    // canvas origin so that adjacent fills continue the same pattern.
    void FillRect(const TRect& R, TBitmap* ABitmap = nullptr);
    void FillRect(const TRect& R, TColor AColor);
    // Strips of AWidth along the sides in ABorders (left, right, top,
    // bottom); clDefault keeps the brush colour.
    void FrameRect(const TRect& R, TColor AColor = clDefault, Integer ALineWidth = 1,
                   TcxBorders ABorders = cxBordersAll);
    // Left and top in one colour, right and bottom in the other.
    void DrawComplexFrame(const TRect& R, TColor ALeftTopColor, TColor ARightBottomColor,
                          TcxBorders ABorders = cxBordersAll, Integer ABorderWidth = 1);
    void DrawEdge(const TRect& R, bool ASunken, bool AOuter, TcxBorders ABorders = cxBordersAll);
    void DrawFocusRect(const TRect& R);
    void InvertRect(const TRect& R);
    void DrawGlyph(Integer X, Integer Y, TBitmap* AGlyph, bool AEnabled = true, TColor ABackgroundColor = clNone);
    // Image AIndex of an image list at (X, Y).
    void DrawImage(TCustomImageList* AImages, Integer X, Integer Y, Integer AIndex, bool AEnabled = true);
    void DrawText(const AnsiString& Text, TRect R, Integer AFlags, bool AEnabled = true);
    void CalcTextRect(const AnsiString& Text, TRect& R, Integer AFlags);
    TSize TextExtent(const AnsiString& Text);
    Integer TextWidth(const AnsiString& Text) { return TextExtent(Text).cx; }
    Integer TextHeight(const AnsiString& Text) { return TextExtent(Text).cy; }
    Integer FontHeight(TFont* AFont);

    void ExcludeFromClip(const TRect& R);
    void IntersectClip(const TRect& R);
    void IntersectClipRect(const TRect& R) { IntersectClip(R); }
    bool RectVisible(const TRect& R);
    // The clip region in device coordinates (a huge rectangle when the
    // context has none); the caller owns it.
    TcxRegion* GetClipRegion();
    // rcmCopy selects ARegion as given (device coordinates); the other modes
    // take it in logical coordinates and combine it into the current clip.
    void SetClipRegion(TcxRegion* ARegion, TcxRegionCombineMode AOperation, bool AFreeRegion = true);

    // Drawing code of this library tells the hook (when set) of every
    // primitive it draws.
    void SetHook(TcxCanvasHook AHook) { FHook = std::move(AHook); }
    // Removes the hook and hands it back (drawing that reports itself as
    // one primitive).
    TcxCanvasHook TakeHook() { return std::exchange(FHook, nullptr); }
    void Notify(TcxCanvasPrimitive P) const {
        if (FHook) FHook(P);
    }

private:
    void DoDrawText(const AnsiString& Text, TRect R, bool UseDrawText, UINT Flags);
    TCanvas* FCanvas;
    TcxCanvasHook FHook;
};

// The framework canvas over the screen's device context.
class TScreenCanvas : public TCanvas {
    K_CLASS(TScreenCanvas, TCanvas)
public:
    TScreenCanvas() = default;
    ~TScreenCanvas() override;

protected:
    void CreateHandle() override;

private:
    HDC FDC = nullptr;
};

// A TcxCanvas over the screen, for measuring while a control has no window.
class TcxScreenCanvas : public TcxCanvas {
    K_CLASS(TcxScreenCanvas, TcxCanvas)
public:
    TcxScreenCanvas();
    ~TcxScreenCanvas() override;
};

// Image AIndex of AImages at R's top-left, composed first on ABitmap (or
// a temporary bitmap) of the image size filled with ABackgroundColor;
// dimmed when not AEnabled.
void DrawImageListGlyph(TcxCanvas* ACanvas, TCustomImageList* AImages, Integer AIndex, TBitmap* ABitmap,
                        bool AEnabled, TColor ABackgroundColor, const TRect& R);
// Fills the part of AOuter outside AInner with AColor.
void FillRectOutside(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, TColor AColor);
// A cached solid brush of a colour, valid until the program ends.
HBRUSH GetCxCanvasSolidBrush(TcxCanvas* ACanvas, TColor AColor);

// Colours from the system palette for the painters.
TColor GetNearestScreenColor(TColor AColor);
TColor BlendSystemColors(signed char AFacePercent, signed char AHighlightPercent, signed char AWindowPercent);
TColor GetHotBlendColor();
TColor GetPressedBlendColor();

/*
 * Paints a report text object's background either as a box with a drop shadow, square or rounded,
 * or as a two-colour gradient, and loads, saves and publishes the settings behind it. ShadowWidth
 * is the switch: when it equals frGradientMode, RoundSize stops being a corner size and becomes
 * the gradient's style, so code that touches either field has to know the mode. ShowBackground
 * lays down white for the box, then ShowFrame paints the box itself or passes the work to
 * FillGradient, which takes its colours from TGradient. CalcGaps must agree with ShowFrame about
 * where the shadow lies, or the text would run into it.
 */
#include "report/objects/frRoundRectView.h"

#include "report/objects/frObjects.h"
#include "report/objects/frRoundRectForm.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <algorithm>

namespace {

constexpr Integer HintRoundRect = 55344;
TBitmap* ButtonBitmap = nullptr;

// The position of a name is the value scripts get for it, so the order must follow
// TfrGradientStyle.
const char* const StyleNames[] = {"gsHorizontal", "gsVertical",   "gsElliptic",
                                  "gsRectangle",  "gsVertCenter", "gsHorizCenter"};

// The gradient's colour at step I of N.
struct TGradient {
    Integer R0, G0, B0, DR, DG, DB, N;
    // At least one step keeps the divisor in At above zero; FillGradient passes 0 for a centred
    // style on an area one pixel across.
    TGradient(TColor Start, TColor End, Integer Steps) : N(std::max(Steps, 1)) {
        // System colours are resolved to real RGB first, because their raw values have no channels
        // to split.
        const COLORREF S = ColorToRGB(Start), E = ColorToRGB(End);
        R0 = GetRValue(S), G0 = GetGValue(S), B0 = GetBValue(S);
        // The differences are signed: a channel that gets darker towards the end colour has a
        // negative one.
        DR = Integer(GetRValue(E)) - R0, DG = Integer(GetGValue(E)) - G0, DB = Integer(GetBValue(E)) - B0;
    }
    TColor At(Integer I) const {
        // With a base of 200, a difference of -100 and 255 steps, step 51 gives 200 - 20 = 180.
        // The clamp keeps a channel within a byte even for a step outside 0 to N.
        auto Part = [&](Integer Base, Integer Delta) { return std::clamp(Base + MulDiv(I, Delta, N), 0, 255); };
        return TColor(RGB(Part(R0, DR), Part(G0, DG), Part(B0, DB)));
    }
};

} // namespace

void FillGradient(TCanvas* Canvas, const TRect& Rect, Integer Style, TColor StartColor, TColor EndColor) {
    const Integer L = Rect.Left, T = Rect.Top, W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    TBrush* Brush = Canvas->GetBrush();
    TPen* Pen = Canvas->GetPen();
    // The brush is not put back afterwards: it stays solid, in the last colour painted, so callers
    // that need their own brush must set it again.
    Brush->SetStyle(bsSolid);
    switch (Style) {
    case gsHorizontal:
    case gsVertical: {
        // 255 steps make 256 bands, so the first has exactly the start colour and the last exactly
        // the end colour.
        const TGradient G(StartColor, EndColor, 255);
        for (Integer I = 0; I <= 255; ++I) {
            Brush->SetColor(G.At(I));
            // A band ends where the formula starts the next one, so bands meet without gaps or
            // overlap, and the last ends at the far edge. On a width of 100, band 0 is empty (0 to
            // 0) and band 1 covers 0 to 1.
            if (Style == gsHorizontal)
                Canvas->FillRect(TRect{L + MulDiv(I, W, 256), T, L + MulDiv(I + 1, W, 256), T + H});
            else
                Canvas->FillRect(TRect{L, T + MulDiv(I, H, 256), L + W, T + MulDiv(I + 1, H, 256)});
        }
        break;
    }
    case gsElliptic:
    case gsRectangle: {
        const bool Ellipses = Style == gsElliptic;
        const Integer Steps = Ellipses ? 155 : 255;
        const TGradient G(StartColor, EndColor, Steps);
        // Ellipses start from a box a quarter larger on each side and shrink to the centre in 155
        // steps. For W = 200 the box starts 50 left of the area and moves in by 150 / 155 a step.
        // The larger size is what covers the corners: an ellipse fitted to the area itself would
        // leave them unpainted.
        const Double Dx = Ellipses ? Double(W / 4 + W / 2) / 155 : Double(W / 2) / 255;
        const Double Dy = Ellipses ? Double(H / 4 + H / 2) / 155 : Double(H / 2) / 255;
        const Double X0 = Ellipses ? L - W / 4 : L, Y0 = Ellipses ? T - H / 4 : T;
        const Double X1 = Ellipses ? L + W + W / 4 : L + W, Y1 = Ellipses ? T + H + H / 4 : T + H;
        const TPenStyle SavedPen = Pen->GetStyle();
        // Ellipse strokes its edge with the pen, which would draw an outline around each colour
        // step.
        Pen->SetStyle(psClear);
        const HDC DC = Canvas->GetHandle();
        // The first ellipses reach past the area, so drawing is clipped to it; RestoreDC brings
        // the previous clipping back.
        const int Saved = SaveDC(DC);
        IntersectClipRect(DC, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
        // Figures go from the largest to the smallest, each painted over the one before. In the
        // opposite order the last would hide the rest.
        for (Integer I = 0; I <= Steps; ++I) {
            Brush->SetColor(G.At(I));
            const Double In = I + 1;
            const Integer A = Integer(X0 + In * Dx), B = Integer(Y0 + In * Dy);
            const Integer C = Integer(X1 - In * Dx), D = Integer(Y1 - In * Dy);
            if (Ellipses)
                Canvas->Ellipse(A, B, C, D);
            else
                Canvas->FillRect(TRect{A, B, C, D});
        }
        RestoreDC(DC, Saved);
        Pen->SetStyle(SavedPen);
        break;
    }
    case gsVertCenter:
    case gsHorizCenter: {
        const bool Rows = Style == gsVertCenter;
        // The loop includes Half itself so that an odd middle line is painted too: with H = 101,
        // step 50 reaches row 50 from both sides.
        const Integer Half = (Rows ? H : W) / 2;
        const TGradient G(StartColor, EndColor, Half);
        for (Integer I = 0; I <= Half; ++I) {
            Brush->SetColor(G.At(I));
            if (Rows) {
                Canvas->FillRect(TRect{L, T + I, L + W, T + I + 1});
                Canvas->FillRect(TRect{L, T + H - I - 1, L + W, T + H - I});
            } else {
                Canvas->FillRect(TRect{L + I, T, L + I + 1, T + H});
                Canvas->FillRect(TRect{L + W - I - 1, T, L + W - I, T + H});
            }
        }
        break;
    }
    default:
        break;
    }
}

TfrRoundRectView::TfrRoundRectView() {
    // This sets every frame bit, including the four edges that ShowFrame tests with the mask 15.
    FrameTyp = 255;
    BaseName = "RoundRect";
    // The constants list may be missing, and then no names are registered. Otherwise a script can
    // write gsElliptic and get 2, the number RoundSize holds for that style.
    if (TfrVariables* C = frScriptConstants())
        for (Integer I = 0; I < Integer(std::size(StyleNames)); ++I)
            C->SetVariable(StyleNames[I], I);
}

void TfrRoundRectView::SetPropValue(const AnsiString& AName, const Variant& Value) {
    // The base handles its own properties first; the names below are compared in upper case, so
    // scripts may spell them in any case.
    inherited::SetPropValue(AName, Value);
    const AnsiString N = UpperCase(AName);
    if (N == "SHADOWCOLOR")
        ShadowColor = std::uint32_t(Value.AsInteger());
    else if (N == "SHADOWWIDTH")
        ShadowWidth = Value.AsInteger();
    else if (N == "ROUNDRECT")
        RoundRect = Value.AsBoolean();
    else if (N == "ROUNDSIZE")
        RoundSize = Value.AsInteger();
    else if (N == "GRADIENT") {
        // Switching the gradient on resets the style to 0, gsHorizontal, so a script has to set
        // Gradient before Style. Switching it off gives a shadow of 10, not the earlier width, and
        // leaves RoundSize as it is.
        if (Value.AsBoolean()) {
            ShadowWidth = frGradientMode;
            RoundSize = 0;
        } else {
            ShadowWidth = 10;
        }
    } else if (N == "STYLE")
        RoundSize = Value.AsInteger();
    // As scripts have always had them: BeginColor sets the end colour.
    else if (N == "BEGINCOLOR")
        ShadowColor = std::uint32_t(Value.AsInteger());
    else if (N == "ENDCOLOR")
        FillColor = std::uint32_t(Value.AsInteger());
}

Variant TfrRoundRectView::GetPropValue(const AnsiString& AName) {
    Variant Result = inherited::GetPropValue(AName);
    // An answer from the base wins; the names below are tried only when it has none.
    if (!VarIsEmpty(Result)) return Result;
    const AnsiString N = UpperCase(AName);
    if (N == "SHADOWCOLOR" || N == "BEGINCOLOR") return Variant(int(ShadowColor));
    if (N == "SHADOWWIDTH") return Variant(int(ShadowWidth));
    if (N == "ROUNDRECT") return Variant(RoundRect);
    if (N == "ROUNDSIZE") return Variant(int(RoundSize));
    if (N == "GRADIENT") return Variant(IsGradient());
    // Outside gradient mode RoundSize is a corner size, so the style reads as 0 and not as that
    // size.
    if (N == "STYLE") return Variant(int(IsGradient() ? RoundSize : 0));
    if (N == "ENDCOLOR") return Variant(int(FillColor));
    return Result;
}

void TfrRoundRectView::DefineProperties() {
    inherited::DefineProperties();
    AddProperty("ShadowColor", frdtColor);
    AddProperty("ShadowWidth", frdtInteger);
    AddProperty("RoundRect", frdtBoolean);
    AddProperty("RoundSize", frdtInteger);
    AddProperty("Gradient", frdtBoolean);
    // Names and numbers correspond by position. The list is not in the enum's order, which is why
    // the numbers read 1, 0, 2, 3, 5, 4; moving a name means moving its number.
    AddEnumProperty("Style", "gsVertical;gsHorizontal;gsElliptic;gsRectangle;gsHorizCenter;gsVertCenter",
                    {1, 0, 2, 3, 5, 4});
    AddProperty("BeginColor", frdtColor);
    AddProperty("EndColor", frdtColor);
}

void TfrRoundRectView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    ShadowColor = std::uint32_t(ReadStreamInteger(Stream));
    ShadowWidth = ReadStreamInteger(Stream);
    // Outside gradient mode ShowFrame works this value out again from FrameTyp, so what is loaded
    // lasts until the box is next drawn.
    FrameShown = ReadStreamByte(Stream);
    RoundRect = ReadStreamByte(Stream) != 0;
    RoundSize = ReadStreamInteger(Stream);
}

void TfrRoundRectView::SaveToStream(TStream* Stream) {
    // The order and widths here must match LoadFromStream, since the record carries no field
    // names.
    inherited::SaveToStream(Stream);
    WriteStreamInteger(Stream, Integer(ShadowColor));
    WriteStreamInteger(Stream, ShadowWidth);
    WriteStreamByte(Stream, FrameShown);
    WriteStreamByte(Stream, RoundRect ? 1 : 0);
    WriteStreamInteger(Stream, RoundSize);
}

void TfrRoundRectView::ShowEditor() {
    frEditRoundRect(this);
}

void TfrRoundRectView::CalcGaps() {
    inherited::CalcGaps();
    // Sums in doubles: a damaged record's sizes must not overflow.
    if (!IsGradient()) {
        // In gradient mode ShadowWidth is the marker -99, and subtracting it would widen the text
        // area by 99; hence the test above.
        PaintRect.Right = frCoord(Double(PaintRect.Right) - ShadowWidth);
        PaintRect.Bottom = frCoord(Double(PaintRect.Bottom) - ShadowWidth);
    }
    // The division is between integers, so a corner size of 10 adds 2 to the gap. In gradient mode
    // the style numbers 0 to 5 add 1 at most.
    GapX = frCoord(Double(GapX) + RoundSize / 4);
    GapY = frCoord(Double(GapY) + RoundSize / 4);
}

void TfrRoundRectView::ShowBackground() {
    // A gradient covers the whole area by itself, so it needs no white beneath it.
    if (DisableDrawing || !Canvas || DocMode != 0 || IsGradient()) return;
    TBrush* Brush = Canvas->GetBrush();
    const TColor SavedColor = Brush->GetColor();
    const TBrushStyle SavedStyle = Brush->GetStyle();
    Brush->SetStyle(bsSolid);
    Brush->SetColor(clWhite);
    // FillRect leaves out the right and bottom edges; the extra pixel makes the white reach as far
    // as the shadow drawn by ShowFrame.
    Canvas->FillRect(TRect{Left, Top, Left + Width + 1, Top + Height + 1});
    Brush->SetColor(SavedColor);
    Brush->SetStyle(SavedStyle);
}

void TfrRoundRectView::ShowFrame() {
    if (DisableDrawing || !Canvas) return;
    TPen* Pen = Canvas->GetPen();
    TBrush* Brush = Canvas->GetBrush();
    const Integer X = Left, Y = Top;
    if (IsGradient()) {
        // A negative style is replaced in the object itself, so it is also saved as 0 from then
        // on.
        if (RoundSize < 0) RoundSize = 0;
        FillGradient(Canvas, TRect{X, Y, X + Width, Y + Height}, RoundSize, TColor(FillColor),
                     TColor(ShadowColor));
        Pen->SetStyle(psSolid);
        Pen->SetWidth(frRound(FrameWidth));
        Pen->SetColor(TColor(FrameColor));
        auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
            Canvas->MoveTo(X1, Y1);
            Canvas->LineTo(X2, Y2);
        };
        // The edges are drawn after the fill, which would otherwise cover them, and each has its
        // own bit in FrameTyp.
        if (FrameTyp & frftRight) Line(X + Width, Y, X + Width, Y + Height);
        if (FrameTyp & frftLeft) Line(X, Y, X, Y + Height);
        if (FrameTyp & frftBottom) Line(X, Y + Height, X + Width, Y + Height);
        if (FrameTyp & frftTop) Line(X, Y, X + Width, Y);
        return;
    }
    // A damaged record's shadow or corner size stays in range (frCoord).
    const Integer S = frCoord(ShadowWidth * ScaleY), C = frCoord(RoundSize * ScaleY);
    auto Shape = [&](Double X1, Double Y1, Double X2, Double Y2) {
        if (RoundRect)
            Canvas->RoundRect(frCoord(X1), frCoord(Y1), frCoord(X2), frCoord(Y2), C, C);
        else
            Canvas->Rectangle(frCoord(X1), frCoord(Y1), frCoord(X2), frCoord(Y2));
    };
    Pen->SetStyle(psSolid);
    Pen->SetWidth(frRound(FrameWidth));
    Pen->SetColor(TColor(ShadowColor));
    Brush->SetStyle(bsSolid);
    Brush->SetColor(TColor(ShadowColor));
    // The shadow goes first and the box over it. With Width 100 and S = 6 the shadow spans 6 to
    // 101 and the box 0 to 95, which leaves a strip of shadow at the right and bottom.
    Shape(Double(X) + S, Double(Y) + S, Double(X) + Width + 1, Double(Y) + Height + 1);
    // An object without a fill colour is painted white, because a clear box would let the shadow
    // show through.
    const TColor Fill = FillColor == clNoColor ? clWhite : TColor(FillColor);
    // The box has an outline only when all four edges are on. Otherwise the pen takes the fill
    // colour, so the outline blends into the box.
    FrameShown = (FrameTyp & 15) == 15 ? 1 : 0;
    Pen->SetColor(FrameShown ? TColor(FrameColor) : Fill);
    Brush->SetColor(Fill);
    Shape(X, Y, Double(X) + Width - S + 1, Double(Y) + Height - S + 1);
}

void frInitRoundRectView() {
    frRegisterAddIn(TfrRoundRectView::ClassRef(), "FR_ROUNDRECTVIEW", LoadReportString(HintRoundRect), ButtonBitmap);
}

void frDoneRoundRectView() {
    // The class and bitmap must be the same pair that frInitRoundRectView registered.
    frUnregisterAddIn(TfrRoundRectView::ClassRef(), ButtonBitmap);
}

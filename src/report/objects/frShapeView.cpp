/*
 * Draws one simple figure, chosen by ShapeKind, inside a report object's rectangle, and keeps that
 * choice in streams, script properties and the FR3 export. Draw lets the base paint its frame with
 * the fill colour switched off, then paints the figure with the object's own pen and fill.
 * ShapeKind travels as a bare number, so the enum's values, the script constants and the property
 * list must stay in step.
 */
#include "report/objects/frShapeView.h"

#include "report/objects/frObjects.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frVariables.h"
#include "report/engine/frXMLExport.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <algorithm>

namespace {
// The position of a name is the value scripts get for it, so the order must follow TfrShapeKind.
const char* const KindNames[] = {"skRectangle", "skRoundRectangle", "skEllipse",
                                 "skTriangle",  "skDiagonal1",      "skDiagonal2"};
TBitmap* ButtonBitmap = nullptr;
} // namespace

TfrShapeView::TfrShapeView() {
    BaseName = "Shape";
    // Without a constants list the names are simply not registered.
    if (TfrVariables* C = frScriptConstants())
        for (Integer I = 0; I < Integer(std::size(KindNames)); ++I)
            C->SetVariable(KindNames[I], I);
}

void TfrShapeView::SetPropValue(const AnsiString& AName, const Variant& Value) {
    inherited::SetPropValue(AName, Value);
    // The number is stored as a byte without a check against the enum; Draw's default case deals
    // with values that name no figure.
    if (UpperCase(AName) == "SHAPE") ShapeKind = Byte(Value.AsInteger());
}

Variant TfrShapeView::GetPropValue(const AnsiString& AName) {
    Variant Result = inherited::GetPropValue(AName);
    if (!VarIsEmpty(Result)) return Result;
    if (UpperCase(AName) == "SHAPE") return Variant(int(ShapeKind));
    return Result;
}

void TfrShapeView::DefineProperties() {
    inherited::DefineProperties();
    AddEnumProperty("Shape", "skRectangle;skRoundRectangle;skEllipse;skTriangle;skDiagonal1;skDiagonal2",
                    {0, 1, 2, 3, 4, 5});
}

void TfrShapeView::Draw(TCanvas* ACanvas) {
    // BeginDraw and the closing RestoreCoord are a pair: the scaled coordinates used in between
    // must not outlive the drawing.
    BeginDraw(ACanvas);
    ExpandedMemo->Assign(Memo);
    CalcGaps();
    // The base draws the frame lines only: the figure is the fill.
    const std::uint32_t Fill = FillColor;
    FillColor = clNoColor;
    ShowBackground();
    ShowFrame();
    // The colour has to be back before the figure is drawn, since the brush below is chosen from
    // it.
    FillColor = Fill;
    if (Canvas && !DisableDrawing) {
        TPen* Pen = Canvas->GetPen();
        Pen->SetWidth(frRound(FrameWidth));
        Pen->SetColor(TColor(FrameColor));
        Pen->SetStyle(psSolid);
        SetBkMode(Canvas->GetHandle(), OPAQUE);
        TBrush* Brush = Canvas->GetBrush();
        // Without a fill colour the brush stays clear, and what lies under the figure remains
        // visible.
        Brush->SetStyle(bsClear);
        if (FillColor != clNoColor) {
            Brush->SetColor(TColor(FillColor));
            Brush->SetStyle(bsSolid);
        }
        const Integer X = Left, Y = Top;
        // The far edges are scaled and rounded as sums, so the rounding errors of position and
        // size do not add up. With left 3, width 3 and scale 1.5 the right edge is 9, while
        // rounding 4.5 twice would give 8 or 10.
        const Integer R = frRound(Double(SavedBounds.Left + SavedBounds.Width) * ScaleX + OffsetX);
        const Integer B = frRound(Double(SavedBounds.Top + SavedBounds.Height) * ScaleY + OffsetY);
        switch (ShapeKind) {
        case skRectangle:
            // GDI leaves out the right and bottom edge of a rectangle or ellipse, hence the extra
            // pixel. The triangle and the diagonals use R and B as points.
            Canvas->Rectangle(X, Y, R + 1, B + 1);
            break;
        case skRoundRectangle: {
            // The corner is a quarter of the shorter side: 10 for an object of 80 by 40.
            const Integer Corner = std::min(Width, Height) / 4;
            Canvas->RoundRect(X, Y, R + 1, B + 1, Corner, Corner);
            break;
        }
        case skEllipse:
            Canvas->Ellipse(X, Y, R + 1, B + 1);
            break;
        case skTriangle:
            // The first point is repeated at the end to close the outline.
            Canvas->Polygon({{R, B}, {X, B}, {X + (R - X) / 2, Y}, {R, B}});
            break;
        case skDiagonal1:
            Canvas->MoveTo(X, B);
            Canvas->LineTo(R, Y);
            break;
        case skDiagonal2:
            Canvas->MoveTo(X, Y);
            Canvas->LineTo(R, B);
            break;
        default:
            break;
        }
        // The brush is left solid, so that a clear one does not carry over into later drawing.
        Brush->SetStyle(bsSolid);
    }
    RestoreCoord();
}

void TfrShapeView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    ShapeKind = ReadStreamByte(Stream);
}

void TfrShapeView::SaveToStream(TStream* Stream) {
    inherited::SaveToStream(Stream);
    WriteStreamByte(Stream, ShapeKind);
}

void TfrShapeView::SaveToFR3Stream(TStream* Stream) {
    inherited::SaveToFR3Stream(Stream);
    // The export gets the kind as its number, not as its name.
    frWriteFR3Attribute(Stream, "Shape", Integer(ShapeKind));
}

void frInitShapeView() {
    // The hint is the text's number: the designer reads it from the texts.
    frRegisterAddIn(TfrShapeView::ClassRef(), "FR_SHAPE", "55226", ButtonBitmap);
}

void frDoneShapeView() {
    frUnregisterAddIn(TfrShapeView::ClassRef(), ButtonBitmap);
}

/*
 * Turns the bounds, captions and states already computed by the view info into pixels, without
 * measuring anything itself. Paint clears the client area, then runs PaintRow for the rows that
 * touch the area to be redrawn, and PaintRow in turn draws the button, texts, value editors and
 * level lines. The layout must have run first, since the rectangles, the button states and the
 * size of the bitmap come from it. The drawing methods share one canvas, so text and buttons
 * select their own font before drawing.
 */
#include "ui/editors/cxFilterControlPainter.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editors/cxFilterControlViewInfo.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"

#include <algorithm>

namespace {

// The 8 x 8 checkerboard of the dotted level lines: a pixel is set where the
// parities of x and y are equal. Made once, kept for the life of the process.
HBRUSH LevelLineBrush() {
    static HBRUSH Brush = [] {
        // Scan lines of a monochrome bitmap are padded to 16 bits, hence one WORD per row.
        const WORD Rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        HBITMAP Pattern = CreateBitmap(8, 8, 1, 1, Rows);
        HBRUSH B = CreatePatternBrush(Pattern);
        // A pattern brush keeps its own copy of the bitmap, so the bitmap can go at once.
        DeleteObject(Pattern);
        return B;
    }();
    return Brush;
}

// Right and bottom edges are exclusive: rows at 0-30 and 30-60 touch but do not intersect.
bool Intersects(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// A row without a parent counts as last, so no line is continued below it.
bool IsLastChild(TcxCustomRowViewInfo* R) {
    TcxGroupViewInfo* G = R->GetParent();
    return !G || G->GetRow(G->GetRowCount() - 1) == R;
}

} // namespace

// The view info passes itself in while it is still being constructed, so GetControl must already
// work at that point.
TcxFilterControlPainter::TcxFilterControlPainter(TcxFilterControlViewInfo* AViewInfo)
    : FViewInfo(AViewInfo), FControl(AViewInfo->GetControl()) {}

TcxCanvas* TcxFilterControlPainter::Canvas() const {
    return FViewInfo->GetCanvas();
}

void TcxFilterControlPainter::PaintText(TFont* AFont, Integer X, Integer Y, const AnsiString& AText) {
    TcxCanvas* C = Canvas();
    C->SetFont(AFont);
    SetBkMode(C->GetHandle(), TRANSPARENT);
    // Disabled text is drawn twice: a highlight copy one pixel right and down, then the
    // shadow-coloured text, which must come second to stay on top.
    if (!FViewInfo->Enabled) {
        C->GetFont()->SetColor(clBtnHighlight);
        C->TextOut(X + 1, Y + 1, AText);
        C->GetFont()->SetColor(clBtnShadow);
    }
    C->TextOut(X, Y, AText);
}

void TcxFilterControlPainter::PaintButton(const TRect& R, const AnsiString& ACaption, TcxButtonState AState) {
    TcxCanvas* C = Canvas();
    C->SetFont(FControl->GetFont());
    C->SetBrushColor(FControl->GetColor());
    FControl->GetLookAndFeelPainter()->DrawButton(C, R, ACaption, AState);
}

void TcxFilterControlPainter::PaintLevelLines(TcxCustomRowViewInfo* ARow) {
    TcxGroupViewInfo* Parent = ARow->GetParent();
    if (!FControl->GetShowLevelLines() || !Parent) return;
    HDC DC = Canvas()->GetHandle();
    // With a monochrome pattern brush, GDI paints set bits in the background colour and clear bits
    // in the text colour, so the dots come out dark on the control's own colour.
    SetBkColor(DC, ColorToRGB(cl3DDkShadow));
    SetTextColor(DC, ColorToRGB(FControl->GetColor()));
    const Integer HalfButton = (ARow->ButtonBounds.Right - ARow->ButtonBounds.Left) / 2;
    const Integer RowHeight = ARow->RowBounds.Bottom - ARow->RowBounds.Top;
    const Integer H = RowHeight / 2;
    const Integer Top = ARow->RowBounds.Top;
    auto Fill = [&](Integer L, Integer T, Integer W, Integer Hh) {
        const TRect R = Bounds(L, T, W, Hh);
        FillRect(DC, &R, LevelLineBrush());
    };
    const Integer X = Parent->ButtonBounds.Left + HalfButton;
    Fill(X, Top, 1, H);
    // The lower half is drawn only when a sibling follows. Its extra pixel makes up for the
    // halving: a row 27 high has H = 13, and 13 + 14 fills it exactly.
    if (!IsLastChild(ARow)) Fill(X, Top + H, 1, H + 1);
    Fill(X, Top + H, ARow->ButtonBounds.Left - 3 - X, 1);
    // An ancestor with siblings further down needs its line carried through this row's full
    // height, in the column of that ancestor's parent. The root has no such column and ends the
    // walk.
    for (TcxCustomRowViewInfo* A = Parent; A->GetParent(); A = A->GetParent())
        if (!IsLastChild(A)) Fill(A->GetParent()->ButtonBounds.Left + HalfButton, Top, 1, RowHeight);
}

void TcxFilterControlPainter::PaintValues(TcxConditionViewInfo* C) {
    TcxValuesViewInfo* Values = C->GetValues();
    if (!C->HasValues()) return;
    const Integer Count = Values->GetCount();
    for (Integer I = 0; I < Count; ++I)
        if (TcxCustomEditViewInfo* E = Values->GetValue(I)->GetViewInfo()) E->Paint(Canvas());
    const bool Between = C->Operator == coBetween || C->Operator == coNotBetween;
    const bool InList = C->Operator == coInList || C->Operator == coNotInList;
    // Separators stand only between neighbours, so three values get two. The offsets fit into the
    // gaps that LayoutValues leaves.
    for (Integer I = 0; I + 1 < Count && (Between || InList); ++I) {
        const TRect& B = Values->GetValue(I)->ValueBounds;
        if (Between)
            PaintText(FControl->GetFontCondition(), B.Right + 4, B.Top + 1, Values->Separator);
        else
            PaintText(FControl->GetFontValue(), B.Right + 2, B.Top + 1, Values->Separator);
    }
    // An empty list gets neither brackets nor a plus button; LayoutValues leaves PlusBounds empty
    // in that case.
    if (InList && Count > 0) {
        const TRect& Last = Values->GetValue(Count - 1)->ValueBounds;
        PaintText(FControl->GetFontValue(), C->OperatorBounds.Right + 4, C->OperatorBounds.Top, "(");
        PaintText(FControl->GetFontValue(), Last.Right + 3, Last.Top + 1, ")");
        PaintButton(Values->PlusBounds, "+", static_cast<TcxButtonState>(Values->PlusState));
    }
}

void TcxFilterControlPainter::PaintRow(TcxCustomRowViewInfo* ARow) {
    // The fill covers the whole row, so it has to precede everything else drawn in it.
    Canvas()->FillRect(ARow->RowBounds, FControl->GetColor());
    PaintButton(ARow->ButtonBounds, ARow->GetButtonCaption(), static_cast<TcxButtonState>(ARow->ButtonDrawState));
    if (auto* G = dynamic_cast<TcxGroupViewInfo*>(ARow)) {
        PaintText(FControl->GetFont(), G->GroupTextBounds.Left, G->GroupTextBounds.Top + 1, G->GroupText);
        PaintText(FControl->GetFontBoolOperator(), G->BoolOperatorBounds.Left + 1, G->BoolOperatorBounds.Top + 1,
                  G->BoolOperatorCaption);
    } else if (auto* C = dynamic_cast<TcxConditionViewInfo*>(ARow)) {
        PaintText(FControl->GetFontItem(), C->ItemBounds.Left + 1, C->ItemBounds.Top + 1, C->ItemTitle);
        PaintText(FControl->GetFontCondition(), C->OperatorBounds.Left + 1, C->OperatorBounds.Top + 1,
                  C->OperatorCaption);
        PaintValues(C);
    }
    PaintLevelLines(ARow);
}

void TcxFilterControlPainter::Paint(TcxCanvas* ACanvas) {
    TcxCanvas* C = Canvas();
    const TRect Client = FControl->GetClientBounds();
    // Only what the paint asks for is drawn and copied: a mouse move that
    // invalidates one row paints that row.
    TRect Surface = Rect(0, 0, FControl->GetWidth(), FControl->GetHeight());
    TRect Clip{};
    // A failed or empty clip box leaves Surface as the whole control. Otherwise a 300 x 200
    // control with the clip box (0, 40)-(300, 70) copies only a band 30 pixels high.
    if (GetClipBox(ACanvas->GetHandle(), &Clip) != NULLREGION && Clip.Right > Clip.Left && Clip.Bottom > Clip.Top)
        Surface = Rect(std::max(Surface.Left, Clip.Left), std::max(Surface.Top, Clip.Top),
                       std::min(Surface.Right, Clip.Right), std::min(Surface.Bottom, Clip.Bottom));
    C->FillRect(Client, FControl->GetColor());
    for (Integer I = std::max<Integer>(FControl->GetTopRow(), 0); I < FControl->GetRowCount(); ++I) {
        TcxCustomRowViewInfo* Row = FControl->GetRow(I);
        if (Intersects(Row->RowBounds, Surface)) PaintRow(Row);
        // Rows are laid out from top to bottom, so nothing after this one can be visible.
        if (Row->RowBounds.Top > Client.Bottom) break;
    }
    PaintButton(FViewInfo->NewConditionBounds, FViewInfo->NewConditionText, FViewInfo->AddConditionState);
    // FocusRect is empty when the focused part has no rectangle of its own.
    const TRect& F = FViewInfo->FocusRect;
    if (F.Right > F.Left && FControl->HasFocusWithin()) C->DrawFocusRect(F);
    // Drawn after the rows, because a row scrolled sideways starts left of the client area.
    FControl->GetLookAndFeelPainter()->DrawControlBorder(C, FControl->GetBounds());
    BitBlt(ACanvas->GetHandle(), Surface.Left, Surface.Top, Surface.Right - Surface.Left, Surface.Bottom - Surface.Top,
           C->GetHandle(), Surface.Left, Surface.Top, SRCCOPY);
}

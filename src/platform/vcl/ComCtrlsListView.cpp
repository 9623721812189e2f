// The list view: items as large icons in wrapped rows, selection by mouse
// and keys.
#include "platform/vcl/ComCtrls.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/WindowDefs.h"

#include <algorithm>

namespace {

// Caption cut at the end with "..." until it fits Width.
AnsiString Fitted(TCanvas* C, const AnsiString& Caption, int Width) {
    if (C->TextWidth(Caption) <= Width) return Caption;
    // Characters go from the end one at a time, each time measured together with the dots. If the
    // dots alone are too wide, the loop stops at an empty string and the dots are returned anyway,
    // so the result can still exceed Width.
    AnsiString S = Caption;
    while (!S.empty() && C->TextWidth(S + "...") > Width) S.pop_back();
    return S + "...";
}

} // namespace

TCustomListView::TCustomListView(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(GetLeft(), GetTop(), 250, 150);
    SetColor(clWindow);
    SetTabStop(true);
}

// The reference points into FItems, so it does not outlive a Clear.
TListItem& TCustomListView::AddItem(const AnsiString& Caption, Integer ImageIndex) {
    FItems.push_back(TListItem{Caption, ImageIndex});
    Invalidate();
    return FItems.back();
}

// FItemIndex is reset directly, not through SetItemIndex, so OnSelectItem is not raised here.
void TCustomListView::Clear() {
    FItems.clear();
    FItemIndex = -1;
    Invalidate();
}

// An index out of range means no selection. OnSelectItem follows a real change, including a change
// to -1, so a handler must expect to find nothing selected.
void TCustomListView::SetItemIndex(Integer Value) {
    if (Value < -1 || Value >= GetCount()) Value = -1;
    if (Value == FItemIndex) return;
    FItemIndex = Value;
    Invalidate();
    if (OnSelectItem) OnSelectItem(this);
}

void TCustomListView::SetLargeImages(TCustomImageList* Value) {
    FLargeImages = Value;
    Invalidate();
}

// At least 1, even when the client area is narrower than a cell, because ItemRect divides by this.
Integer TCustomListView::Columns() {
    return std::max(1, GetClientWidth() / IconCellWidth);
}

TRect TCustomListView::ItemRect(Integer Index) {
    if (Index < 0 || Index >= GetCount()) return Rect(0, 0, 0, 0);
    // Cells fill row by row: with 3 columns, index 7 is column 1 of row 2.
    const int X = (Index % Columns()) * IconCellWidth, Y = (Index / Columns()) * IconCellHeight;
    return Rect(X, Y, X + IconCellWidth, Y + IconCellHeight);
}

Integer TCustomListView::ItemAtPos(int X, int Y) {
    // The strip right of the last whole column belongs to no cell. Without this test a click there
    // would give the first item of the next row.
    if (X < 0 || Y < 0 || X >= Columns() * IconCellWidth) return -1;
    const Integer Index = (Y / IconCellHeight) * Columns() + X / IconCellWidth;
    return Index < GetCount() ? Index : -1;
}

void TCustomListView::Paint() {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(GetClientRect());
    for (Integer I = 0; I < GetCount(); ++I) {
        const TRect R = ItemRect(I);
        const TListItem& Item = FItems[static_cast<std::size_t>(I)];
        int TextTop = R.Top + IconTop;
        // An item without a usable image still gets its caption, a fixed 34 below the icon top.
        if (FLargeImages && Item.ImageIndex >= 0 && Item.ImageIndex < FLargeImages->GetCount()) {
            FLargeImages->Draw(C, R.Left + (IconCellWidth - FLargeImages->GetWidth()) / 2, R.Top + IconTop,
                               Item.ImageIndex);
            TextTop += FLargeImages->GetHeight() + 2;
        } else {
            TextTop += 34;
        }
        const AnsiString Text = Fitted(C, Item.Caption, IconCellWidth - 6);
        const int W = C->TextWidth(Text), H = C->TextHeight("Wg");
        const int X = R.Left + (IconCellWidth - W) / 2;
        const bool Selected = I == FItemIndex;
        C->GetBrush()->SetColor(Selected ? clHighlight : GetColor());
        if (Selected) C->FillRect(Rect(X - 2, TextTop, X + W + 2, TextTop + H + 1));
        // The canvas keeps its font colour between items, so it is set for selected and plain ones
        // alike.
        C->GetFont()->SetColor(Selected ? clHighlightText : GetFont()->GetColor());
        C->TextOut(X, TextTop, Text);
    }
}

void TCustomListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !Focused()) SetFocus();
    // A click on empty room gives -1 and so clears the selection.
    if (Button == mbLeft || Button == mbRight) SetItemIndex(ItemAtPos(X, Y));
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListView::KeyDown(Word& Key, TShiftState Shift) {
    Integer Next = FItemIndex;
    switch (Key) {
    case VK_LEFT: Next = FItemIndex - 1; break;
    case VK_RIGHT: Next = FItemIndex + 1; break;
    case VK_UP: Next = FItemIndex - Columns(); break;
    case VK_DOWN: Next = FItemIndex + Columns(); break;
    case VK_HOME: Next = 0; break;
    case VK_END: Next = GetCount() - 1; break;
    default: TCustomControl::KeyDown(Key, Shift); return;
    }
    // With nothing selected, each of these keys picks the first item, even End. Otherwise the
    // target is clamped: with 10 items in 4 columns, Down from 8 gives 12 and lands on 9.
    if (GetCount() > 0) SetItemIndex(std::clamp<Integer>(FItemIndex < 0 ? 0 : Next, 0, GetCount() - 1));
    Key = 0;
}

void TCustomListView::WMGetDlgCode(TMessage& M) {
    // The arrows move the selection, not the focus.
    M.Result = DLGC_WANTARROWS;
}

void TCustomListView::WMLButtonDblClk(TMessage& M) {
    // A double-click on empty room is no choice.
    const TPoint P = SmallPointToPoint(M.LParam);
    if (ItemAtPos(P.x, P.y) < 0) {
        DefaultHandler(M);
        return;
    }
    TCustomControl::WMLButtonDblClk(M);
}

/*
 * Turns edit values into drawable text for text editors and checks whether painted text is cut
 * off. The view data's Calculate works out the text rectangle and drawing flags, ValueToDisplay
 * supplies the text and selection, and the view info keeps them for painting. The laid-out rows
 * are a cache that points into Text, so code that replaces the text or recalculates the rectangle
 * clears TextLaidOut, while a plain shift moves the rows along.
 */
#include "ui/editframework/cxTextEditViewInfo.h"

#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditPaintUtils.h"
#include "ui/foundation/cxCanvas.h"

#include <algorithm>

namespace {

void MoveRect(TRect& R, int DX, int DY) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

// Right and Bottom are exclusive, so zero size is empty. Rectangles that do not overlap intersect
// to something like Left 50, Right 40, which also counts as empty.
bool IsEmptyRect(const TRect& R) {
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// Stands for no limit in a layout rectangle. It is about half the largest int, which leaves room
// to add coordinates to it without overflow.
constexpr int cxUnboundedExtent = 0x3FFFFFFF;

} // namespace

// --- TcxCustomTextEditViewInfo ---

void TcxCustomTextEditViewInfo::Paint(TcxCanvas* ACanvas) {
    DrawTextEdit(ACanvas, this);
}

void TcxCustomTextEditViewInfo::DrawText(TcxCanvas* ACanvas) {
    DrawTextEditText(ACanvas, this);
}

void TcxCustomTextEditViewInfo::Assign(TcxContainerViewInfo* Source) {
    TcxCustomEditViewInfo::Assign(Source);
    // A source of another view info type still gives its base fields; the text fields here then
    // keep their values.
    auto* S = dynamic_cast<TcxCustomTextEditViewInfo*>(Source);
    if (!S) return;
    UsesComboBoxLook = S->UsesComboBoxLook;
    InvertedSelection = S->InvertedSelection;
    EditingStyle = S->EditingStyle;
    PopupOpen = S->PopupOpen;
    InnerEditShown = S->InnerEditShown;
    MaxLineCount = S->MaxLineCount;
    SelStart = S->SelStart;
    SelLength = S->SelLength;
    SelTextColor = S->SelTextColor;
    SelBackgroundColor = S->SelBackgroundColor;
    Text = S->Text;
    DrawTextFlags = S->DrawTextFlags;
    TextRect = S->TextRect;
    // Rows point into the source's text: this copy lays out its own.
    TextLaidOut = false;
    TextRows.clear();
    TextRowCount = 0;
}

void TcxCustomTextEditViewInfo::ShiftBounds(int DX, int DY) {
    TcxCustomEditViewInfo::ShiftBounds(DX, DY);
    MoveRect(TextRect, DX, DY);
    if (!TextLaidOut) return;
    MoveRect(TextLayoutRect, DX, DY);
    for (TcxTextRow& Row : TextRows) {
        Row.Left += DX;
        Row.Top += DY;
    }
}

// Lays the text out again in local rows instead of using the cached ones, so a hint query leaves
// TextRows and TextLaidOut as they were. The output parameters are written only when the result is
// true.
bool TcxCustomTextEditViewInfo::NeedShowHintAt(TcxCanvas* ACanvas, TPoint P, AnsiString& AText,
                                               bool& AIsMultiLine, TRect& ATextRect,
                                               const TRect& AVisibleBounds) {
    // Brings the point into the view info's own coordinates: with PaintOffsetX 10, a P.X of 35
    // becomes 25. ATextRect is moved the other way before it is returned.
    P.X -= PaintOffsetX;
    P.Y -= PaintOffsetY;
    TRect R = TextRect;
    // An all-zero AVisibleBounds means that nothing beyond TextRect limits what is visible.
    if (!(AVisibleBounds == TRect{})) {
        TRect VB = AVisibleBounds;
        MoveRect(VB, -PaintOffsetX, -PaintOffsetY);
        R = TRect{std::max(VB.Left, TextRect.Left), std::max(VB.Top, TextRect.Top),
                  std::min(VB.Right, TextRect.Right), std::min(VB.Bottom, TextRect.Bottom)};
    }
    if (IsEmptyRect(R) || P.X < R.Left || P.X >= R.Right || P.Y < R.Top || P.Y >= R.Bottom) return false;

    TCanvas* C = ACanvas->GetCanvas();
    if (Font) C->GetFont()->Assign(Font);
    TcxTextParams Params;
    // Vertical alignment is dropped because bottom or centre alignment would place the rows far
    // down in the rectangle below, whose bottom is unbounded.
    InitCanvasTextParams(C, (DrawTextFlags & ~CXTO_VERT_ALIGNMENT_MASK) | CXTO_CALCROWCOUNT, Params);
    TRect LayoutRect = TextRect;
    LayoutRect.Bottom = cxUnboundedExtent;
    if (Params.SingleLine) LayoutRect.Right = cxUnboundedExtent;
    TcxTextRows Rows;
    int Count = 0;
    bool Cut = !LayoutCanvasTextRows(C, Text, LayoutRect, MaxLineCount, Count, Rows, Params);
    if (!Cut) {
        PositionTextRows(C->GetHandle(), LayoutRect, Params, Count, Rows);
        const int Width = TextRect.Right - TextRect.Left;
        for (int I = 0; I < Count && !Cut; ++I) {
            TcxTextRow Row = Rows[I];
            // Blanks at the end of a row are invisible, so they must not cause a hint. The row is
            // a copy, and it is measured again because its width still included them.
            while (Row.Length > 0 && (Row.Text[Row.Length - 1] == ' ' || Row.Text[Row.Length - 1] == '\t'))
                --Row.Length;
            MeasureTextRow(C->GetHandle(), Row, Params);
            Cut =
                Row.Width > Width || Row.Left + Row.Width > R.Right || Row.Top + Params.LineHeight > R.Bottom;
        }
    }
    if (!Cut) return false;
    AIsMultiLine = !Params.SingleLine;
    AText = Text;
    ATextRect = TextRect;
    MoveRect(ATextRect, PaintOffsetX, PaintOffsetY);
    return true;
}

// --- TcxCustomTextEditViewData ---

TcxCustomTextEditViewData::TcxCustomTextEditViewData(TcxCustomTextEditProperties* AProperties,
                                                     TcxCustomEditStyle* AStyle, bool AIsInplace)
    : TcxCustomEditViewData(AProperties, AStyle, AIsInplace) {
    // Read once here, so a later change of the provider's formatting does not reach view data that
    // already exists.
    UseProviderFormat = AProperties->UseProviderDisplayFormat();
}

bool TcxCustomTextEditViewData::NeedsInnerEdit() {
    // A cell has no Edit, and dynamic_cast of a null pointer gives null, so the answer is then
    // false.
    auto* E = dynamic_cast<TcxCustomTextEdit*>(Edit);
    return E && E->NeedsInnerEdit();
}

void TcxCustomTextEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                          TMouseButton AButton, TShiftState AShift,
                                          TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
    if (!V) return;
    V->InvertedSelection = false;
    V->EditingStyle = GetProperties()->GetEditingStyle();
    V->InnerEditShown = NeedsInnerEdit();
    V->PopupOpen = Edit && Edit->HasPopupWindow();
    CalculateEditTextRect(this, V);
    V->MaxLineCount = MaxLineCount;
    // The text rectangle has just been recalculated, so rows from an earlier layout no longer fit
    // it.
    V->TextLaidOut = false;
    CalculateDrawTextFlags(ACanvas, V);
}

void TcxCustomTextEditViewData::CalculateDrawTextFlags(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V) {
    TcxCustomTextEditProperties* P = GetProperties();
    if (!P->IsMultiLine() && (P->GetSpecialFeatures() & esfMinSize) && (PaintOptions & cxvdoAutoHeight))
        AdjustTextEditDrawFlags(ACanvas, this, V);
    else
        V->DrawTextFlags = GetDrawTextFlags();
    if (PaintOptions & cxvdoEndEllipsis) V->DrawTextFlags |= CXTO_END_ELLIPSIS;
    V->UsesComboBoxLook = UsesComboBoxLook();
}

int TcxCustomTextEditViewData::GetDrawTextFlags() {
    // Left and top alignment need no flag of their own. For example, taRightJustify with taVCenter
    // adds CXTO_RIGHT and CXTO_CENTER_VERTICALLY to the three base flags.
    int Flags = CXTO_SINGLELINE | CXTO_NO_LEFT_EXCEED | CXTO_NO_TOP_EXCEED;
    switch (HorzAlignment) {
    case taRightJustify:
        Flags |= CXTO_RIGHT;
        break;
    case taCenter:
        Flags |= CXTO_CENTER_HORIZONTALLY;
        break;
    default:
        break;
    }
    switch (VertAlignment) {
    case taBottomJustify:
        Flags |= CXTO_BOTTOM;
        break;
    case taVCenter:
        Flags |= CXTO_CENTER_VERTICALLY;
        break;
    default:
        break;
    }
    return Flags;
}

void TcxCustomTextEditViewData::GetTextMargins(TRect& AMargins) {
    GetTextEditTextMargins(this, AMargins);
}

void TcxCustomTextEditViewData::ValueToDisplay(const Variant& AEditValue, TcxCustomTextEditViewInfo* V) {
    TcxCustomTextEditProperties* P = GetProperties();
    AnsiString Text;
    // With provider formatting the value is converted as it is; the properties' formatting, and
    // the effect of Focused, apply only on the other path.
    if (UseProviderFormat)
        Text = VarToStr(AEditValue);
    else {
        Variant D;
        P->EditValueToDisplayValue(AEditValue, Focused, D);
        Text = VarToStr(D);
    }
    P->PrepareDisplayText(Text);
    V->Text = Text;
    V->TextLaidOut = false;
    V->SelStart = SelStart;
    V->SelLength = SelLength;
    if (SelLength != 0) {
        V->SelTextColor = SelectionTextColor == clDefault ? clHighlightText : SelectionTextColor;
        V->SelBackgroundColor =
            SelectionBackgroundColor == clDefault ? clHighlight : SelectionBackgroundColor;
    }
}

void TcxCustomTextEditViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                                     TcxCustomEditViewInfo* AViewInfo) {
    if (auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo)) ValueToDisplay(AEditValue, V);
}

// For text that is already a display value: formatting is skipped, and the selection in the view
// info stays as it was.
void TcxCustomTextEditViewData::DisplayValueToDrawValue(const Variant& ADisplayValue,
                                                        TcxCustomTextEditViewInfo* V) {
    AnsiString Text = VarToStr(ADisplayValue);
    GetProperties()->PrepareDisplayText(Text);
    V->Text = Text;
    V->TextLaidOut = false;
}

void TcxCustomTextEditViewData::GetContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                               const TcxEditSizeProperties& ASizeProperties) {
    // A temporary view info lets the virtual ValueToDisplay supply the text, so measuring follows
    // the same rules as drawing. An override must therefore accept a plain
    // TcxCustomTextEditViewInfo.
    TcxCustomTextEditViewInfo V;
    ValueToDisplay(AValue, &V);
    CalculateTextEditSize(ACanvas, this, V.Text, ASize, true, ASizeProperties, GetDrawTextFlags());
}

void TcxCustomTextEditViewData::GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R) {
    TcxCustomEditViewData::GetClientExtent(AViewInfo, R);
    if (!IsInplace && UsesComboBoxLook() && NativeStyle) ++R.Right;
}

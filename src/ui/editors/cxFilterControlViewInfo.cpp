/*
 * Computes where each part of the filter control lies and answers which part is under a point.
 * Calculate derives one row height from the fonts and the editor, then LayoutRow places every row
 * from left to right, each part starting from the right edge of the one before it. LayoutValues
 * also builds the editor view infos that the painter later draws. GetHitInfo, PartBounds and the
 * painter only read the stored rectangles, so a change to rows, texts or scrolling needs a new
 * layout before they are right again. The bitmap, its canvas and the painter belong to this
 * object, and the canvas serves for measuring as well as drawing.
 */
#include "ui/editors/cxFilterControlViewInfo.h"

#include "ui/editors/cxFilterControlPainter.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"

#include <algorithm>
#include <vector>

const TResStringRec cxSFilterBoolOperatorAndText = {0, "cxSFilterBoolOperatorAndText", "AND"};
const TResStringRec cxSFilterBoolOperatorOrText = {0, "cxSFilterBoolOperatorOrText", "OR"};
const TResStringRec cxSFilterBoolOperatorNotAndText = {0, "cxSFilterBoolOperatorNotAndText", "NOT AND"};
const TResStringRec cxSFilterBoolOperatorNotOrText = {0, "cxSFilterBoolOperatorNotOrText", "NOT OR"};
// Stands between the two values of a between condition, unlike the upper-case group operator
// above.
const TResStringRec cxSFilterAndCaption = {0, "cxSFilterAndCaption", "and"};

namespace {

Integer Width(const TRect& R) {
    return R.Right - R.Left;
}

Integer Height(const TRect& R) {
    return R.Bottom - R.Top;
}

// The right and bottom edges are outside, so an empty rectangle contains no point. Hit testing
// relies on this for parts whose bounds were cleared.
bool Contains(const TRect& R, const TPoint& P) {
    return P.x >= R.Left && P.x < R.Right && P.y >= R.Top && P.y < R.Bottom;
}

// A negative D shrinks the rectangle, as the focus rectangle of an empty control does.
TRect Grown(TRect R, Integer D) {
    R.Left -= D;
    R.Top -= D;
    R.Right += D;
    R.Bottom += D;
    return R;
}

bool IsBetweenOperator(TcxConditionOperator O) {
    return O == coBetween || O == coNotBetween;
}

bool IsInListOperator(TcxConditionOperator O) {
    return O == coInList || O == coNotInList;
}

} // namespace

AnsiString GetFilterBoolOperatorText(TcxFilterBoolOperatorKind AKind) {
    // Indexed by the enum value, so the entries must keep the order of the enum. A kind above
    // fboNotOr gives an empty string.
    static const TResStringRec* const Texts[4] = {&cxSFilterBoolOperatorAndText, &cxSFilterBoolOperatorOrText,
                                                  &cxSFilterBoolOperatorNotAndText,
                                                  &cxSFilterBoolOperatorNotOrText};
    return AKind <= fboNotOr ? LoadResString(Texts[AKind]) : AnsiString();
}

// The canvas wraps the bitmap's canvas, and the painter reads the control through this object, so
// the painter has to be created after FControl is set.
TcxFilterControlViewInfo::TcxFilterControlViewInfo(TcxCustomFilterControl* AControl)
    : FControl(AControl), FBitmap(std::make_unique<TBitmap>()),
      FCanvas(std::make_unique<TcxCanvas>(FBitmap->GetCanvas())),
      FPainter(std::make_unique<TcxFilterControlPainter>(this)) {
    NewConditionText = LoadResString(&cxSFilterFooterAddCondition);
}

// Defaulted here, where the painter's type is complete, as unique_ptr needs in order to delete it.
TcxFilterControlViewInfo::~TcxFilterControlViewInfo() = default;

// Leaves AFont selected on the canvas, so a caller that measures with another font afterwards must
// select it again.
TSize TcxFilterControlViewInfo::TextSize(TFont* AFont, const AnsiString& AText) {
    FCanvas->SetFont(AFont);
    return FCanvas->TextExtent(AText);
}

// A part 16 high in a row 30 high at 60 gets Top = 60 + 7 = 67. A part taller than the row sticks
// out above and below it.
TRect TcxFilterControlViewInfo::Centred(Integer ALeft, Integer AWidth, Integer AHeight,
                                        const TRect& ARow) const {
    const Integer Top = ARow.Top + (Height(ARow) - AHeight) / 2;
    return Bounds(ALeft, Top, AWidth, AHeight);
}

// The first match wins: disabled, then focused, then hot. The add-condition button belongs to no
// row, so the row is not compared for it.
TcxButtonState TcxFilterControlViewInfo::StateOf(TcxCustomRowViewInfo* ARow, TcxFilterRowPart APart) {
    if (!Enabled) return cxbsDisabled;
    const TcxFilterRowPartInfo& F = FControl->FocusedInfo;
    if (F.Part == APart && (APart == rpAddCondition || F.Row == ARow)) return cxbsDefault;
    const TcxFilterRowPartInfo& H = FControl->HotInfo;
    if (FControl->IsHotTrackActive() && H.Part == APart && (APart == rpAddCondition || H.Row == ARow))
        return cxbsHot;
    return cxbsNormal;
}

// A value is active when it is under the mouse, provided nothing is open, or when it has the
// focus. Both can hold at once for two different values, and LayoutValues then gives both the
// active look.
bool TcxFilterControlViewInfo::IsActiveValue(TcxConditionViewInfo* ACondition, Integer AIndex) {
    const TcxFilterRowPartInfo& H = FControl->HotInfo;
    if (FControl->IsHotTrackActive() && FControl->GetOpenState() == fcsNone && H.Part == rpValue &&
        H.Row == ACondition && H.ValueIndex == AIndex)
        return true;
    const TcxFilterRowPartInfo& F = FControl->FocusedInfo;
    return FControl->HasFocusWithin() && F.Part == rpValue && F.Row == ACondition && F.ValueIndex == AIndex;
}

void TcxFilterControlViewInfo::Calculate() {
    // The bitmap is kept at least 1 x 1, even when the control has no width or height.
    FBitmap->SetSize(std::max(FControl->GetWidth(), 1), std::max(FControl->GetHeight(), 1));
    // Has to be set before any row is laid out, because StateOf reads it.
    Enabled = FControl->HasItems() && FControl->GetEnabled();
    TFont* Font = FControl->GetFont();
    RowStep = FCanvas->FontHeight(Font);
    FCanvas->SetFont(Font);
    ValueMinWidth = 12 * FCanvas->TextWidth("0");
    for (TFont* F : {FControl->GetFontBoolOperator(), FControl->GetFontItem(), FControl->GetFontCondition()})
        RowStep = std::max(RowStep, FCanvas->FontHeight(F));
    // The default editor is measured with a sample text, so that a row is high enough for an
    // editor as well as for each label font.
    FControl->GetValueStyle()->SetFont(FControl->GetFontValue());
    TSize EditSize{0, 0};
    FControl->GetDefaultProperties()->GetEditSize(FCanvas.get(), FControl->GetValueStyle(), true, Variant("Yy"),
                                                  EditSize, TcxEditSizeProperties{});
    // Half the height is added as spacing: a tallest item of 20 gives rows of 30.
    RowStep = MulDiv(std::max<Integer>(RowStep, EditSize.cy), 3, 2);

    const TRect Client = FControl->GetClientBounds();
    // Row 0 starts above the client area by the scrolled rows, which puts row TopRow at its top.
    // With TopRow = 2, RowStep = 30 and Client.Top = 2, row 0 is at -58 and row 2 at 2.
    TRect R = Rect(Client.Left - FControl->GetLeftPos(), Client.Top - FControl->GetTopRow() * RowStep,
                   Client.Right, Client.Top - FControl->GetTopRow() * RowStep + RowStep);
    WidestRow = 0;
    // Rows scrolled out of view are laid out too, since WidestRow has to cover them all.
    for (Integer I = 0; I < FControl->GetRowCount(); ++I) {
        TcxCustomRowViewInfo* Row = FControl->GetRow(I);
        LayoutRow(Row, R);
        R.Top += RowStep;
        R.Bottom += RowStep;
    }
    // After the loop R is the free row below the last one, and the add-condition button goes there
    // at the last row's indent. At least one row must exist.
    const Integer L = FControl->GetRow(FControl->GetRowCount() - 1)->Indent;
    FCanvas->SetFont(Font);
    const Integer W = FCanvas->TextWidth(NewConditionText + "00");
    NewConditionBounds = Centred(R.Left + L + 4, W, RowStep - 4, R);
    WidestRow = std::max(WidestRow, W + L + 4);
    // Comes last because the focus rectangle is taken from the bounds just computed.
    CalculateHotState();
}

// Returns true only when the state of the add-condition button changed; a moved focus rectangle is
// not reported. Without items the focus rectangle surrounds the whole client area.
bool TcxFilterControlViewInfo::CalculateHotState() {
    const TcxButtonState Old = AddConditionState;
    AddConditionState = StateOf(nullptr, rpAddCondition);
    if (!FControl->HasItems())
        FocusRect = Grown(FControl->GetClientBounds(), -2);
    else
        FocusRect = PartBounds(FControl->FocusedInfo);
    return Old != AddConditionState;
}

void TcxFilterControlViewInfo::Paint(TcxCanvas* ACanvas) {
    FPainter->Paint(ACanvas);
}

// Gives an empty rectangle for buttons, for a part that does not fit the kind of row, and for a
// value index out of range, so no focus rectangle is drawn there. A null row is allowed, as
// dynamic_cast then yields null.
TRect TcxFilterControlViewInfo::PartBounds(const TcxFilterRowPartInfo& AInfo) {
    auto* Group = dynamic_cast<TcxGroupViewInfo*>(AInfo.Row);
    auto* Condition = dynamic_cast<TcxConditionViewInfo*>(AInfo.Row);
    switch (AInfo.Part) {
    case rpBoolOperator:
        if (Group) return Grown(Group->BoolOperatorBounds, 1);
        break;
    case rpItem:
        if (Condition) return Grown(Condition->ItemBounds, 1);
        break;
    case rpOperator:
        if (Condition) return Grown(Condition->OperatorBounds, 1);
        break;
    case rpValue:
        if (Condition && AInfo.ValueIndex >= 0 && AInfo.ValueIndex < Condition->GetValues()->GetCount())
            return Grown(Condition->GetValues()->GetValue(AInfo.ValueIndex)->ValueBounds, 1);
        break;
    default:
        break;
    }
    return TRect{};
}

// Lays out one row again in its present place, for changes that leave the row order alone.
// WidestRow can grow here but not shrink; only Calculate resets it.
void TcxFilterControlViewInfo::CalculateRow(TcxCustomRowViewInfo* ARow) {
    LayoutRow(ARow, ARow->RowBounds);
}

// The order matters: RowBounds and Indent place the button, and the button's right edge places all
// that follows.
void TcxFilterControlViewInfo::LayoutRow(TcxCustomRowViewInfo* ARow, const TRect& R) {
    ARow->RowBounds = R;
    // Each level indents by one row height, so level 2 with rows of 30 starts 60 pixels in.
    ARow->Indent = Height(R) * ARow->GetLevel();
    FCanvas->SetFont(FControl->GetFont());
    const AnsiString Caption = ARow->GetButtonCaption();
    // The root's button is sized to its caption plus two digits of padding. The other buttons get
    // one digit width per character, so captions of equal length give equal widths.
    const Integer ButtonWidth = ARow->GetParent()
                                    ? FCanvas->TextWidth("0") * static_cast<Integer>(Caption.size())
                                    : FCanvas->TextWidth(Caption + "00");
    ARow->ButtonBounds = Centred(R.Left + ARow->Indent + 4, ButtonWidth, Height(R) - 4, R);
    ARow->ButtonDrawState = StateOf(ARow, rpButton);
    Integer RowWidth = Width(ARow->ButtonBounds) + ARow->Indent + 5;
    if (auto* G = dynamic_cast<TcxGroupViewInfo*>(ARow))
        RowWidth += LayoutGroup(G);
    else if (auto* C = dynamic_cast<TcxConditionViewInfo*>(ARow))
        RowWidth += LayoutCondition(C);
    WidestRow = std::max(WidestRow, RowWidth);
}

Integer TcxFilterControlViewInfo::LayoutGroup(TcxGroupViewInfo* AGroup) {
    const TRect& R = AGroup->RowBounds;
    AGroup->BoolOperatorCaption = GetFilterBoolOperatorText(AGroup->BoolOperator);
    TSize S = TextSize(FControl->GetFontBoolOperator(), AGroup->BoolOperatorCaption);
    AGroup->BoolOperatorBounds = Centred(AGroup->ButtonBounds.Right + 8, S.cx + 2, S.cy + 2, R);
    S = TextSize(FControl->GetFont(), AGroup->GroupText);
    AGroup->GroupTextBounds = Centred(AGroup->BoolOperatorBounds.Right + 8, S.cx + 2, S.cy + 2, R);
    // The 16 is the sum of the two gaps of 8, one before each part.
    return Width(AGroup->BoolOperatorBounds) + Width(AGroup->GroupTextBounds) + 16;
}

Integer TcxFilterControlViewInfo::LayoutCondition(TcxConditionViewInfo* ACondition) {
    const TRect& R = ACondition->RowBounds;
    TSize S = TextSize(FControl->GetFontItem(), ACondition->ItemTitle);
    ACondition->ItemBounds = Centred(ACondition->ButtonBounds.Right + 8, S.cx + 2, S.cy + 2, R);
    ACondition->OperatorCaption = ACondition->GetOperatorText();
    S = TextSize(FControl->GetFontCondition(), ACondition->OperatorCaption);
    ACondition->OperatorBounds = Centred(ACondition->ItemBounds.Right + 8, S.cx + 2, S.cy + 2, R);
    LayoutValues(ACondition);
    Integer ValuesWidth = 0;
    TcxValuesViewInfo* Values = ACondition->GetValues();
    // The values' width runs from the operator's right edge, so it already includes the gaps
    // between them. For a list it ends at the plus button, otherwise at the last value.
    if (ACondition->HasValues() && Values->GetCount() > 0) {
        const Integer Right = IsInListOperator(ACondition->Operator)
                                  ? Values->PlusBounds.Right
                                  : Values->GetValue(Values->GetCount() - 1)->ValueBounds.Right;
        ValuesWidth = Right - ACondition->OperatorBounds.Right;
    }
    return Width(ACondition->ItemBounds) + Width(ACondition->OperatorBounds) + ValuesWidth + 16;
}

// Places the values after the operator and prepares an editor view info for each. The editor
// properties may serve several values, so whatever is changed on them for measuring is put back
// before the next value.
void TcxFilterControlViewInfo::LayoutValues(TcxConditionViewInfo* ACondition) {
    TcxValuesViewInfo* Values = ACondition->GetValues();
    Values->PlusBounds = TRect{};
    Values->Separator.clear();
    // Bounds from an earlier operator are cleared, or the hidden values could still be hit by the
    // mouse.
    if (!ACondition->HasValues()) {
        for (Integer I = 0; I < Values->GetCount(); ++I)
            Values->GetValue(I)->ValueBounds = TRect{};
        return;
    }
    const TRect& R = ACondition->RowBounds;
    TFont* ValueFont = FControl->GetFontValue();
    const TcxConditionOperator O = ACondition->Operator;
    Integer X = ACondition->OperatorBounds.Right + 8;
    if (IsBetweenOperator(O)) {
        Values->Separator = LoadResString(&cxSFilterAndCaption);
    } else if (IsInListOperator(O)) {
        // Leaves room for the opening bracket, which PaintValues draws 4 pixels after the
        // operator.
        X += TextSize(ValueFont, "(").cx;
        Values->Separator = ", ";
    }
    FControl->GetValueStyle()->SetFont(ValueFont);
    for (Integer I = 0; I < Values->GetCount(); ++I) {
        TcxValueInfo* V = Values->GetValue(I);
        const bool Null = VarIsNull(V->Value);
        // A null value is shown as the null string, which the column's own editor might not
        // accept, so the default editor takes it. That editor also steps in when the column has
        // none.
        TcxCustomEditProperties* P = Null || !ACondition->GetValueEditorProperties()
                                         ? FControl->GetDefaultProperties()
                                         : ACondition->GetValueEditorProperties();
        Variant Shown =
            Null ? Variant(FControl->GetNullString())
                 : (ACondition->Helper && ACondition->Helper->UsesDisplayText() ? Variant(V->ValueCaption)
                                                                                : V->Value);
        // Measuring must not reach the column's provider nor signal changes.
        TcxCustomEditDefaultValuesProvider* Provider = P->GetDefaultValuesProvider();
        P->SetDefaultValuesProvider(nullptr);
        P->BeginUpdate();
        // Only drop-down and spin values keep their buttons; the others are
        // laid out as if they had none.
        std::vector<TcxEditButton*> Hidden;
        if (!(ACondition->Helper ? ACondition->Helper->KeepsButtons(P)
                                 : cxFilterEditHelperClass<TcxFilterTextEditHelper>()->KeepsButtons(P)))
            for (int B = 0; B < P->GetButtons()->GetCount(); ++B)
                if (TcxEditButton* Button = P->GetButtons()->GetItem(B); Button && Button->GetVisible()) {
                    Button->SetVisible(false);
                    // Only buttons that were visible are remembered, so that restoring does not
                    // reveal one that was hidden before.
                    Hidden.push_back(Button);
                }
        // Runs at the end of each pass, also when an exception leaves it. Data is declared later
        // and so destroyed earlier, while the buttons are still hidden. They are shown again
        // inside the update, before EndUpdate closes it.
        ScopeGuard Restore([&] {
            for (TcxEditButton* Button : Hidden)
                Button->SetVisible(true);
            P->EndUpdate(false);
            P->SetDefaultValuesProvider(Provider);
        });
        TSize Size{0, 0};
        try {
            P->GetEditSize(FCanvas.get(), FControl->GetValueStyle(), true, Shown, Size, TcxEditSizeProperties{});
        } catch (const Exception&) {
            // A value the editor cannot show is measured as empty text.
            Size = TSize{0, 0};
        }
        const bool Active = IsActiveValue(ACondition, I);
        // Keeps room for an editor even when the text is short or empty. The values after it move
        // right accordingly.
        if (Active) Size.cx = std::max<Integer>(Size.cx, ValueMinWidth);
        V->ValueBounds = Centred(X, Size.cx, Size.cy, R);
        // The style is shared by all values, so both settings must be made for each one before its
        // view data is created.
        FControl->GetValueStyle()->SetButtonTransparency(Active ? ebtNone : ebtHideInactive);
        FControl->GetValueStyle()->SetColor(Active ? clWindow : FControl->GetColor());
        std::unique_ptr<TcxCustomEditViewData> Data(P->CreateEditViewData(FControl->GetValueStyle(), true));
        // Stored before it is filled, so that PaintValues finds a view info even if the calls
        // below throw.
        V->SetViewInfo(P->CreateViewInfo());
        try {
            Data->EditValueToDrawValue(FCanvas.get(), Shown, V->GetViewInfo());
            Data->Calculate(FCanvas.get(), V->ValueBounds, TPoint{-1, -1}, mbLeft, TShiftState{},
                            V->GetViewInfo(), false);
        } catch (const Exception&) {
            // Drawn empty rather than not at all.
        }
        // In a list, with the operator ending at 200 and a bracket 5 wide, the first value starts
        // at 213. If it is 40 wide and the separator 6, the next one starts at 213 + 40 + 6 + 8 =
        // 267.
        X +=
            Width(V->ValueBounds) +
            (IsBetweenOperator(O) || IsInListOperator(O) ? TextSize(ValueFont, Values->Separator).cx + 8 : 4);
    }
    if (IsInListOperator(O) && Values->GetCount() > 0) {
        const TRect& Last = Values->GetValue(Values->GetCount() - 1)->ValueBounds;
        // The button starts one digit width after the closing bracket, so it depends on the last
        // value's final bounds.
        Values->PlusBounds = Centred(Last.Right + TextSize(ValueFont, ")0").cx, TextSize(ValueFont, "000").cx,
                                     Height(R) - 4, R);
        Values->PlusState = StateOf(ACondition, rpAddValue);
    }
}

// The result has a row even on a miss: the focused one, or the root if none is focused. The part
// changes only when a part is really hit.
TcxFilterRowPartInfo TcxFilterControlViewInfo::GetHitInfo(TShiftState AShift, const TPoint& P) {
    TcxFilterRowPartInfo Info;
    Info.MousePos = P;
    Info.Shift = AShift;
    Info.Row = FControl->GetFocusedRow() ? FControl->GetFocusedRow() : FControl->GetRoot();
    if (!Contains(FControl->GetClientBounds(), P)) return Info;
    // This button lies below the last row and belongs to none, so it is tested before the rows.
    if (Contains(NewConditionBounds, P)) {
        Info.Part = rpAddCondition;
        return Info;
    }
    // Rows before TopRow lie above the client area and cannot be hit.
    for (Integer I = std::max<Integer>(FControl->GetTopRow(), 0); I < FControl->GetRowCount(); ++I) {
        TcxCustomRowViewInfo* Row = FControl->GetRow(I);
        if (!Contains(Row->RowBounds, P)) continue;
        Info.Row = Row;
        if (Contains(Row->ButtonBounds, P)) {
            Info.Part = rpButton;
        } else if (auto* G = dynamic_cast<TcxGroupViewInfo*>(Row)) {
            if (Contains(G->BoolOperatorBounds, P)) Info.Part = rpBoolOperator;
        } else if (auto* C = dynamic_cast<TcxConditionViewInfo*>(Row)) {
            if (Contains(C->ItemBounds, P))
                Info.Part = rpItem;
            else if (Contains(C->OperatorBounds, P))
                Info.Part = rpOperator;
            else if (Contains(C->GetValues()->PlusBounds, P))
                Info.Part = rpAddValue;
            else
                for (Integer V = 0; V < C->GetValues()->GetCount(); ++V)
                    if (Contains(C->GetValues()->GetValue(V)->ValueBounds, P)) {
                        Info.Part = rpValue;
                        Info.ValueIndex = V;
                        break;
                    }
        }
        // Rows do not overlap, so the search ends at the first one that contains the point, even
        // if the point falls between its parts.
        break;
    }
    return Info;
}


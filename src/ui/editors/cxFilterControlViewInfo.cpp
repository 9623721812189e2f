#include "ui/editors/cxFilterControlViewInfo.h"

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
const TResStringRec cxSFilterAndCaption = {0, "cxSFilterAndCaption", "and"};

namespace {

Integer Width(const TRect& R) {
    return R.Right - R.Left;
}

Integer Height(const TRect& R) {
    return R.Bottom - R.Top;
}

bool Contains(const TRect& R, const TPoint& P) {
    return P.x >= R.Left && P.x < R.Right && P.y >= R.Top && P.y < R.Bottom;
}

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
    static const TResStringRec* const Texts[4] = {&cxSFilterBoolOperatorAndText, &cxSFilterBoolOperatorOrText,
                                                  &cxSFilterBoolOperatorNotAndText,
                                                  &cxSFilterBoolOperatorNotOrText};
    return AKind <= fboNotOr ? LoadResString(Texts[AKind]) : AnsiString();
}

TcxFilterControlViewInfo::TcxFilterControlViewInfo(TcxCustomFilterControl* AControl)
    : FControl(AControl), FBitmap(std::make_unique<TBitmap>()),
      FCanvas(std::make_unique<TcxCanvas>(FBitmap->GetCanvas())),
      FValueStyle(AControl->GetDefaultProperties()->CreateStyle(nullptr, true)) {
    NewConditionText = LoadResString(&cxSFilterFooterAddCondition);
}

TcxFilterControlViewInfo::~TcxFilterControlViewInfo() = default;

TSize TcxFilterControlViewInfo::TextSize(TFont* AFont, const AnsiString& AText) {
    FCanvas->SetFont(AFont);
    return FCanvas->TextExtent(AText);
}

TRect TcxFilterControlViewInfo::Centred(Integer ALeft, Integer AWidth, Integer AHeight,
                                        const TRect& ARow) const {
    const Integer Top = ARow.Top + (Height(ARow) - AHeight) / 2;
    return Bounds(ALeft, Top, AWidth, AHeight);
}

TcxButtonState TcxFilterControlViewInfo::StateOf(TcxCustomRowViewInfo* ARow, TcxFilterRowPart APart) {
    if (!Enabled) return cxbsDisabled;
    const TcxFilterRowPartInfo& F = FControl->FocusedInfo;
    if (F.Part == APart && (APart == rpAddCondition || F.Row == ARow)) return cxbsDefault;
    const TcxFilterRowPartInfo& H = FControl->HotInfo;
    if (FControl->IsHotTrackActive() && H.Part == APart && (APart == rpAddCondition || H.Row == ARow))
        return cxbsHot;
    return cxbsNormal;
}

bool TcxFilterControlViewInfo::IsActiveValue(TcxConditionViewInfo* ACondition, Integer AIndex) {
    const TcxFilterRowPartInfo& H = FControl->HotInfo;
    if (FControl->IsHotTrackActive() && H.Part == rpValue && H.Row == ACondition && H.ValueIndex == AIndex)
        return true;
    const TcxFilterRowPartInfo& F = FControl->FocusedInfo;
    return FControl->Focused() && F.Part == rpValue && F.Row == ACondition && F.ValueIndex == AIndex;
}

void TcxFilterControlViewInfo::Calculate() {
    FBitmap->SetSize(std::max(FControl->GetWidth(), 1), std::max(FControl->GetHeight(), 1));
    Enabled = FControl->HasItems() && FControl->GetEnabled();
    TFont* Font = FControl->GetFont();
    RowStep = FCanvas->FontHeight(Font);
    FCanvas->SetFont(Font);
    ValueMinWidth = 12 * FCanvas->TextWidth("0");
    for (TFont* F : {FControl->GetFontBoolOperator(), FControl->GetFontItem(), FControl->GetFontCondition()})
        RowStep = std::max(RowStep, FCanvas->FontHeight(F));
    FValueStyle->SetFont(FControl->GetFontValue());
    TSize EditSize{0, 0};
    FControl->GetDefaultProperties()->GetEditSize(FCanvas.get(), FValueStyle.get(), true, Variant("Yy"),
                                                  EditSize, TcxEditSizeProperties{});
    RowStep = MulDiv(std::max<Integer>(RowStep, EditSize.cy), 3, 2);

    const TRect Client = FControl->GetClientBounds();
    TRect R = Rect(Client.Left - FControl->GetLeftPos(), Client.Top - FControl->GetTopRow() * RowStep,
                   Client.Right, Client.Top - FControl->GetTopRow() * RowStep + RowStep);
    WidestRow = 0;
    for (Integer I = 0; I < FControl->GetRowCount(); ++I) {
        TcxCustomRowViewInfo* Row = FControl->GetRow(I);
        LayoutRow(Row, R);
        R.Top += RowStep;
        R.Bottom += RowStep;
    }
    const Integer L = FControl->GetRow(FControl->GetRowCount() - 1)->Indent;
    FCanvas->SetFont(Font);
    const Integer W = FCanvas->TextWidth(NewConditionText + "00");
    NewConditionBounds = Centred(R.Left + L + 4, W, RowStep - 4, R);
    WidestRow = std::max(WidestRow, W + L + 4);
    AddConditionState = StateOf(nullptr, rpAddCondition);
    if (!FControl->HasItems())
        FocusRect = Grown(Client, -2);
    else
        FocusRect = PartBounds(FControl->FocusedInfo);
}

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

void TcxFilterControlViewInfo::CalculateRow(TcxCustomRowViewInfo* ARow) {
    LayoutRow(ARow, ARow->RowBounds);
}

void TcxFilterControlViewInfo::LayoutRow(TcxCustomRowViewInfo* ARow, const TRect& R) {
    ARow->RowBounds = R;
    ARow->Indent = Height(R) * ARow->GetLevel();
    FCanvas->SetFont(FControl->GetFont());
    const AnsiString Caption = ARow->GetButtonCaption();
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
    if (ACondition->HasValues() && Values->GetCount() > 0) {
        const Integer Right = IsInListOperator(ACondition->Operator)
                                  ? Values->PlusBounds.Right
                                  : Values->GetValue(Values->GetCount() - 1)->ValueBounds.Right;
        ValuesWidth = Right - ACondition->OperatorBounds.Right;
    }
    return Width(ACondition->ItemBounds) + Width(ACondition->OperatorBounds) + ValuesWidth + 16;
}

void TcxFilterControlViewInfo::LayoutValues(TcxConditionViewInfo* ACondition) {
    TcxValuesViewInfo* Values = ACondition->GetValues();
    Values->PlusBounds = TRect{};
    Values->Separator.clear();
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
        X += TextSize(ValueFont, "(").cx;
        Values->Separator = ", ";
    }
    FValueStyle->SetFont(ValueFont);
    for (Integer I = 0; I < Values->GetCount(); ++I) {
        TcxValueInfo* V = Values->GetValue(I);
        const bool Null = VarIsNull(V->Value);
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
                    Hidden.push_back(Button);
                }
        ScopeGuard Restore([&] {
            for (TcxEditButton* Button : Hidden)
                Button->SetVisible(true);
            P->EndUpdate(false);
            P->SetDefaultValuesProvider(Provider);
        });
        TSize Size{0, 0};
        try {
            P->GetEditSize(FCanvas.get(), FValueStyle.get(), true, Shown, Size, TcxEditSizeProperties{});
        } catch (const Exception&) {
            // A value the editor cannot show is measured as empty text.
            Size = TSize{0, 0};
        }
        const bool Active = IsActiveValue(ACondition, I);
        if (Active) Size.cx = std::max<Integer>(Size.cx, ValueMinWidth);
        V->ValueBounds = Centred(X, Size.cx, Size.cy, R);
        FValueStyle->SetButtonTransparency(Active ? ebtNone : ebtHideInactive);
        FValueStyle->SetColor(Active ? clWindow : FControl->GetColor());
        std::unique_ptr<TcxCustomEditViewData> Data(P->CreateEditViewData(FValueStyle.get(), true));
        V->SetViewInfo(P->CreateViewInfo());
        try {
            Data->EditValueToDrawValue(FCanvas.get(), Shown, V->GetViewInfo());
            Data->Calculate(FCanvas.get(), V->ValueBounds, TPoint{-1, -1}, mbLeft, TShiftState{},
                            V->GetViewInfo(), false);
        } catch (const Exception&) {
            // Drawn empty rather than not at all.
        }
        X +=
            Width(V->ValueBounds) +
            (IsBetweenOperator(O) || IsInListOperator(O) ? TextSize(ValueFont, Values->Separator).cx + 8 : 4);
    }
    if (IsInListOperator(O) && Values->GetCount() > 0) {
        const TRect& Last = Values->GetValue(Values->GetCount() - 1)->ValueBounds;
        Values->PlusBounds = Centred(Last.Right + TextSize(ValueFont, ")0").cx, TextSize(ValueFont, "000").cx,
                                     Height(R) - 4, R);
        Values->PlusState = StateOf(ACondition, rpAddValue);
    }
}

TcxFilterRowPartInfo TcxFilterControlViewInfo::GetHitInfo(TShiftState AShift, const TPoint& P) {
    TcxFilterRowPartInfo Info;
    Info.MousePos = P;
    Info.Shift = AShift;
    Info.Row = FControl->GetFocusedRow() ? FControl->GetFocusedRow() : FControl->GetRoot();
    if (!Contains(FControl->GetClientBounds(), P)) return Info;
    if (Contains(NewConditionBounds, P)) {
        Info.Part = rpAddCondition;
        return Info;
    }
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
        break;
    }
    return Info;
}

// --- painting --------------------------------------------------------------------------------

namespace {

// The 8 x 8 checkerboard of the dotted level lines: a pixel is set where the
// parities of x and y are equal.
HBRUSH LevelLineBrush() {
    static HBRUSH Brush = [] {
        const WORD Rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        HBITMAP Pattern = CreateBitmap(8, 8, 1, 1, Rows);
        HBRUSH B = CreatePatternBrush(Pattern);
        DeleteObject(Pattern);
        return B;
    }();
    return Brush;
}

bool Intersects(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

} // namespace

void TcxFilterControlViewInfo::PaintText(TFont* AFont, Integer X, Integer Y, const AnsiString& AText) {
    FCanvas->SetFont(AFont);
    SetBkMode(FCanvas->GetHandle(), TRANSPARENT);
    if (!Enabled) {
        FCanvas->GetFont()->SetColor(clBtnHighlight);
        FCanvas->TextOut(X + 1, Y + 1, AText);
        FCanvas->GetFont()->SetColor(clBtnShadow);
    }
    FCanvas->TextOut(X, Y, AText);
}

void TcxFilterControlViewInfo::PaintButton(const TRect& R, const AnsiString& ACaption,
                                           TcxButtonState AState) {
    FCanvas->SetFont(FControl->GetFont());
    FCanvas->SetBrushColor(FControl->GetColor());
    FControl->GetLookAndFeelPainter()->DrawButton(FCanvas.get(), R, ACaption, AState);
}

void TcxFilterControlViewInfo::PaintLevelLines(TcxCustomRowViewInfo* ARow) {
    TcxGroupViewInfo* Parent = ARow->GetParent();
    if (!FControl->GetShowLevelLines() || !Parent) return;
    HDC DC = FCanvas->GetHandle();
    SetBkColor(DC, ColorToRGB(cl3DDkShadow));
    SetTextColor(DC, ColorToRGB(FControl->GetColor()));
    const Integer HalfButton = (ARow->ButtonBounds.Right - ARow->ButtonBounds.Left) / 2;
    const Integer H = Height(ARow->RowBounds) / 2;
    const Integer Top = ARow->RowBounds.Top;
    auto Fill = [&](Integer L, Integer T, Integer W, Integer Hh) {
        const TRect R = Bounds(L, T, W, Hh);
        FillRect(DC, &R, LevelLineBrush());
    };
    auto IsLast = [](TcxCustomRowViewInfo* R) {
        TcxGroupViewInfo* G = R->GetParent();
        return !G || G->GetRow(G->GetRowCount() - 1) == R;
    };
    const Integer X = Parent->ButtonBounds.Left + HalfButton;
    Fill(X, Top, 1, H);
    if (!IsLast(ARow)) Fill(X, Top + H, 1, H + 1);
    Fill(X, Top + H, ARow->ButtonBounds.Left - 3 - X, 1);
    for (TcxCustomRowViewInfo* A = Parent; A->GetParent(); A = A->GetParent())
        if (!IsLast(A)) Fill(A->GetParent()->ButtonBounds.Left + HalfButton, Top, 1, Height(ARow->RowBounds));
}

void TcxFilterControlViewInfo::PaintRow(TcxCustomRowViewInfo* ARow) {
    FCanvas->FillRect(ARow->RowBounds, FControl->GetColor());
    PaintButton(ARow->ButtonBounds, ARow->GetButtonCaption(),
                static_cast<TcxButtonState>(ARow->ButtonDrawState));
    if (auto* G = dynamic_cast<TcxGroupViewInfo*>(ARow)) {
        PaintText(FControl->GetFont(), G->GroupTextBounds.Left, G->GroupTextBounds.Top + 1, G->GroupText);
        PaintText(FControl->GetFontBoolOperator(), G->BoolOperatorBounds.Left + 1,
                  G->BoolOperatorBounds.Top + 1, G->BoolOperatorCaption);
    } else if (auto* C = dynamic_cast<TcxConditionViewInfo*>(ARow)) {
        PaintText(FControl->GetFontItem(), C->ItemBounds.Left + 1, C->ItemBounds.Top + 1, C->ItemTitle);
        PaintText(FControl->GetFontCondition(), C->OperatorBounds.Left + 1, C->OperatorBounds.Top + 1,
                  C->OperatorCaption);
        TcxValuesViewInfo* Values = C->GetValues();
        if (C->HasValues()) {
            const Integer Count = Values->GetCount();
            for (Integer I = 0; I < Count; ++I)
                if (TcxCustomEditViewInfo* E = Values->GetValue(I)->GetViewInfo()) E->Paint(FCanvas.get());
            const bool Between = C->Operator == coBetween || C->Operator == coNotBetween;
            const bool InList = C->Operator == coInList || C->Operator == coNotInList;
            for (Integer I = 0; I + 1 < Count && (Between || InList); ++I) {
                const TRect& B = Values->GetValue(I)->ValueBounds;
                if (Between)
                    PaintText(FControl->GetFontCondition(), B.Right + 4, B.Top + 1, Values->Separator);
                else
                    PaintText(FControl->GetFontValue(), B.Right + 2, B.Top + 1, Values->Separator);
            }
            if (InList && Count > 0) {
                const TRect& Last = Values->GetValue(Count - 1)->ValueBounds;
                PaintText(FControl->GetFontValue(), C->OperatorBounds.Right + 4, C->OperatorBounds.Top, "(");
                PaintText(FControl->GetFontValue(), Last.Right + 3, Last.Top + 1, ")");
                PaintButton(Values->PlusBounds, "+", static_cast<TcxButtonState>(Values->PlusState));
            }
        }
    }
    PaintLevelLines(ARow);
}

void TcxFilterControlViewInfo::Paint(TcxCanvas* ACanvas) {
    const TRect Client = FControl->GetClientBounds();
    FCanvas->FillRect(Client, FControl->GetColor());
    const TRect Surface = Rect(0, 0, FControl->GetWidth(), FControl->GetHeight());
    for (Integer I = std::max<Integer>(FControl->GetTopRow(), 0); I < FControl->GetRowCount(); ++I) {
        TcxCustomRowViewInfo* Row = FControl->GetRow(I);
        if (Intersects(Row->RowBounds, Surface)) PaintRow(Row);
        if (Row->RowBounds.Top > Client.Bottom) break;
    }
    PaintButton(NewConditionBounds, NewConditionText, AddConditionState);
    if (FocusRect.Right > FocusRect.Left && FControl->Focused()) FCanvas->DrawFocusRect(FocusRect);
    FControl->GetLookAndFeelPainter()->DrawControlBorder(FCanvas.get(), FControl->GetBounds());
    BitBlt(ACanvas->GetHandle(), 0, 0, FControl->GetWidth(), FControl->GetHeight(), FCanvas->GetHandle(), 0,
           0, SRCCOPY);
}

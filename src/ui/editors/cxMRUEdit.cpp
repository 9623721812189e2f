#include "ui/editors/cxMRUEdit.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditRegisteredProperties.h"

namespace {

const bool MRUEditRegistered = [] {
    RegisterEditProperties(TcxMRUEditProperties::ClassRef(), &scxSEditRepositoryMRUItem);
    return true;
}();

constexpr int EllipsisButton = 1;

// The button at Index; none when the buttons were cleared or are fewer.
TcxEditButton* ButtonAt(TcxEditButtons* Buttons, int Index) {
    return Index >= 0 && Index < Buttons->GetCount() ? Buttons->GetItem(Index) : nullptr;
}

} // namespace

// --- properties

TcxCustomMRUEditProperties::TcxCustomMRUEditProperties(TPersistent* AOwner)
    : TcxCustomComboBoxProperties(AOwner) {
    (void)MRUEditRegistered;
    auto* B = static_cast<TcxEditButton*>(GetButtons()->Add());
    FGlyphButtonIndex = EllipsisButton;
    B->SetKind(bkEllipsis);
    B->SetDefault(true);
    SetDropDownListStyle(lsEditList);
}

void TcxCustomMRUEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomMRUEditProperties*>(Source);
    if (!S) {
        TcxCustomComboBoxProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(true); });
    TcxCustomComboBoxProperties::Assign(Source);
    SetMaxItemCount(S->GetMaxItemCount());
    SetShowEllipsis(S->GetShowEllipsis());
    OnButtonClick = S->OnButtonClick;
}

const TComponentMeta* TcxCustomMRUEditProperties::GetContainerClass() {
    return TcxCustomMRUEdit::ClassRef();
}

void TcxCustomMRUEditProperties::CopyRuntimeDataTo(TcxCustomEditProperties* Properties) {
    if (auto* Target = dynamic_cast<TcxCustomMRUEditProperties*>(Properties))
        Target->GetLookupItems()->Assign(GetLookupItems());
}

void TcxCustomMRUEditProperties::SetMaxItemCount(int Value) {
    if (Value < 0) Value = 0;
    if (FMaxItemCount == Value) return;
    FMaxItemCount = Value;
    TrimItems();
    Changed();
}

void TcxCustomMRUEditProperties::SetShowEllipsis(bool Value) {
    if (FShowEllipsis == Value) return;
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(true); });
    FShowEllipsis = Value;
    if (TcxEditButton* B = ButtonAt(GetButtons(), EllipsisButton)) B->SetVisible(Value);
    // The glyph moves to the button that now wears it.
    TcxEditButton* From = ButtonAt(GetButtons(), FGlyphButtonIndex);
    FGlyphButtonIndex = Value ? EllipsisButton : 0;
    TcxEditButton* To = ButtonAt(GetButtons(), FGlyphButtonIndex);
    if (From && To && From != To && From->HasGlyph()) {
        To->SetGlyph(From->GetGlyph());
        From->SetGlyph(nullptr);
        From->SetKind(From == ButtonAt(GetButtons(), 0) ? bkDown : bkEllipsis);
    }
}

void TcxCustomMRUEditProperties::TrimItems() {
    if (FMaxItemCount <= 0) return;
    TStrings* Items = GetLookupItems();
    while (Items->GetCount() > FMaxItemCount)
        Items->Delete(Items->GetCount() - 1);
}

void TcxMRUEditProperties::Published(TPublisher& P) {
    using C = TcxCustomComboBoxProperties;
    using R = TcxCustomMRUEditProperties;
    using T = TcxCustomTextEditProperties;
    using M = TcxCustomMaskEditProperties;
    using D = TcxCustomDropDownEditProperties;
    using E = TcxCustomEditProperties;
    P.Prop("Alignment", &T::GetAlignment, &T::SetAlignment).Stored(&T::IsAlignmentStored);
    P.Prop("AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect).Default(true);
    P.Prop("BeepOnError", &T::BeepOnError, &T::BeepOnError).Default(false);
    P.Prop("ButtonGlyph", &D::GetButtonGlyph, &D::SetButtonGlyph);
    P.Prop("CaseInsensitive", &M::GetCaseInsensitive, &M::SetCaseInsensitive).Default(true);
    P.Prop("CharCase", &T::GetCharCase, &T::SetCharCase).Default(ecNormal);
    P.Prop("ClickKey", &E::ClickKey, &E::ClickKey).Default(16397);
    P.Prop("DropDownAutoWidth", &D::GetPopupAutoSize, &D::SetPopupAutoSize).Default(true);
    P.Prop("DropDownListStyle", &C::GetDropDownListStyle, &C::SetDropDownListStyle).Default(lsEditList);
    P.Prop("DropDownRows", &C::GetDropDownRows, &C::SetDropDownRows).Default(8);
    P.Prop("DropDownSizeable", &D::GetPopupSizeable, &D::SetPopupSizeable).Default(false);
    P.Prop("DropDownWidth", &D::GetPopupWidth, &D::SetPopupWidth).Default(0);
    P.Prop("HideSelection", &T::GetHideSelection, &T::SetHideSelection).Default(true);
    P.Prop("IgnoreMaskBlank", &M::GetIgnoreMaskBlank, &M::SetIgnoreMaskBlank).Default(false);
    P.Prop("ImmediateDropDown", &D::GetImmediateDropDown, &D::SetImmediateDropDown).Default(true);
    P.Prop("ImmediatePost", &T::ImmediatePost, &T::ImmediatePost).Default(false);
    P.Prop("ImmediateUpdateText", &T::GetImmediateUpdateText, &T::SetImmediateUpdateText).Default(false);
    P.Prop("ItemHeight", &C::GetItemHeight, &C::SetItemHeight).Default(0);
    P.Prop("LookupItems", &T::GetLookupItems, &T::SetLookupItems);
    P.Prop("MaskKind", &M::GetMaskKind, &M::SetMaskKind).Default(emkStandard);
    P.Prop("EditMask", &M::GetEditMask, &M::SetEditMask).Stored(&M::IsEditMaskStored);
    P.Prop("MaxItemCount", &R::GetMaxItemCount, &R::SetMaxItemCount).Default(0);
    P.Prop("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Stored(&T::IsMaxLengthStored);
    P.Prop("OEMConvert", &T::GetOEMConvert, &T::SetOEMConvert).Default(false);
    P.Prop("PopupAlignment", &D::GetPopupAlignment, &D::SetPopupAlignment).Default(taLeftJustify);
    P.Prop("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored(&T::IsReadOnlyStored);
    P.Prop("Revertable", &C::GetRevertable, &C::SetRevertable).Default(false);
    P.Prop("ShowEllipsis", &R::GetShowEllipsis, &R::SetShowEllipsis).Default(true);
    P.Prop("UseLeftAlignmentOnEditing", &T::GetUseLeftAlignmentOnEditing, &T::SetUseLeftAlignmentOnEditing)
        .Stored(&T::IsUseLeftAlignmentOnEditingStored);
    P.Prop("ValidateOnEnter", &T::ValidateOnEnter, &T::ValidateOnEnter).Default(true);
    P.Prop("OnButtonClick", &R::OnButtonClick, &R::OnButtonClick);
    P.Prop("OnChange", &T::OnChange, &T::OnChange);
    P.Prop("OnCloseUp", &D::OnCloseUp, &D::OnCloseUp);
    P.Prop("OnDrawItem", &C::OnDrawItem, &C::OnDrawItem);
    P.Prop("OnEditValueChanged", &T::OnEditValueChanged, &T::OnEditValueChanged);
    P.Prop("OnInitPopup", &D::OnInitPopup, &D::OnInitPopup);
    P.Prop("OnMeasureItem", &C::OnMeasureItem, &C::OnMeasureItem);
    P.Prop("OnPopup", &D::OnPopup, &D::OnPopup);
    P.Prop("OnValidate", &T::OnValidate, &T::OnValidate);
}

// --- editor

TcxCustomMRUEdit::TcxCustomMRUEdit(TComponent* AOwner)
    : TcxCustomComboBox(AOwner, TcxMRUEditProperties::ClassRef()) {}

void TcxCustomMRUEdit::AddItem(const AnsiString& Text) {
    if (Text.empty()) return;
    TcxCustomMRUEditProperties* P = GetMRUProperties();
    TStrings* Items = P->GetLookupItems();
    const Integer I = Items->IndexOf(Text);
    if (I >= 0) {
        if (I != 0) Items->Move(I, 0);
        return;
    }
    Items->Insert(0, Text);
    P->TrimItems();
}

void TcxCustomMRUEdit::DoEnter() {
    TcxCustomComboBox::DoEnter();
    FTextOnEnter = GetText();
}

void TcxCustomMRUEdit::BeginPostEditValue() {
    TcxCustomEdit::BeginPostEditValue();
    if (!GetLookupItemsScrolling() && CanModify()) AddItem(GetText());
}

bool TcxCustomMRUEdit::Deactivate() {
    const bool Result = TcxCustomComboBox::Deactivate();
    if (GetText() != FTextOnEnter && CanModify()) AddItem(GetText());
    return Result;
}

void TcxCustomMRUEdit::DoButtonClick(int AButtonIndex) {
    if (AButtonIndex != EllipsisButton) return;
    TcxCustomMRUEditProperties* P = GetMRUProperties();
    if (P->OnButtonClick) P->OnButtonClick(this);
}

void TcxCustomMRUEdit::PropertiesChanged(TObject* Sender) {
    TcxCustomMRUEditProperties* P = GetMRUProperties();
    const bool Ellipsis = P->GetShowEllipsis();
    if (TcxEditButton* B = ButtonAt(P->GetButtons(), Ellipsis ? EllipsisButton : 0)) {
        const TcxEditButtonKind Kind =
            !B->HasGlyph() || B->GetGlyph()->GetEmpty() ? (Ellipsis ? bkEllipsis : bkDown) : bkGlyph;
        if (B->GetKind() != Kind) B->SetKind(Kind);
    }
    TcxCustomComboBox::PropertiesChanged(Sender);
}

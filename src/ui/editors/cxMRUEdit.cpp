/*
 * Keeps a combo box's lookup list with the newest text first and manages an ellipsis button beside
 * the drop-down one. The properties object holds the list, its limit and the button state. The
 * editor feeds the list when a value is posted or when it is deactivated with changed text; both
 * paths end in AddItem. Which button carries the glyph follows ShowEllipsis, and the editor
 * settles that button's kind whenever its properties change.
 */
#include "ui/editors/cxMRUEdit.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxEditPublished.h"

namespace {

const bool MRUEditRegistered = [] {
    RegisterEditProperties(TcxMRUEditProperties::ClassRef(), &scxSEditRepositoryMRUItem);
    return true;
}();

// The constructor appends the ellipsis button behind the drop-down button, which sits at index 0.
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
    // Matches FShowEllipsis, which starts as true; SetShowEllipsis keeps the two in step later.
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
    // Runs after the base has copied its part, so a changed limit trims the list as it then
    // stands.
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
    // With 5 items, going from 0 to 3 deletes the last two at once. Raising the limit later does
    // not bring them back.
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
    // When hiding, From is button 1 and To is button 0: the drop-down button takes the glyph and
    // button 1 goes back to bkEllipsis. Showing runs the other way and leaves button 0 as bkDown.
    // To must receive the glyph before From gives it up.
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
    using R = TcxCustomMRUEditProperties;
    using E = TcxCustomEditProperties;
    PublishTextEditProperties(
        P,
        tpAlignment | tpAutoSelect | tpBeepOnError | tpButtonGlyph | tpMaskCase | tpCharCase |
            tpDropDownSize | tpComboList | tpDropDownRows | tpHideSelection | tpImmediateDropDown |
            tpImmediatePost | tpImmediateUpdateText | tpLookupItems | tpMaskKind | tpMaxLength |
            tpOEMConvert | tpPopupAlignment | tpRevertable | tpUseLeftAlignment | tpPopupEvents,
        true, [](TPublisher& P) {
            P.Prop("ClickKey", &E::ClickKey, &E::ClickKey).Default(16397);
            // This default and the next repeat the initial values of FMaxItemCount and
            // FShowEllipsis; change both sides together.
            P.Prop("MaxItemCount", &R::GetMaxItemCount, &R::SetMaxItemCount).Default(0);
            P.Prop("ShowEllipsis", &R::GetShowEllipsis, &R::SetShowEllipsis).Default(true);
            P.Prop("OnButtonClick", &R::OnButtonClick, &R::OnButtonClick);
        });
}

// --- editor

TcxCustomMRUEdit::TcxCustomMRUEdit(TComponent* AOwner)
    : TcxCustomComboBox(AOwner, TcxMRUEditProperties::ClassRef()) {}

void TcxCustomMRUEdit::AddItem(const AnsiString& Text) {
    if (Text.empty()) return;
    TcxCustomMRUEditProperties* P = GetMRUProperties();
    TStrings* Items = P->GetLookupItems();
    // With A, B, C and a limit of 3, adding C gives C, A, B and needs no trim. Adding D gives D,
    // A, B, C, and TrimItems then drops C.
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
    // Names TcxCustomEdit directly, so an override in a class between the two is bypassed.
    TcxCustomEdit::BeginPostEditValue();
    // Stepping through the lookup items must not teach them again, or the list would reorder
    // itself during the scrolling.
    if (!GetLookupItemsScrolling() && CanModify()) AddItem(GetText());
}

bool TcxCustomMRUEdit::Deactivate() {
    const bool Result = TcxCustomComboBox::Deactivate();
    // Compares the text as the base call left it with the text stored by DoEnter; an unchanged
    // text keeps its place in the list.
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
        // A glyph that is assigned but empty counts as none, so the button falls back to its
        // standard picture.
        const TcxEditButtonKind Kind =
            !B->HasGlyph() || B->GetGlyph()->GetEmpty() ? (Ellipsis ? bkEllipsis : bkDown) : bkGlyph;
        if (B->GetKind() != Kind) B->SetKind(Kind);
    }
    TcxCustomComboBox::PropertiesChanged(Sender);
}

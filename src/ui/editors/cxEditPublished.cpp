/*
 * Fills a publisher with named entries, each tying a property or event to the way it is read and
 * written, with a stream default or a stored test where one applies. Edit controls get a fixed set
 * followed by the groups their flags choose, in plain call order. The text editors' properties
 * classes go through a merge instead: shared and own entries are collected in two separate
 * publishers, then moved one by one into the caller's. The merge compares only the front entries
 * of the two lists and sorts nothing, so the call order in the shared list decides the result.
 */
#include "ui/editors/cxEditPublished.h"

#include "platform/rtl/AlignmentTypeInfo.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDropDownEdit.h"

#include <memory>
#include <utility>
#include <vector>

// The groups are appended after the fixed entries rather than merged by name, so Align comes after
// OnStartDock. A value equal to its Default is left out of the stored form, so each Default has to
// match what the control is constructed with; a mismatch would bring the property back with
// another value after loading. That is why AutoSize takes its default from the caller.
void PublishEditControl(TPublisher& P, unsigned Groups, bool AAutoSizeDefault) {
    using C = TcxCustomEdit;
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    P.Prop("Constraints", &TControl::GetConstraints, &C::SetConstraints);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &C::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &C::SetDragMode).Default(dmManual);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    P.Prop("PopupMenu", &C::GetPopupMenu, &C::SetPopupMenu);
    P.Prop("Style", &C::GetStyle, &C::SetEditStyle);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    // Where the same member is given twice, it is read and written directly: no setter runs when
    // the value is assigned.
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Prop("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    if (Groups & epAlign) P.Prop("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
    if (Groups & epAutoSize)
        P.Prop("AutoSize", &TControl::GetAutoSize, &C::SetAutoSize).Default(AAutoSizeDefault);
    if (Groups & epIme) {
        P.Prop("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode).Default(imDontCare);
        P.Prop("ImeName", &TWinControl::GetImeName, &TWinControl::SetImeName);
    }
    if (Groups & epFontAndHint) {
        P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
        P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
        P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    }
    if (Groups & epClick) P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    if (Groups & epDblClick) P.Prop("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
    if (Groups & epContextPopup) P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    if (Groups & epDrag) {
        P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
        P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
        P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
        P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    }
    if (Groups & epEditing) P.Prop("OnEditing", &C::OnEditing, &C::OnEditing);
    if (Groups & epMouseEnterLeave) {
        P.Prop("OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter);
        P.Prop("OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave);
    }
}

namespace {

// The shared entries in merge order: properties, then events, each by name;
// EditMask follows the MaskKind that it is read by.
void PublishSharedTextEntries(TPublisher& P, unsigned Entries, bool AValidateOnEnterDefault) {
    using T = TcxCustomTextEditProperties;
    using M = TcxCustomMaskEditProperties;
    using D = TcxCustomDropDownEditProperties;
    using C = TcxCustomComboBoxProperties;
    // Stored names a test on the object that decides whether the value is written, so there is no
    // constant here to keep in step with the constructor. Entries reached through M, D or C need a
    // properties class derived from that type, so a class may only pass the flags that its
    // ancestors support.
    if (Entries & tpAlignment)
        P.Prop("Alignment", &T::GetAlignment, &T::SetAlignment).Stored(&T::IsAlignmentStored);
    if (Entries & tpAutoSelect) P.Prop("AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect).Default(true);
    if (Entries & tpBeepOnError) P.Prop("BeepOnError", &T::BeepOnError, &T::BeepOnError).Default(false);
    if (Entries & tpButtonGlyph) P.Prop("ButtonGlyph", &D::GetButtonGlyph, &D::SetButtonGlyph);
    if (Entries & tpMaskCase)
        P.Prop("CaseInsensitive", &M::GetCaseInsensitive, &M::SetCaseInsensitive).Default(true);
    if (Entries & tpCharCase) P.Prop("CharCase", &T::GetCharCase, &T::SetCharCase).Default(ecNormal);
    // The flag is tested here and again below, because DropDownListStyle and DropDownRows sort
    // between its entries. tpMaskCase, tpComboList and tpPopupEvents are split for the same
    // reason; gathering a flag's entries in one block would break the name order that the merge
    // relies on.
    if (Entries & tpDropDownSize)
        P.Prop("DropDownAutoWidth", &D::GetPopupAutoSize, &D::SetPopupAutoSize).Default(true);
    if (Entries & tpComboList)
        P.Prop("DropDownListStyle", &C::GetDropDownListStyle, &C::SetDropDownListStyle).Default(lsEditList);
    if (Entries & tpDropDownRows) P.Prop("DropDownRows", &C::GetDropDownRows, &C::SetDropDownRows).Default(8);
    if (Entries & tpDropDownSize) {
        P.Prop("DropDownSizeable", &D::GetPopupSizeable, &D::SetPopupSizeable).Default(false);
        P.Prop("DropDownWidth", &D::GetPopupWidth, &D::SetPopupWidth).Default(0);
    }
    if (Entries & tpEchoMode) P.Prop("EchoMode", &T::GetEchoMode, &T::SetEchoMode).Default(eemNormal);
    if (Entries & tpHideSelection)
        P.Prop("HideSelection", &T::GetHideSelection, &T::SetHideSelection).Default(true);
    if (Entries & tpMaskCase)
        P.Prop("IgnoreMaskBlank", &M::GetIgnoreMaskBlank, &M::SetIgnoreMaskBlank).Default(false);
    if (Entries & tpImmediateDropDown)
        P.Prop("ImmediateDropDown", &D::GetImmediateDropDown, &D::SetImmediateDropDown).Default(true);
    if (Entries & tpImmediatePost)
        P.Prop("ImmediatePost", &T::ImmediatePost, &T::ImmediatePost).Default(false);
    if (Entries & tpImmediateUpdateText)
        P.Prop("ImmediateUpdateText", &T::GetImmediateUpdateText, &T::SetImmediateUpdateText).Default(false);
    if (Entries & tpComboList) P.Prop("ItemHeight", &C::GetItemHeight, &C::SetItemHeight).Default(0);
    if (Entries & tpLookupItems) P.Prop("LookupItems", &T::GetLookupItems, &T::SetLookupItems);
    if (Entries & tpLookupItemsSorted)
        P.Prop("LookupItemsSorted", &T::GetLookupItemsSorted, &T::SetLookupItemsSorted).Default(false);
    // The pair is the one exception to name order. The merge copes with it because it meets
    // MaskKind first: an own entry starting with K goes in ahead of MaskKind at the latest, never
    // between the two.
    if (Entries & tpMaskKind) {
        P.Prop("MaskKind", &M::GetMaskKind, &M::SetMaskKind).Default(emkStandard);
        P.Prop("EditMask", &M::GetEditMask, &M::SetEditMask).Stored(&M::IsEditMaskStored);
    }
    if (Entries & tpMaxLength)
        P.Prop("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Stored(&T::IsMaxLengthStored);
    if (Entries & tpValueBounds) {
        P.Prop("MaxValue", &T::GetMaxValue, &T::SetMaxValue).Stored(&T::IsMaxValueStored);
        P.Prop("MinValue", &T::GetMinValue, &T::SetMinValue).Stored(&T::IsMinValueStored);
    }
    if (Entries & tpOEMConvert) P.Prop("OEMConvert", &T::GetOEMConvert, &T::SetOEMConvert).Default(false);
    if (Entries & tpPopupAlignment)
        P.Prop("PopupAlignment", &D::GetPopupAlignment, &D::SetPopupAlignment).Default(taLeftJustify);
    P.Prop("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored(&T::IsReadOnlyStored);
    if (Entries & tpRevertable) P.Prop("Revertable", &C::GetRevertable, &C::SetRevertable).Default(false);
    if (Entries & tpUseLeftAlignment)
        P.Prop("UseLeftAlignmentOnEditing", &T::GetUseLeftAlignmentOnEditing,
               &T::SetUseLeftAlignmentOnEditing)
            .Stored(&T::IsUseLeftAlignmentOnEditingStored);
    P.Prop("ValidateOnEnter", &T::ValidateOnEnter, &T::ValidateOnEnter).Default(AValidateOnEnterDefault);
    // Events start here. A new shared property belongs above this line and a new event below it,
    // each at its place by name.
    P.Prop("OnChange", &T::OnChange, &T::OnChange);
    if (Entries & tpCloseQuery) P.Prop("OnCloseQuery", &D::OnCloseQuery, &D::OnCloseQuery);
    if (Entries & tpPopupEvents) P.Prop("OnCloseUp", &D::OnCloseUp, &D::OnCloseUp);
    if (Entries & tpComboList) P.Prop("OnDrawItem", &C::OnDrawItem, &C::OnDrawItem);
    P.Prop("OnEditValueChanged", &T::OnEditValueChanged, &T::OnEditValueChanged);
    if (Entries & tpPopupEvents) P.Prop("OnInitPopup", &D::OnInitPopup, &D::OnInitPopup);
    if (Entries & tpComboList) P.Prop("OnMeasureItem", &C::OnMeasureItem, &C::OnMeasureItem);
    if (Entries & tpNewLookupDisplayText)
        P.Prop("OnNewLookupDisplayText", &T::OnNewLookupDisplayText, &T::OnNewLookupDisplayText);
    if (Entries & tpPopupEvents) P.Prop("OnPopup", &D::OnPopup, &D::OnPopup);
    P.Prop("OnValidate", &T::OnValidate, &T::OnValidate);
}

// An entry without type information counts as a property.
bool IsEvent(const TPropInfo& P) {
    return P.PropType && P.PropType->Kind == tkMethod;
}

// Properties before events, then by name with case ignored.
bool SortsBefore(const TPropInfo& A, const TPropInfo& B) {
    // With one event among the two, the kind alone decides: ValidateOnEnter goes before OnChange
    // although V follows O.
    if (IsEvent(A) != IsEvent(B)) return !IsEvent(A);
    // Equal names give false both ways round, which makes the merge take the shared entry first.
    return CompareText(A.Name, B.Name) < 0;
}

} // namespace

// Appends to P, so entries already there stay in front. Own is called exactly once and must hold a
// function, as calling an empty std::function throws. It is handed a publisher of its own and sees
// neither P's entries nor the shared ones.
void PublishTextEditProperties(TPublisher& P, unsigned Entries, bool AValidateOnEnterDefault,
                               const std::function<void(TPublisher&)>& Own) {
    TPublisher Shared(P.GetClass()), Mine(P.GetClass());
    PublishSharedTextEntries(Shared, Entries, AValidateOnEnterDefault);
    Own(Mine);
    auto S = Shared.FProps.begin(), M = Mine.FProps.begin();
    while (S != Shared.FProps.end() || M != Mine.FProps.end()) {
        // The end tests come before the comparison, so neither iterator is dereferenced past its
        // list; once one list runs out, the rest of the other follows unchanged. Example: Own
        // publishes Items while tpComboList and tpLookupItems are set. ItemHeight sorts before
        // Items and is taken first; LookupItems sorts after it, so Items lands between the two.
        const bool TakeMine = S == Shared.FProps.end() || (M != Mine.FProps.end() && SortsBefore(**M, **S));
        // Only the chosen iterator advances. The entry is moved out, so the two temporary lists
        // must not be read again afterwards.
        P.FProps.push_back(std::move(TakeMine ? *M++ : *S++));
    }
    // The shared list is built from Prop calls alone, so only Own can have added methods.
    for (auto& Method : Mine.FMethods)
        P.FMethods.push_back(std::move(Method));
}

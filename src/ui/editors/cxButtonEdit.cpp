#include "ui/editors/cxButtonEdit.h"

#include "platform/rtl/ClassRegistry.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditRegisteredProperties.h"

namespace {

const bool ButtonEditRegistered = [] {
    RegisterEditProperties(TcxButtonEditProperties::ClassRef(), &scxSEditRepositoryButtonItem);
    RegisterClasses({TcxButtonEdit::ClassRef()});
    return true;
}();

} // namespace

TcxCustomButtonEditProperties::TcxCustomButtonEditProperties(TPersistent* AOwner)
    : TcxCustomMaskEditProperties(AOwner) {
    (void)ButtonEditRegistered;
    static_cast<TcxEditButton*>(GetButtons()->Add())->SetKind(bkEllipsis);
}

const TComponentMeta* TcxCustomButtonEditProperties::GetContainerClass() {
    return TcxButtonEdit::ClassRef();
}

void TcxButtonEditProperties::Published(TPublisher& P) {
    using T = TcxCustomTextEditProperties;
    using M = TcxCustomMaskEditProperties;
    using E = TcxCustomEditProperties;
    P.Prop("Alignment", &T::GetAlignment, &T::SetAlignment).Stored(&T::IsAlignmentStored);
    P.Prop("AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect).Default(true);
    P.Prop("BeepOnError", &T::BeepOnError, &T::BeepOnError).Default(false);
    P.Prop("Buttons", &E::GetButtons, &E::SetButtons);
    P.Prop("CaseInsensitive", &M::GetCaseInsensitive, &M::SetCaseInsensitive).Default(true);
    P.Prop("CharCase", &T::GetCharCase, &T::SetCharCase).Default(ecNormal);
    P.Prop("ClickKey", &E::ClickKey, &E::ClickKey).Default(16397);
    P.Prop("EchoMode", &T::GetEchoMode, &T::SetEchoMode).Default(eemNormal);
    P.Prop("HideCursor", &T::GetHideCursor, &T::SetHideCursor).Default(false);
    P.Prop("HideSelection", &T::GetHideSelection, &T::SetHideSelection).Default(true);
    P.Prop("IgnoreMaskBlank", &M::GetIgnoreMaskBlank, &M::SetIgnoreMaskBlank).Default(false);
    P.Prop("LookupItems", &T::GetLookupItems, &T::SetLookupItems);
    P.Prop("LookupItemsSorted", &T::GetLookupItemsSorted, &T::SetLookupItemsSorted).Default(false);
    P.Prop("MaskKind", &M::GetMaskKind, &M::SetMaskKind).Default(emkStandard);
    P.Prop("EditMask", &M::GetEditMask, &M::SetEditMask).Stored(&M::IsEditMaskStored);
    P.Prop("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Stored(&T::IsMaxLengthStored);
    P.Prop("OEMConvert", &T::GetOEMConvert, &T::SetOEMConvert).Default(false);
    P.Prop("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Stored(&T::IsReadOnlyStored);
    P.Prop("UseLeftAlignmentOnEditing", &T::GetUseLeftAlignmentOnEditing, &T::SetUseLeftAlignmentOnEditing)
        .Stored(&T::IsUseLeftAlignmentOnEditingStored);
    P.Prop("ValidateOnEnter", &T::ValidateOnEnter, &T::ValidateOnEnter).Default(true);
    P.Prop("OnButtonClick", &E::OnButtonClick, &E::OnButtonClick);
    P.Prop("OnChange", &T::OnChange, &T::OnChange);
    P.Prop("OnEditValueChanged", &T::OnEditValueChanged, &T::OnEditValueChanged);
    P.Prop("OnNewLookupDisplayText", &T::OnNewLookupDisplayText, &T::OnNewLookupDisplayText);
    P.Prop("OnValidate", &T::OnValidate, &T::OnValidate);
}

TcxCustomButtonEdit::TcxCustomButtonEdit(TComponent* AOwner)
    : TcxCustomMaskEdit(AOwner, TcxButtonEditProperties::ClassRef()) {}

void TcxCustomButtonEdit::ReadState(TReader* Reader) {
    if (!FButtonsLoaded) {
        GetProperties()->GetButtons()->Clear();
        FButtonsLoaded = true;
    }
    TcxCustomMaskEdit::ReadState(Reader);
}

void TcxButtonEdit::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("Properties", &TcxButtonEdit::GetButtonEditProperties,
               &TcxButtonEdit::SetButtonEditProperties);
    });
}

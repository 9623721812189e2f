/*
 * Keeps an editor's settings, announces their changes and asks a defaults provider where a setting
 * was not assigned. Changes end in Changed, which calls OnPropertiesChanged unless updates are
 * locked or the owning component is being destroyed. Alignment is held twice: FStoredAlignment has
 * what was set, while FAlignment is a working copy that GetAlignment refills and hands out. A list
 * of the live properties objects lets a provider clear the pointers to itself when it goes. The
 * creating functions at the end supply the style, view data and view info for measuring and
 * drawing without an editor.
 */
#include "ui/editframework/cxEditProperties.h"

#include "platform/rtl/AlignmentTypeInfo.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Resources.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"

#include <algorithm>
#include <memory>

namespace {

std::vector<TcxCustomEditProperties*>& PropertiesList() {
    // Never freed: properties held by static owners (the default
    // repository) leave it when the program ends, after other statics.
    static auto* List = new std::vector<TcxCustomEditProperties*>();
    return *List;
}

const TResStringRec cxSEditValidateErrorText = {65078, "cxSEditValidateErrorText",
                                                "Invalid input value. Use escape key to abandon changes"};

} // namespace

// --- TcxEditAlignment ---

void TcxEditAlignment::Published(TPublisher& P) {
    P.Prop("Horz", &TcxEditAlignment::GetHorz, &TcxEditAlignment::SetHorz)
        .Stored(&TcxEditAlignment::IsHorzStored);
    P.Prop("Vert", &TcxEditAlignment::GetVert, &TcxEditAlignment::SetVert).Default(taTopJustify);
}

void TcxEditAlignment::Assign(TPersistent* Source) {
    auto* A = dynamic_cast<TcxEditAlignment*>(Source);
    if (!A) {
        TPersistent::Assign(Source);
        return;
    }
    // Copied field by field because SetHorz would mark the alignment as assigned even where the
    // source's is not. One notice then covers all three.
    FVert = A->FVert;
    FHorz = A->FHorz;
    FIsHorzAssigned = A->FIsHorzAssigned;
    DoChanged();
}

void TcxEditAlignment::SetHorz(TAlignment Value) {
    // Setting the value already held still counts as a change while it is unassigned, as it turns
    // a default into an explicit choice.
    if (FIsHorzAssigned && FHorz == Value) return;
    FIsHorzAssigned = true;
    FHorz = Value;
    DoChanged();
}

void TcxEditAlignment::SetVert(TcxEditVertAlignment Value) {
    if (FVert == Value) return;
    FVert = Value;
    DoChanged();
}

void TcxEditAlignment::Reset() {
    FIsHorzAssigned = false;
    DoChanged();
}

// --- TcxCustomEditPropertiesValues ---

void TcxCustomEditPropertiesValues::Assign(TPersistent* Source) {
    if (auto* V = dynamic_cast<TcxCustomEditPropertiesValues*>(Source))
        ReadOnly = V->ReadOnly;
    else
        TPersistent::Assign(Source);
}

// --- TcxCustomEditProperties ---

TcxCustomEditProperties::TcxCustomEditProperties(TPersistent* AOwner) : TcxInterfacedPersistent(AOwner) {
    PropertiesList().push_back(this);
    FFreeNotificator = new TcxFreeNotificator(nullptr);
    FFreeNotificator->OnFreeNotification =
        TcxFreeNotificationEvent(this, &TcxCustomEditProperties::FreeNotification);
    FAlignment = new TcxEditAlignment(this);
    FAlignment->OnChanged = TNotifyEvent(this, &TcxCustomEditProperties::AlignmentChanged);
    FButtons = new TcxEditButtons(this);
    FButtons->OnChange = TNotifyEvent(this, &TcxCustomEditProperties::ChangeHandler);
    FUseLeftAlignmentOnEditing = DefaultUseLeftAlignmentOnEditing();
    // Is given no change handler, so writing to it notifies nobody by itself.
    FStoredAlignment = new TcxEditAlignment(this);
}

TcxCustomEditProperties::~TcxCustomEditProperties() {
    FDefaultValuesProvider = nullptr;
    delete FButtons;
    delete FAlignment;
    delete FStoredAlignment;
    delete FAssignedValues;
    FFreeNotificator->Free();
    // Leaving the list keeps DetachFromProperties from touching a destroyed object.
    auto& L = PropertiesList();
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
}

const std::vector<TcxCustomEditProperties*>& TcxCustomEditProperties::AllProperties() {
    // This is the live list, not a copy: creating or destroying properties while walking it can
    // invalidate the iterators.
    return PropertiesList();
}

TcxCustomEditPropertiesValues* TcxCustomEditProperties::GetAssignedValues() {
    // Created on first use, so the field may still be null and readers go through this method.
    if (!FAssignedValues) FAssignedValues = CreateAssignedValues();
    return FAssignedValues;
}

void TcxCustomEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomEditProperties*>(Source);
    if (!S) {
        TcxInterfacedPersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    // Ends the update on every way out, exceptions included. A change handler called from
    // EndUpdate may throw, and a destructor is noexcept unless told otherwise, which would end the
    // program.
    struct EndGuard {
        TcxCustomEditProperties* P;
        ~EndGuard() noexcept(false) { P->EndUpdate(true); }
    } Done{this};
    SetAutoSelect(S->GetAutoSelect());
    FButtons->Assign(S->FButtons);
    BeepOnError = S->BeepOnError;
    ClearKey = S->ClearKey;
    ClickKey = S->ClickKey;
    SetUseLeftAlignmentOnEditing(S->GetUseLeftAlignmentOnEditing());
    SetDefaultValuesProvider(S->FDefaultValuesProvider);
    SetAlignment(S->GetAlignment());
    // The flag is cleared first so that a source without its own ReadOnly leaves this object on
    // the default, and so that SetReadOnly does not return early when the values are equal.
    GetAssignedValues()->ReadOnly = false;
    if (S->GetAssignedValues()->ReadOnly) SetReadOnly(S->GetReadOnly());
    ImmediatePost = S->ImmediatePost;
    FWheelFlag = S->FWheelFlag;
    ValidateOnEnter = S->ValidateOnEnter;
    OnButtonClick = S->OnButtonClick;
    OnChange = S->OnChange;
    OnEditValueChanged = S->OnEditValueChanged;
    OnValidate = S->OnValidate;
}

void TcxCustomEditProperties::AlignmentChanged(TObject*) {
    // Edits arrive on the working copy that GetAlignment handed out. Without this copy back, the
    // next GetAlignment would overwrite them.
    FStoredAlignment->FHorz = FAlignment->FHorz;
    FStoredAlignment->FIsHorzAssigned = FAlignment->FIsHorzAssigned;
    FStoredAlignment->FVert = FAlignment->FVert;
    Changed();
}

void TcxCustomEditProperties::SetAlignment(TcxEditAlignment* Value) {
    FStoredAlignment->FHorz = Value->FHorz;
    FStoredAlignment->FIsHorzAssigned = Value->FIsHorzAssigned;
    FStoredAlignment->FVert = Value->FVert;
    Changed();
}

void TcxCustomEditProperties::ChangeHandler(TObject*) {
    Changed();
}

TComponent* TcxCustomEditProperties::OwningComponent() {
    for (TPersistent* P = GetOwner(); P; P = P->GetOwner())
        if (auto* C = dynamic_cast<TComponent*>(P)) return C;
    return nullptr;
}

bool TcxCustomEditProperties::OwnerIsEditor() {
    TPersistent* O = GetOwner();
    if (!O) return false;
    // Only the direct owner is tested, but along its whole class chain, so an editor of a derived
    // class counts too.
    for (TClass C = O->ClassType(); C; C = C->ClassParent())
        if (C->ClassNameIs("TcxCustomEdit")) return true;
    return false;
}

void TcxCustomEditProperties::Changed() {
    if (IsChangeLocked()) return;
    if (auto* C = dynamic_cast<TComponent*>(GetOwner()); C && C->IsDestroying()) return;
    if (OnPropertiesChanged) OnPropertiesChanged(this);
}

void TcxCustomEditProperties::EndUpdate(bool AInvalidate) {
    if (FUpdateCount == 0) return;
    // Only the call that brings the count to 0 can notify, and its own AInvalidate decides: at a
    // count of 2, EndUpdate(true) followed by EndUpdate(false) does not reach Changed.
    if (--FUpdateCount == 0 && AInvalidate) Changed();
}

TAlignment TcxCustomEditProperties::GetDefaultHorzAlignment() {
    if (FDefaultValuesProvider) return FDefaultValuesProvider->GetDefaultAlignment();
    return FAlignment->FHorz;
}

void TcxCustomEditProperties::GetDefaultValidationErrorText(AnsiString& Text) {
    Text = LoadLibraryResourceString(&cxSEditValidateErrorText);
}

bool TcxCustomEditProperties::IsDefaultDisplayFormatDefined(bool IsInplace) {
    const int Flags = CanUseDefaultDisplayFormat();
    // An in-place editor, a missing provider or a class without the provider flag gives false. The
    // currency flag is passed on inverted: when it is set, the provider receives false.
    if (IsInplace || !(Flags & cxDisplayFormatFromProvider) || !FDefaultValuesProvider) return false;
    return FDefaultValuesProvider->HasDisplayFormat(!(Flags & cxCurrencyIsNoDisplayFormat));
}

bool TcxCustomEditProperties::UseProviderDisplayFormat() {
    const int Flags = CanUseDefaultDisplayFormat();
    return (Flags & cxDisplayFormatFromProvider) && GetEditValueSource(true) == 0 &&
           GetEditValueSource(false) == 1 && FDefaultValuesProvider &&
           FDefaultValuesProvider->HasDisplayFormat(!(Flags & cxCurrencyIsNoDisplayFormat));
}

void TcxCustomEditProperties::GetDisplayText(const Variant&, WideString& DisplayText, bool) {
    DisplayText = WideString();
}

const TComponentMeta* TcxCustomEditProperties::GetContainerClass() {
    return TcxCustomEdit::ClassRef();
}

int TcxCustomEditProperties::GetSpecialFeatures() {
    return FButtons->GetCount() > 0 ? esfButtons : 0;
}

void TcxCustomEditProperties::RestoreDefaults() {
    // Of the alignment only the horizontal assignment is dropped: FHorz keeps its value, and the
    // vertical alignment stays as set.
    FStoredAlignment->FIsHorzAssigned = false;
    GetAssignedValues()->ResetAssigned();
    Changed();
}

void TcxCustomEditProperties::ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                                                   TObject* AEdit) {
    if (!CanValidate()) return;
    // Filled in before the handler runs, so that the handler can keep the standard text or replace
    // it.
    if (ErrorText.empty()) GetDefaultValidationErrorText(ErrorText);
    DoValidate(DisplayValue, ErrorText, Error, AEdit);
}

void TcxCustomEditProperties::DoValidate(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                                         TObject* AEdit) {
    if (!OnValidate) return;
    // The handler may write into DisplayValue, so the old value is kept to tell a corrected text
    // from an untouched one.
    const Variant Before = DisplayValue;
    OnValidate(AEdit, DisplayValue, ErrorText, Error);
    if (!Error) return;
    // A handler that refuses without offering a corrected text leaves the
    // editor's own text to be shown again.
    bool Unchanged = false;
    try {
        Unchanged = Before.AsString() == DisplayValue.AsString();
    } catch (const Exception&) {
        // A value without a text form counts as changed by the handler.
    }
    if (Unchanged)
        if (auto* Source = dynamic_cast<IcxEditDisplayValueSource*>(AEdit))
            DisplayValue = Source->GetCurrentDisplayValue();
}

bool TcxCustomEditProperties::CanModify() {
    // An explicit ReadOnly of false wins over the provider, even one that forbids changes. When
    // unassigned, the provider is asked first for read-only and then for permission to modify.
    if (GetAssignedValues()->ReadOnly && !FReadOnly) return true;
    if (GetReadOnly()) return false;
    return FDefaultValuesProvider ? FDefaultValuesProvider->GetDefaultCanModify() : true;
}

void TcxCustomEditProperties::SetDefaultValuesProvider(TcxCustomEditDefaultValuesProvider* Value) {
    FDefaultValuesProvider = Value;
    // A provider holds a single change callback, so only an editor's properties claim it; others
    // keep the pointer without being told of changes.
    if (!OwnerIsEditor()) return;
    if (Value) Value->SetOnChanged(TNotifyEvent(this, &TcxCustomEditProperties::ProviderChanged));
    Changed();
}

TcxEditAlignment* TcxCustomEditProperties::GetAlignment() {
    // The same object is refilled and returned on each call, so a kept pointer is no snapshot. The
    // handler is unhooked meanwhile so that refilling is not taken for an edit.
    FAlignment->OnChanged = nullptr;
    FAlignment->FHorz = FStoredAlignment->FHorz;
    FAlignment->FIsHorzAssigned = FStoredAlignment->FIsHorzAssigned;
    FAlignment->FVert = FStoredAlignment->FVert;
    TComponent* C = OwningComponent();
    // While a stored alignment is being streamed out, its raw value is left alone. Otherwise an
    // unassigned one shows the default: stored left with a provider's right reads as right, yet
    // FIsHorzAssigned stays false and the stored left is untouched.
    const bool Writing = IsAlignmentStored() && C && C->IsWriting();
    if (!Writing && !FAlignment->FIsHorzAssigned) FAlignment->FHorz = GetDefaultHorzAlignment();
    FAlignment->OnChanged = TNotifyEvent(this, &TcxCustomEditProperties::AlignmentChanged);
    return FAlignment;
}

bool TcxCustomEditProperties::IsAlignmentStored() {
    // Reads the stored copy, since FAlignment may hold a default filled in by GetAlignment.
    return FStoredAlignment->FIsHorzAssigned || FStoredAlignment->FVert != taTopJustify;
}

bool TcxCustomEditProperties::GetReadOnly() {
    if (GetAssignedValues()->ReadOnly) return FReadOnly;
    if (FDefaultValuesProvider) return FDefaultValuesProvider->GetDefaultReadOnly();
    return false;
}

void TcxCustomEditProperties::SetReadOnly(bool Value) {
    // The flag is tested as well as the value, because assigning false to an unassigned property
    // is a real change: it overrides a provider that says true.
    if (GetAssignedValues()->ReadOnly && FReadOnly == Value) return;
    GetAssignedValues()->ReadOnly = true;
    FReadOnly = Value;
    Changed();
}

void TcxCustomEditProperties::SetAutoSelect(bool Value) {
    if (FAutoSelect == Value) return;
    FAutoSelect = Value;
    Changed();
}

void TcxCustomEditProperties::SetUseLeftAlignmentOnEditing(bool Value) {
    if (FUseLeftAlignmentOnEditing == Value) return;
    FUseLeftAlignmentOnEditing = Value;
    Changed();
}

void TcxCustomEditProperties::SetButtons(TcxEditButtons* Value) {
    FButtons->Assign(Value);
}

// --- TcxCustomEditDefaultValuesProvider ---

TcxCustomEditDefaultValuesProvider::~TcxCustomEditDefaultValuesProvider() {
    DetachFromProperties();
}

void TcxCustomEditDefaultValuesProvider::DoChanged() {
    if (FOnChanged) FOnChanged(this);
}

void TcxCustomEditDefaultValuesProvider::DetachFromProperties() {
    // The pointers are cleared directly, without SetDefaultValuesProvider, so no change is
    // announced; the properties fall back to their own values when next asked.
    for (TcxCustomEditProperties* P : TcxCustomEditProperties::AllProperties())
        if (P->FDefaultValuesProvider == this) P->FDefaultValuesProvider = nullptr;
}

// --- drawing without an editor --------------------------------------------------

TClass TcxCustomEditProperties::GetViewInfoClass() {
    return TcxCustomEditViewInfo::ClassRef();
}

TcxCustomEditViewData* TcxCustomEditProperties::CreateEditViewData(TcxCustomEditStyle* AStyle,
                                                                   bool AIsInplace) {
    // The caller owns the new object; GetEditSize holds its own in a unique_ptr.
    return new TcxCustomEditViewData(this, AStyle, AIsInplace);
}

TcxCustomEditStyle* TcxCustomEditProperties::CreateStyle(TPersistent* AOwner, bool ADirectAccess) {
    return new TcxEditStyle(AOwner, ADirectAccess);
}

TcxCustomEditViewInfo* TcxCustomEditProperties::CreateViewInfo() {
    // The class is chosen at run time, so the type of the new instance has to be checked. The
    // caller owns the result, whose EditProperties points back here and is valid only while these
    // properties live.
    TObject* Instance = GetViewInfoClass()->NewInstance();
    auto* Result = dynamic_cast<TcxCustomEditViewInfo*>(Instance);
    if (!Result) {
        // A class that is no edit view info (or not constructible) must not
        // leave the caller without one.
        delete Instance;
        Result = new TcxCustomEditViewInfo();
    }
    Result->EditProperties = this;
    return Result;
}

void TcxCustomEditProperties::GetEditSize(TcxCanvas* ACanvas, TcxCustomEditStyle* AStyle, bool AIsInplace,
                                          const Variant& AEditValue, TSize& ASize,
                                          const TcxEditSizeProperties& ASizeProperties) {
    std::unique_ptr<TcxCustomEditViewData> D(CreateEditViewData(AStyle, AIsInplace));
    D->GetEditSize(ACanvas, AEditValue, ASize, ASizeProperties);
}

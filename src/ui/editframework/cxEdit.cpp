/*
 * Holds an edit control's value and carries it between the user, the properties and the data. User
 * input passes DoEditing, which asks whether a change is allowed; ChangeEditValue then stores the
 * value, refreshes the display, sets the modified flags and raises the events. Those flags decide
 * whether Enter, Escape or a loss of focus validates, posts or restores. A stand-alone editor
 * posts to its data binding, an in-place one to its owner through OnPostEditValue.
 * RefreshContainer recalculates the layout and turns button changes into events. AfterConstruction
 * must run before the data binding is used.
 */
#include "ui/editframework/cxEdit.h"

#include "platform/os/Sound.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControl.h"

#include <map>
#include <memory>

namespace {

const TResStringRec cxSEditRepositoryItemNotAcceptable = {65074, "cxSEditRepositoryItemNotAcceptable",
                                                          "The repository item is not acceptable"};

// Error blocks an editor posted to itself and has not yet taken back, with
// the editor that posted each. Only its own are read on
// CM_DEFERREDEDITERROR, so a message from elsewhere can never make an editor
// read or free memory it did not allocate; an editor that goes frees those
// still on their way.
std::map<const AnsiString*, const TcxCustomEdit*>& LiveErrorBlocks() {
    static std::map<const AnsiString*, const TcxCustomEdit*> Blocks;
    return Blocks;
}

} // namespace

// A one-shot constructor argument: the class reference's Create takes just an owner, so
// CreateInplace raises this flag and the constructor takes it back with std::exchange. Editors
// built later during the same construction therefore come out stand-alone.
bool& TcxCustomEdit::InplaceNext() {
    static bool Next = false;
    return Next;
}

TcxCustomEdit* TcxCustomEdit::CreateInplace(const TComponentMeta* AClass, TComponent* AOwner) {
    InplaceNext() = true;
    // Clears the flag even when Create throws or AClass builds something that is not an edit;
    // otherwise the next editor constructed anywhere would come out in place.
    ScopeGuard Reset([] { InplaceNext() = false; });
    auto* E = dynamic_cast<TcxCustomEdit*>(AClass->Create(AOwner));
    if (E) E->AfterConstruction();
    return E;
}

TcxCustomEdit::TcxCustomEdit(TComponent* AOwner)
    : TcxCustomEdit(AOwner, TcxCustomEditProperties::ClassRef()) {}

// Leaves the inner edit and the data binding to AfterConstruction, because a virtual call made
// from a constructor does not reach a derived class's override.
TcxCustomEdit::TcxCustomEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxContainer(AOwner), FIsInplace(std::exchange(InplaceNext(), false)) {
    auto* S = new TcxEditStyle(this, false);
    S->NotPublishedValues = [this] { return GetNotPublishedStyleValues(); };
    ReplaceStyle(S);
    ReplaceViewInfo(new TcxCustomEditViewInfo());
    FProperties = APropertiesClass->Create(this);
    TControlStyle CS = GetControlStyle();
    CS.Include(csCaptureMouse);
    CS.Include(csSetCaption);
    SetControlStyle(CS);
    SetTabStop(true);
    // Auto height is a stand-alone editor's; a cell's height is the grid's.
    TcxContainer::SetAutoSize(!FIsInplace);
    FEditValue = Null();
    FProperties->OnPropertiesChanged = TNotifyEvent(this, &TcxCustomEdit::EditPropertiesChanged);
    // While this timer is enabled, MouseDown takes a left press as the second half of a double
    // click, so its interval is the system's double-click time.
    FDblClickTimer = new TTimer(nullptr);
    FDblClickTimer->SetEnabled(false);
    FDblClickTimer->SetInterval(GetDoubleClickTime());
    FDblClickTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomEdit::DblClickTimerTick));
}

TcxCustomEdit::~TcxCustomEdit() {
    auto& Blocks = LiveErrorBlocks();
    // Blocks whose message has not been handled are freed here. erase answers the next iterator,
    // so the loop steps on by itself only past entries it keeps.
    for (auto It = Blocks.begin(); It != Blocks.end();)
        if (It->second == this) {
            delete It->first;
            It = Blocks.erase(It);
        } else
            ++It;
    delete FDblClickTimer;
    FDblClickTimer = nullptr;
    // The edit data is not deleted, just unlinked, and its back pointer is cleared only if it
    // still names this editor and not one that took it over.
    if (FEditData && FEditData->FEdit == this) FEditData->FEdit = nullptr;
    FEditData = nullptr;
    FInnerEdit = nullptr;
    if (FRepositoryItem) {
        FRepositoryItem->RemoveListener(this);
        FRepositoryItem->RemoveFreeNotification(this);
    }
    // The provider was handed out by FDataBinding, so the properties must let go of it before the
    // binding is deleted on the next line.
    if (!FIsInplace && FProperties) FProperties->SetDefaultValuesProvider(nullptr);
    delete FDataBinding;
    delete FProperties;
}

void TcxCustomEdit::Published(TPublisher& P) {
    P.Prop("RepositoryItem", &TcxCustomEdit::GetRepositoryItem, &TcxCustomEdit::SetRepositoryItem);
    // A place the form designer keeps the properties' events under; nothing calls it.
    P.Prop("PropertiesEvents", &TcxCustomEdit::GetPropertiesEvents, &TcxCustomEdit::SetPropertiesEvents);
    P.Prop("OnFocusChanged", &TcxCustomEdit::GetOnFocusChanged, &TcxCustomEdit::SetOnFocusChanged);
}

TcxEditDataBinding* TcxCustomEdit::CreateDataBinding() {
    return new TcxEditDataBinding(this);
}

// Second stage of construction, reached from CreateInplace and ReadState. FConstructed is set
// before the work, so a repeated or nested call returns at once. The inner edit comes first
// because PropertiesChanged passes the read-only state to it, and the binding must exist before it
// is told of the edit data.
void TcxCustomEdit::AfterConstruction() {
    if (FConstructed) return;
    FConstructed = true;
    FInnerEdit = CreateInnerEdit();
    if (FInnerEdit) {
        InitializeInnerEdit();
        SetInnerControl(FInnerEdit->GetControl());
    }
    // An in-place editor asks for the keys its owner would otherwise use to move between cells.
    // Tab is added just for a class without an inner edit.
    if (FIsInplace) {
        TcxWantedKeys Keys = GetKeys();
        Keys.Include(ckAllKeys);
        Keys.Include(ckArrows);
        if (!GetInnerEditClass()) Keys.Include(ckTab);
        SetKeys(Keys);
    }
    FDataBinding = CreateDataBinding();
    if (!FIsInplace) {
        FProperties->SetDefaultValuesProvider(FDataBinding->GetDefaultValuesProvider());
        FDataBinding->UpdateNotConnected();
    }
    PropertiesChanged(GetActiveProperties());
    FDataBinding->NotifyEditDataChanged();
}

void TcxCustomEdit::ReadState(TReader* Reader) {
    // Reading the stream sets properties and may reach the inner edit or the binding, so both must
    // exist first.
    AfterConstruction();
    TcxContainer::ReadState(Reader);
}

void TcxCustomEdit::Loaded() {
    TcxContainer::Loaded();
    if (!FIsInplace && FDataBinding) FDataBinding->UpdateNotConnected();
    // With a repository item the editor's own properties stay unheard, as SetRepositoryItem
    // arranged. PropertiesChanged below catches up on the call that SetRepositoryItem skips while
    // loading.
    if (!FRepositoryItem)
        FProperties->OnPropertiesChanged = TNotifyEvent(this, &TcxCustomEdit::EditPropertiesChanged);
    AdjustInnerControl();
    PropertiesChanged(GetActiveProperties());
    GetViewInfo()->Shadow = false;
    ContainerStyleChanged(GetStyle());
}

TcxCustomEditStyle* TcxCustomEdit::GetStyle() const {
    return static_cast<TcxCustomEditStyle*>(TcxContainer::GetStyle());
}

void TcxCustomEdit::SetEditStyle(TcxCustomEditStyle* Value) {
    SetStyle(Value);
}

TcxCustomEditViewInfo* TcxCustomEdit::GetViewInfo() const {
    return static_cast<TcxCustomEditViewInfo*>(TcxContainer::GetViewInfo());
}

// While the editor is being streamed this answers its own properties, so that reading and writing
// do not touch those of the shared repository item. The answer changes with the item, so callers
// fetch it anew instead of keeping it.
TcxCustomEditProperties* TcxCustomEdit::GetActiveProperties() {
    if (FRepositoryItem && !IsReading() && !IsWriting()) return FRepositoryItem->GetProperties();
    return FProperties;
}

void TcxCustomEdit::SetProperties(TcxCustomEditProperties* Value) {
    FProperties->Assign(Value);
}

// Accepts the editor's own properties class or one derived from it, since the editor relies on
// what that class offers. A null passes.
bool TcxCustomEdit::CanAcceptProperties(TcxCustomEditProperties* AProperties) {
    return !AProperties || AProperties->InheritsFrom(FProperties->ClassType());
}

// The class check comes before any change, so a refused item leaves the old one fully connected.
// While loading, the switch of properties is left to Loaded.
void TcxCustomEdit::SetRepositoryItem(TcxEditRepositoryItem* Value) {
    if (FRepositoryItem == Value) return;
    if (Value && !CanAcceptProperties(Value->GetProperties()))
        throw Exception(LoadLibraryResourceString(&cxSEditRepositoryItemNotAcceptable));
    RepositoryItemChanging();
    if (FRepositoryItem) {
        FRepositoryItem->RemoveListener(this);
        FRepositoryItem->RemoveFreeNotification(this);
    }
    FRepositoryItem = Value;
    if (Value) {
        // Two separate links: the listener hears of property changes, the free notification of the
        // item's destruction. Both must be undone when the item is replaced or the editor goes.
        Value->AddListener(this);
        Value->FreeNotification(this);
        if (!IsLoading() && !IsDestroying()) PropertiesChanged(Value->GetProperties());
        // The item's properties are in charge now, so changes to the editor's own ones must not
        // refresh it.
        FProperties->OnPropertiesChanged = nullptr;
    } else {
        if (!IsLoading() && !IsDestroying()) {
            FProperties->OnPropertiesChanged = TNotifyEvent(this, &TcxCustomEdit::EditPropertiesChanged);
            PropertiesChanged(FProperties);
        }
        if (!FIsInplace && FDataBinding)
            FProperties->SetDefaultValuesProvider(FDataBinding->GetDefaultValuesProvider());
    }
    RepositoryItemChanged();
}

// May be reached both as a listener and through Notification; the first test turns the second call
// into nothing. FRepositoryItem is cleared before PropertiesChanged, which would otherwise still
// get the departing item's properties from GetActiveProperties.
void TcxCustomEdit::ItemRemoved(TcxEditRepositoryItem* Sender) {
    if (FRepositoryItem != Sender) return;
    FRepositoryItem = nullptr;
    Sender->RemoveFreeNotification(this);
    if (!IsDestroying()) {
        FProperties->OnPropertiesChanged = TNotifyEvent(this, &TcxCustomEdit::EditPropertiesChanged);
        PropertiesChanged(FProperties);
    }
}

void TcxCustomEdit::ItemPropertiesChanged(TcxEditRepositoryItem* Sender) {
    if (!IsLoading() && !IsDestroying()) PropertiesChanged(Sender->GetProperties());
}

void TcxCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TcxContainer::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FRepositoryItem) ItemRemoved(FRepositoryItem);
}

void TcxCustomEdit::PropertiesChanged(TObject*) {
    // A value accepted under the old properties may fail under the new ones, so ValidateEdit has
    // to judge it again.
    FEditValueValid = false;
    if (FInnerEdit && !IsDestroying()) FInnerEdit->SetReadOnly(GetActiveProperties()->GetReadOnly());
    UpdateStateAtCursor(false);
    Invalidate();
}

Variant TcxCustomEdit::GetCurrentDisplayValue() {
    AnsiString Text;
    GetDisplayText(Text);
    return Variant(Text);
}

// --- value ---

void TcxCustomEdit::SetEditValue(const Variant& Value) {
    // While DoEditing is asking whether the value may change, attempts to set it are dropped, so
    // an OnEditing handler cannot change the value in the middle of the question.
    if (FEditingQueryLock > 0) return;
    // Click does nothing while this lock is held, so a click raised by showing the new value does
    // not look like one from the user.
    ++FClickLock;
    ScopeGuard Unlock([this] { --FClickLock; });
    // Permission is asked for changes the user makes; a value set by the program goes straight
    // through.
    if (FUserAction && !DoEditing()) return;
    InternalSetEditValue(Value, true);
}

void TcxCustomEdit::SetInternalEditValue(const Variant& Value) {
    if (FEditingQueryLock > 0) return;
    if (FUserAction && !DoEditing()) return;
    InternalSetEditValue(Value, true);
}

void TcxCustomEdit::InternalSetEditValue(const Variant& Value, bool) {
    if (FUserAction && !DoEditing()) return;
    ChangeEditValue(Value, true);
}

// Stores the value and settles display and modified flags before raising events, so handlers see
// the finished state. The comparison must come before the assignment, which overwrites the old
// value.
void TcxCustomEdit::ChangeEditValue(const Variant& Value, bool ASynchronizeDisplay) {
    TcxCustomEditProperties* P = GetActiveProperties();
    bool Changed = false;
    // A different type alone counts as a change: the string "5" replaced by the integer 5 raises
    // the events. Where the properties cannot compare values, Changed stays false and DoChange
    // raises OnEditValueChanged instead.
    if (P->CanCompareEditValue())
        Changed = VarType(FEditValue) != VarType(Value) || !VariantsEqual(FEditValue, Value);
    FEditValue = Value;
    if (ASynchronizeDisplay) SynchronizeDisplayValue();
    // A user's change sets both modified flags and drops FEditValueValid, so it will be validated.
    // A program's change clears both flags.
    if (FUserAction)
        SetUserModified(true);
    else
        SetModifiedFlag(false);
    if (Changed) {
        DoEditValueChanged();
        // When the inner edit reports changes itself, raising DoChange here as well would fire
        // OnChange twice.
        if (!P->IsChangeFiredByInnerEdit()) DoChange();
    }
}

void TcxCustomEdit::SetInternalDisplayValue(const Variant& Value) {
    // Showing a value is not an edit, so whatever the display does to the modified flags is undone
    // on the way out.
    PushModifiedState();
    ScopeGuard Pop([this] { PopModifiedState(); });
    InternalSetDisplayValue(Value);
}

// False clears both flags, while true leaves FModifiedAfterEnter as it is. RestoreEditValue relies
// on this to mark the editor modified with nothing left to undo.
void TcxCustomEdit::SetModifiedFlag(bool Value) {
    FModified = Value;
    if (!Value) FModifiedAfterEnter = false;
}

// Passing false ends the editing since entry but keeps FModified, so the editor still counts as
// modified overall.
void TcxCustomEdit::SetUserModified(bool Value) {
    FModifiedAfterEnter = Value;
    if (Value) {
        FModified = true;
        FEditValueValid = false;
    }
}

// Brings back the two flags saved last; an empty stack is ignored. FEditValueValid is not saved
// with them, so changes to it outlast a push and pop.
void TcxCustomEdit::PopModifiedState() {
    if (FModifiedStateStack.empty()) return;
    std::tie(FModified, FModifiedAfterEnter) = FModifiedStateStack.back();
    FModifiedStateStack.pop_back();
}

// --- change events ---

void TcxCustomEdit::DoChange() {
    if (IsLoading() || GetIsContainerDestroying()) return;
    TcxCustomEditProperties* P = GetActiveProperties();
    if (P->OnChange) {
        if (FChangeEventsLock > 0)
            FChangePending = true;
        else if (FIsInplace) {
            // In place, the handler sees the editor as modified by the user for the length of the
            // call; the guard then restores the real flags, even if the handler throws.
            PushModifiedState();
            ScopeGuard Pop([this] { PopModifiedState(); });
            FModified = FModifiedAfterEnter = true;
            P->OnChange(this);
        } else
            P->OnChange(this);
    }
    // Stands outside the OnChange test, so for values that cannot be compared the value event
    // comes even when no OnChange handler is set.
    if (!P->IsChangeFiredByInnerEdit() && !P->CanCompareEditValue()) DoEditValueChanged();
}

void TcxCustomEdit::DoEditValueChanged() {
    if (IsLoading() || GetIsContainerDestroying()) return;
    TcxCustomEditProperties* P = GetActiveProperties();
    if (!P->OnEditValueChanged) return;
    if (FChangeEventsLock > 0) {
        FEditValueChangedPending = true;
        return;
    }
    if (FIsInplace) {
        PushModifiedState();
        ScopeGuard Pop([this] { PopModifiedState(); });
        FModified = FModifiedAfterEnter = true;
        P->OnEditValueChanged(this);
    } else
        P->OnEditValueChanged(this);
}

// A counted lock that merges changes: three changes under one lock give at most one OnChange and
// one OnEditValueChanged, in that order. Nested locks keep what is pending, and the unlock that
// reaches 0 alone decides about firing: after two locks, unlocking with AFirePending true and then
// false fires nothing.
void TcxCustomEdit::LockChangeEvents(bool ALock, bool AFirePending) {
    if (ALock) {
        if (FChangeEventsLock == 0) FChangePending = FEditValueChangedPending = false;
        ++FChangeEventsLock;
        return;
    }
    if (FChangeEventsLock == 0) return;
    if (--FChangeEventsLock > 0 || !AFirePending || IsLoading() || IsDestroying()) return;
    TcxCustomEditProperties* P = GetActiveProperties();
    if (FChangePending && P->OnChange) {
        FChangePending = false;
        P->OnChange(this);
    }
    if (FEditValueChangedPending && P->OnEditValueChanged) {
        FEditValueChangedPending = false;
        P->OnEditValueChanged(this);
    }
}

// --- editing query, validation and posting ---

bool TcxCustomEdit::CanModify() {
    TcxCustomEditProperties* P = GetActiveProperties();
    if (FIsInplace) return P->CanModify();
    // For a stand-alone editor an explicitly assigned ReadOnly decides alone. Without one, the
    // default values provider can refuse, and then the data binding has the last word.
    if (P->GetAssignedValues()->ReadOnly) return !P->GetReadOnly();
    TcxCustomEditDefaultValuesProvider* D = P->GetDefaultValuesProvider();
    if (D && !D->GetDefaultCanModify()) return false;
    return FDataBinding->CanModify();
}

// The gate for user changes. Once the binding reports the edit as modified the question is settled
// and OnEditing is not raised again. SetEditMode comes last because it acts on the data, which
// must wait until the properties and the handler have agreed.
bool TcxCustomEdit::DoEditing() {
    if (!CanEdit()) return false;
    if (FDataBinding->IsEditModified()) return true;
    ++FEditingQueryLock;
    ScopeGuard Unlock([this] { --FEditingQueryLock; });
    bool Result = CanModify();
    if (Result && OnEditing) OnEditing(this, Result);
    if (Result && !FIsInplace) Result = FDataBinding->SetEditMode();
    return Result;
}

// Returns true without running the validator when the user has changed nothing since entry or the
// value was already accepted. Otherwise the display text is validated and, if it passes, shown in
// the form the validator left it. With ARaiseOnError a failure usually leaves by exception; false
// is returned for an error without text.
bool TcxCustomEdit::ValidateEdit(bool ARaiseOnError) {
    if (!FModifiedAfterEnter || FEditValueValid) return true;
    AnsiString Text;
    GetDisplayText(Text);
    Variant DisplayValue(Text);
    AnsiString ErrorText;
    bool Error = false;
    TcxCustomEditProperties* P = GetActiveProperties();
    if (P->CanValidate()) P->ValidateDisplayValue(DisplayValue, ErrorText, Error, this);
    if (Error) {
        // Runs when this block is left, so the rejected text is shown and selected even if
        // HandleValidationError throws.
        ScopeGuard Show([&] {
            AnsiString Shown;
            GetDisplayText(Shown);
            if (Shown != DisplayValue.AsString()) SetInnerEditDisplayValue(DisplayValue);
            if (GetVisible()) SelectAll();
            if (!NeedsInnerEdit()) UpdateDrawValue();
        });
        if (ARaiseOnError) {
            HandleValidationError(ErrorText);
            // A silent report (no text) still lets the focus and selection
            // it caused reach the screen before the caller goes on.
            if (Application) Application->ProcessMessages();
        }
        return false;
    }
    if (!(FUserAction && !DoEditing())) SetInternalDisplayValue(DisplayValue);
    if (!FIsInplace && !Focused()) FModifiedAfterEnter = false;
    // Set after the value is shown, because showing it may drop this flag and PopModifiedState
    // would not bring it back.
    FEditValueValid = true;
    return true;
}

// Brings the user back to the rejected value. FFocusingForError makes DoEnter and DoExit skip
// their work, so the move of focus neither replaces FPrevEditValue nor starts another validation.
// An empty text reports by focus, selection and beep without throwing, and the caller goes on.
void TcxCustomEdit::HandleValidationError(const AnsiString& ErrorText) {
    if (!Focused() && GetVisible() && CanFocus()) {
        FFocusingForError = true;
        ScopeGuard Done([this] { FFocusingForError = false; });
        SetFocus();
    }
    if (GetVisible()) SelectAll();
    if (GetActiveProperties()->BeepOnError) MessageBeep(0);
    if (!ErrorText.empty()) throw Exception(ErrorText);
}

bool TcxCustomEdit::CanPostEditValue() {
    return FDataBinding->IsEditModified() && !IsDesigning();
}

void TcxCustomEdit::WriteEditValue(bool AValidateFirst) {
    if (AValidateFirst) {
        // Validation may set values itself; with FUserAction off those do not ask DoEditing for
        // permission.
        const bool Saved = std::exchange(FUserAction, false);
        ScopeGuard Restore([&] { FUserAction = Saved; });
        if (!ValidateEdit(true)) return;
    }
    BeginPostEditValue();
    ScopeGuard End([this] { EndPostEditValue(); });
    if (FIsInplace) {
        try {
            if (OnPostEditValue) OnPostEditValue(this);
            // Reached just when the owner's handler did not throw, so a refused value stays marked
            // as modified.
            SetModifiedFlag(false);
        } catch (const Exception&) {
            // An owner that cannot take the value keeps its cell as it was.
        }
        return;
    }
    try {
        FDataBinding->UpdateData(GetEditValue());
    } catch (...) {
        // The empty text brings focus and selection back without raising a new exception, so the
        // rethrow below carries the original error.
        HandleValidationError("");
        throw;
    }
}

bool TcxCustomEdit::Deactivate() {
    const bool Result = ValidateEdit(true);
    if (Result) {
        SynchronizeDisplayValue();
        FEditValueValid = true;
    }
    return Result;
}

// Puts back the value remembered by DoEnter. Change events are held meanwhile, so handlers do not
// see the steps in between.
void TcxCustomEdit::RestoreEditValue() {
    if (!FModifiedAfterEnter || !GetActiveProperties()->CanResetEditValue()) return;
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false); });
    FModifiedAfterEnter = false;
    SetInternalEditValue(FPrevEditValue);
    // Outside a user action ChangeEditValue has just cleared FModified, so it is set again.
    // FModifiedAfterEnter stays false, and a second Escape therefore finds nothing to restore.
    SetModifiedFlag(true);
    SelectAll();
    if (GetActiveProperties()->ImmediatePost && CanPostEditValue()) WriteEditValue(false);
}

// --- focus ---

void TcxCustomEdit::DoEnter() {
    if (GetIsContainerDestroying()) return;
    // Coming back because of an error is not a new entry: FPrevEditValue must keep the value from
    // the first one, or Escape would restore the rejected text.
    if (!FFocusingForError) {
        PushModifiedState();
        {
            ScopeGuard Pop([this] {
                PopModifiedState();
                FModifiedAfterEnter = false;
            });
            TcxContainer::DoEnter();
            if (NeedsDataBindingRefresh()) FDataBinding->NotifyEditDataChanged();
            // Taken after the binding has refreshed the value, so Escape returns to the current
            // data and not to an older copy.
            if (GetActiveProperties()->CanResetEditValue()) FPrevEditValue = FEditValue;
            if (NeedsDataBindingRefresh()) SynchronizeDisplayValue();
        }
    }
    UpdateStateAtCursor(false);
}

void TcxCustomEdit::DoExit() {
    if (GetIsContainerDestroying() || FFocusingForError) return;
    const bool SavedUserAction = std::exchange(FUserAction, false);
    ScopeGuard Restore([&] { FUserAction = SavedUserAction; });
    PushModifiedState();
    bool Popped = false;
    // Covers the ways out by a failed validation or an exception. The saved flags come back with
    // FModifiedAfterEnter still set, so the next attempt to leave validates again.
    ScopeGuard Pop([&] {
        if (!Popped) PopModifiedState();
    });
    if (FModifiedAfterEnter) {
        LockChangeEvents(true);
        ScopeGuard Unlock([this] { LockChangeEvents(false); });
        if (!ValidateEdit(true)) return;
        if (!FIsInplace && CanPostEditValue()) WriteEditValue(false);
    }
    if (NeedsDataBindingRefresh()) FDataBinding->NotifyEditDataChanged();
    UpdateDrawValue();
    UpdateStateAtCursor(false);
    Popped = true;
    // Popped by hand before the inherited call, so the exit handlers see the flags as they were
    // when leaving began. FModifiedAfterEnter is cleared once they have run.
    PopModifiedState();
    TcxContainer::DoExit();
    FModifiedAfterEnter = false;
}

// --- keys ---

bool TcxCustomEdit::IsClickKey(Word Key, TShiftState Shift) {
    return GetViewInfo()->GetButtonCount() > 0 && ShortCut(Key, Shift) == GetActiveProperties()->ClickKey;
}

// The click key skips the inherited handling and goes straight to the editor's own. Otherwise a
// handler may set Key to 0 to say it has dealt with the key, which stops the editor here.
void TcxCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
    FEscapeHandled = false;
    if (!IsClickKey(Key, Shift)) TcxContainer::KeyDown(Key, Shift);
    if (Key != 0) DoEditKeyDown(Key, Shift);
}

void TcxCustomEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    if (Key == 0) return;
    TcxCustomEditProperties* P = GetActiveProperties();
    const TShortCut Short = ShortCut(Key, Shift);
    if (P->ClearKey != 0 && Short == P->ClearKey) {
        const bool Saved = std::exchange(FUserAction, true);
        ScopeGuard Restore([&] { FUserAction = Saved; });
        SetInternalEditValue(Null());
        // The user's change has just dropped this flag; setting it again lets the cleared value
        // pass without the validator seeing an empty text.
        FEditValueValid = true;
        Key = 0;
        return;
    }
    // Only the click key itself clicks: a drop-down in place counts every
    // non-character key as a click key so that its owner leaves them to it,
    // and those keys must still reach its open list.
    if (TcxCustomEdit::IsClickKey(Key, Shift)) {
        // The Enter's character would otherwise reach the editor after the click.
        MSG Msg;
        // PeekMessage can hand over WM_QUIT even though the filter names just WM_CHAR. It has been
        // removed from the queue by then, so it is posted again, or the application would miss its
        // end.
        if (HandleAllocated() && PeekMessage(&Msg, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE) &&
            Msg.message == WM_QUIT)
            PostQuitMessage(static_cast<int>(Msg.wParam));
        ClickDefaultButton();
        Key = 0;
        return;
    }
    // A key that would change the text while editing is refused is offered to DoPostKeyDown and
    // then swallowed, so the inner edit does not act on it.
    if (!ValidateKeyDown(Key, Shift)) {
        DoPostKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    switch (Key) {
    case VK_TAB:
        if (Focused() && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && !P->WantsTabs()) {
            DoPostKeyDown(Key, Shift);
            if (Key == 0) return;
            Key = 0;
            if (FIsInplace || !HasPopupWindow()) {
                if (TCustomForm* F = GetParentForm(this))
                    F->SelectNext(static_cast<TWinControl*>(this), !Shift.Contains(ssShift), true);
            }
            // If the focus ended up on this window after all, it belongs in the inner edit, where
            // the typing goes.
            if (HandleAllocated() && GetFocus() == GetHandle() && FInnerEdit) FInnerEdit->SafelySetFocus();
        }
        return;
    case VK_RETURN:
        if (P->ValidateOnEnter) {
            // Set before validation, so the Enter counts as handled even when ValidateEdit throws.
            Key = 0;
            LockChangeEvents(true);
            ScopeGuard Unlock([this] { LockChangeEvents(false); });
            if (ValidateEdit(true) && CanPostEditValue()) WriteEditValue(false);
        }
        return;
    case VK_ESCAPE:
        // Swallowed just when there is something to undo; otherwise Escape passes on to whoever
        // else waits for it.
        if (FModifiedAfterEnter) {
            RestoreEditValue();
            FEscapeHandled = true;
            Key = 0;
        }
        return;
    default:
        break;
    }
    // The key codes from VK_PRIOR to VK_DOWN are consecutive: Page Up, Page Down, End, Home and
    // the four arrows.
    if (!WantsNavigationKeys() && Key >= VK_PRIOR && Key <= VK_DOWN) {
        DoPostKeyDown(Key, Shift);
        Key = 0;
    }
}

void TcxCustomEdit::KeyPress(char& Key) {
    // 27 is the character the Escape key sends after its key-down. When the key-down has restored
    // the value, its character is swallowed too, so one press has one effect.
    if (Key == 27 && FEscapeHandled) {
        FEscapeHandled = false;
        Key = 0;
        return;
    }
    TcxContainer::KeyPress(Key);
    if (Key == 0) return;
    DoEditKeyPress(Key);
}

void TcxCustomEdit::KeyUp(Word& Key, TShiftState Shift) {
    TcxContainer::KeyUp(Key, Shift);
    DoEditKeyUp(Key, Shift);
}

bool TcxCustomEdit::IsValidChar(char Key) {
    TcxCustomEditDefaultValuesProvider* D = GetActiveProperties()->GetDefaultValuesProvider();
    return !D || D->IsValidChar(Key);
}

// The order matters: DoEditing can raise OnEditing and switch the data to edit mode, so it is
// asked last and just for a key that would change the text.
bool TcxCustomEdit::ValidateKeyDown(Word& Key, TShiftState Shift) {
    return FDataBinding->IsEditModified() || !CanKeyDownModifyEdit(Key, Shift) || DoEditing();
}

void TcxCustomEdit::ValidateKeyPress(char& Key) {
    // The cast keeps characters above 127 in the check: where char is signed, byte 233 would
    // compare as -23 and pass for a control character. Real control characters such as Backspace
    // (8) skip IsValidChar but may still need DoEditing.
    if (static_cast<unsigned char>(Key) >= 32 && !IsValidChar(Key))
        Key = 0;
    else if (!FDataBinding->IsEditModified() && CanKeyPressModifyEdit(Key) && !DoEditing())
        Key = 0;
}

// --- buttons and mouse ---

void TcxCustomEdit::ClickDefaultButton() {
    TcxCustomEditViewInfo* V = GetViewInfo();
    for (int I = 0; I < V->GetButtonCount(); ++I)
        if (V->GetButton(I)->Default) {
            // Handlers receive the button's Index, not its position in the view info, as the two
            // need not agree.
            DoButtonClick(V->GetButton(I)->Index);
            return;
        }
}

void TcxCustomEdit::DoButtonClick(int AButtonIndex) {
    TcxCustomEditProperties* P = GetActiveProperties();
    if (P->OnButtonClick) P->OnButtonClick(this, AButtonIndex);
}

int TcxCustomEdit::GetButtonAt(TPoint P) {
    return GetViewInfo()->GetButtonAt(P);
}

void TcxCustomEdit::Click() {
    if (IsDestroying() || FClickLock > 0 || IsLoading()) return;
    TcxContainer::Click();
}

void TcxCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A press soon after an activation by mouse completes a double click
    // that began in the owner, unless it hits an edit button.
    bool Double = false;
    if (Button == mbLeft && FDblClickTimer && FDblClickTimer->GetEnabled()) {
        // Stopped at the first press, so a further press is not taken for a double click again.
        FDblClickTimer->SetEnabled(false);
        if (GetButtonAt(TPoint{X, Y}) < 0) {
            Shift.Include(ssDouble);
            Double = true;
        }
    }
    TcxContainer::MouseDown(Button, Shift, X, Y);
    if (Double) TcxContainer::DblClick();
    // Remembers the button the layout has marked as pressed, so that InitializeViewData keeps it
    // pressed through recalculations. RefreshContainer forgets it once the mouse capture is gone.
    if (Button == mbLeft && GetMouseCapture()) {
        const int I = GetButtonAt(TPoint{X, Y});
        if (I >= 0 && GetViewInfo()->GetButton(I)->State == ebsPressedState) FPressedButtonIndex = I;
    }
}

TcxCustomEditViewData* TcxCustomEdit::CreateViewData() {
    return new TcxCustomEditViewData(GetActiveProperties(), GetStyle(), FIsInplace);
}

void TcxCustomEdit::InitializeViewData(TcxCustomEditViewData* D) {
    D->Enabled = GetEnabled();
    D->Focused = IsEditFocused();
    D->IsDesigning = IsDesigning();
    D->PressedButtonIndex = FPressedButtonIndex;
    D->HasMouseCapture = HandleAllocated() && GetMouseCapture();
    D->AutoSize = GetAutoSize() && !FIsInplace;
    if (FInnerEdit) {
        D->HasInnerEdit = true;
        D->InnerEditBounds = FInnerEdit->GetControl()->GetBoundsRect();
    }
}

// Recalculates the view info in place and compares it with a copy taken before. A mouse event that
// changed nothing visible ends early with false; other refreshes go on to realign the inner
// control and the window region.
bool TcxCustomEdit::RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) {
    if (!HandleAllocated() || GetIsContainerDestroying() || IsDestroying()) return false;
    if (!GetMouseCapture()) FPressedButtonIndex = -1;
    TcxCustomEditViewInfo* V = GetViewInfo();
    TcxCustomEditViewInfo Old;
    Old.Assign(V);
    std::unique_ptr<TcxCustomEditViewData> D(CreateViewData());
    InitializeViewData(D.get());
    // Button: 0 none, 1 left, 2 right, 3 middle.
    const TMouseButton MouseButton = Button == 1 ? mbLeft : (Button == 3 ? mbMiddle : mbRight);
    // With Button 0 the conversion above yields mbRight, so the last argument is what tells the
    // calculation that no button is involved.
    D->Calculate(GetCanvas(), GetControlRect(this), P, MouseButton, Shift, V, IsMouseEvent && Button != 0);
    bool ButtonsChanged = Old.PressedButton != V->PressedButton || Old.HotButton != V->HotButton ||
                          Old.GetButtonCount() != V->GetButtonCount();
    for (int I = 0; !ButtonsChanged && I < V->GetButtonCount(); ++I)
        ButtonsChanged = V->GetButton(I)->Changed(*Old.GetButton(I));
    // A new layout or background repaints everything; otherwise only the
    // frame and the buttons that look different.
    bool Changed = Old.ClientRect != V->ClientRect || Old.BorderRect != V->BorderRect ||
                   Old.BackgroundColor != V->BackgroundColor;
    if (Changed)
        Invalidate();
    else {
        const TRect Inner = FInnerEdit ? FInnerEdit->GetControl()->GetBoundsRect() : TRect{};
        Changed =
            V->RepaintChangedParts(GetHandle(), &Old, NeedsInnerEdit() && FInnerEdit ? &Inner : nullptr);
    }
    if (IsMouseEvent && !Changed) return false;
    AdjustInnerControl();
    {
        FRegionUpdating = true;
        ScopeGuard Done([this] { FRegionUpdating = false; });
        UpdateEditWindowRegion(V, GetHandle());
    }
    // Comes last because button handlers run the application's code, and the control should be
    // fully laid out by then.
    if (IsMouseEvent && ButtonsChanged) ProcessViewInfoChanges(&Old, Button != 1);
    return true;
}

// Derives button events from two layouts. Press button 1 and release over it: the old
// PressedButton is 1, the new one is below 0 and HotButton is 1, so DoButtonUp and then
// DoButtonClick follow. Released elsewhere, HotButton differs and the click is left out.
void TcxCustomEdit::ProcessViewInfoChanges(TcxCustomEditViewInfo* Old, bool) {
    TcxCustomEditViewInfo* V = GetViewInfo();
    if (Old->PressedButton == V->PressedButton && Old->HotButton == V->HotButton) return;
    // Old positions are looked up in the new layout, which may have fewer buttons; one out of
    // range gives -1.
    auto IndexOf = [](TcxCustomEditViewInfo* I, int ViewIndex) {
        return ViewIndex >= 0 && ViewIndex < I->GetButtonCount() ? I->GetButton(ViewIndex)->Index : -1;
    };
    if (Old->PressedButton >= 0) {
        const int Index = IndexOf(V, Old->PressedButton);
        DoButtonUp(Index);
        if (V->HotButton == Old->PressedButton) DoButtonClick(Index);
    }
    if (V->PressedButton >= 0 && Old->PressedButton < 0) DoButtonDown(IndexOf(V, V->PressedButton));
}

// Passes the current pointer position with no button. With AIsMouseEvent false no button events
// are raised, so focus and property changes can call it freely.
void TcxCustomEdit::UpdateStateAtCursor(bool AIsMouseEvent) {
    if (!HandleAllocated() || IsDestroying()) return;
    RefreshContainer(ScreenToClient(GetMouseCursorPos()), 0, GetCurrentShiftState(), AIsMouseEvent);
}

void TcxCustomEdit::Paint() {
    GetViewInfo()->Paint(GetCanvas());
}

// --- deferred errors ---

void TcxCustomEdit::PostDeferredError(const AnsiString& ErrorText) {
    // The block belongs to the posted message until DeferredError takes it back. It is registered
    // before posting, and a failed post undoes both steps, since no message will come to free it.
    auto* Block = new AnsiString(ErrorText);
    LiveErrorBlocks().emplace(Block, this);
    if (!PostMessage(GetHandle(), CM_DEFERREDEDITERROR, reinterpret_cast<WPARAM>(Block), 0)) {
        LiveErrorBlocks().erase(Block);
        delete Block;
    }
}

void TcxCustomEdit::DeferredError(TMessage& Message) {
    auto* Block = reinterpret_cast<const AnsiString*>(Message.WParam);
    // The address is looked up before it is read, so an unknown pointer or another editor's block
    // is ignored.
    auto It = LiveErrorBlocks().find(Block);
    if (It == LiveErrorBlocks().end() || It->second != this) return;
    LiveErrorBlocks().erase(It);
    // Copied out because the block must be freed before the throw leaves the method.
    const AnsiString Text = *Block;
    delete Block;
    throw Exception(Text);
}

void TcxCustomEdit::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_DEFERREDEDITERROR:
        DeferredError(Message);
        return;
    case WM_NCCALCSIZE:
        // While RefreshContainer updates the window region this message is answered here and does
        // not reach the container.
        if (FRegionUpdating) {
            Message.Result = 0;
            return;
        }
        break;
    case WM_KILLFOCUS: {
        // The system's focus may still name this window while it is told it
        // lost it; focus state is judged by where the focus goes.
        FLosingFocus = true;
        // For WM_KILLFOCUS WParam is the window receiving the focus, or null. FFocusTarget is
        // meaningful just while FLosingFocus is true, as the guard does not clear it.
        FFocusTarget = reinterpret_cast<HWND>(Message.WParam);
        ScopeGuard Done([this] { FLosingFocus = false; });
        TcxContainer::WndProc(Message);
        return;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
        ClipboardMessage(Message);
        return;
    default:
        break;
    }
    TcxContainer::WndProc(Message);
}

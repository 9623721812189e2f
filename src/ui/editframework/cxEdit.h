// The editor base: one value (EditValue) edited stand-alone on a form or in
// place in a grid cell, with shared properties, a style, a view info that
// lays it out and paints it, a data binding and an optional repository item.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Variant.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditRepository.h"
#include "ui/foundation/cxContainer.h"

#include <utility>
#include <vector>

class TcxCustomEditStyle;
class TcxCustomEditViewData;
class TcxCustomEditViewInfo;
class TcxCustomEdit;
class TcxEditDataBinding;
struct TcxEditSizeProperties;
class TTimer;

// The inner standard control of an editor (the text editor's edit), as the
// editor base reaches it. The control itself belongs to the editor as its
// owner component; the interface is only the way in, found through the
// control's GetInterface (the control may hand out a helper that implements it).
class IcxCustomInnerEdit : public virtual IInterface {
    K_INTERFACE(IcxCustomInnerEdit, "{468D21B5-48AA-4077-8ED5-4C6112D460B1}")
    virtual TWinControl* GetControl() = 0;
    virtual TcxContainer* GetControlContainer() = 0;
    virtual Variant GetEditValue() = 0;
    virtual TNotifyEvent GetOnChange() = 0;
    virtual bool GetReadOnly() = 0;
    virtual void LockBounds(bool ALock) = 0;
    virtual void SafelySetFocus() = 0;
    virtual void SetEditValue(const Variant& Value) = 0;
    virtual void SetParent(TWinControl* Value) = 0;
    virtual void SetOnChange(const TNotifyEvent& Value) = 0;
    virtual void SetReadOnly(bool Value) = 0;
};

// What an in-place owner keeps for one editor between activations (a drop-
// down's popup size, say). The owner frees it; either side that dies first
// makes the other forget it.
class TcxCustomEditData : public TObject {
    K_CLASS(TcxCustomEditData, TObject)
public:
    explicit TcxCustomEditData(TcxCustomEdit* AEdit) : FEdit(AEdit) {}
    ~TcxCustomEditData() override;
    // The cell must be re-read: the editor resets what it kept.
    void Clear();
    TcxCustomEdit* GetEdit() const { return FEdit; }
    bool GetCleared() const { return FCleared; }

private:
    friend class TcxCustomEdit;
    TcxCustomEdit* FEdit;
    bool FCleared = true;
};
using TcxCustomEditDataFactory = TcxCustomEditData* (*)(TcxCustomEdit* AEdit);

using TcxEditEditingEvent = TMethodPtr<void(TObject* Sender, bool& CanEdit)>;
using TcxEditAfterKeyDownEvent = TMethodPtr<void(TObject* Sender, Word& Key, TShiftState Shift)>;

// The private message of deferred errors: WParam names a block the editor
// posted to itself (see PostDeferredError).
constexpr UINT CM_DEFERREDEDITERROR = 0x8069;

class TcxCustomEdit : public TcxContainer,
                      public IcxEditRepositoryItemListener,
                      public IcxEditDisplayValueSource {
    K_CLASS(TcxCustomEdit, TcxContainer)
public:
    explicit TcxCustomEdit(TComponent* AOwner = nullptr);
    // A descendant names its properties class here: its own properties are
    // made while the base is constructed.
    TcxCustomEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    ~TcxCustomEdit() override;
    static void Published(TPublisher& P);
    void AfterConstruction();
    // An editor of the class made in place (no owner-form streaming, no posting).
    template <class T> static T* CreateInplace(TComponent* AOwner) {
        InplaceNext() = true;
        T* E = new T(AOwner);
        E->AfterConstruction();
        return E;
    }
    // The same for an editor class known by reference.
    static TcxCustomEdit* CreateInplace(const TComponentMeta* AClass, TComponent* AOwner);
    void LockClickEvent(bool ALock) { FClickLock += ALock ? 1 : (FClickLock > 0 ? -1 : 0); }

    // --- operations descendants override ---
    virtual void BeginPostEditValue() { FPosting = true; }
    virtual void EndPostEditValue() { FPosting = false; }
    virtual bool CanKeyDownModifyEdit(Word Key, TShiftState Shift) {
        (void)Key;
        (void)Shift;
        return false;
    }
    virtual bool CanKeyPressModifyEdit(char Key) {
        (void)Key;
        return false;
    }
    virtual bool CanModify();
    // AInnerHeight: the height the content needs inside the client extents.
    virtual void AdjustInnerEditPosition(int AInnerHeight);
    virtual bool CanAutoSize() { return true; }
    using TcxContainer::CanAutoSize;
    virtual bool CanAutoWidth() { return false; }
    virtual void ChangeHandler(TObject* Sender);
    virtual const TComponentMeta* GetInnerEditClass() { return nullptr; }
    IcxCustomInnerEdit* CreateInnerEdit();
    virtual void InitializeInnerEdit();
    // The editor is going away, or its inner edit class made no inner edit.
    bool IsInnerEditMissing();
    virtual bool NeedsInnerEdit() { return false; }
    virtual void GetEditSizeProperties(TcxEditSizeProperties& P);
    // The maker of this editor's edit data; none by default.
    virtual TcxCustomEditDataFactory GetEditDataClass() { return nullptr; }
    virtual void ResetEditData() {}
    virtual bool IsValidChar(char Key);
    virtual bool ValidateKeyDown(Word& Key, TShiftState Shift);
    virtual void ValidateKeyPress(char& Key);
    virtual void DoEditKeyPress(char& Key) { ValidateKeyPress(Key); }
    virtual void DoEditKeyUp(Word& Key, TShiftState Shift) {
        (void)Key;
        (void)Shift;
    }
    virtual bool CanClickWhileLoading() { return false; }
    virtual bool SendActivationKey(char Key) {
        (void)Key;
        return true;
    }
    virtual bool TrySetDisplayText(const AnsiString& Text) {
        (void)Text;
        return false;
    }
    virtual void SynchronizeEditValue() {}
    virtual void PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AFocused);
    virtual void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) {
        (void)DisplayValue;
        (void)AEditValue;
        (void)AFocused;
    }
    virtual void RepositoryItemChanged() {}
    virtual void RepositoryItemChanging() {}
    virtual bool EditValueNeedsStoring() { return !VarIsNull(GetEditValue()); }
    bool IsActiveControl();
    virtual void CopyToClipboard() {}
    virtual void CutToClipboard() {}
    virtual void PasteFromClipboard() {}
    void HookInnerEditWndProc();
    virtual void UnhookInnerEditWndProc();
    virtual void InnerEditWndProc(TMessage& Message);
    virtual TcxCustomEditViewData* CreateViewData();
    void ClickDefaultButton();
    virtual void DoButtonClick(int AButtonIndex);
    virtual void DoButtonDown(int AButtonIndex) { (void)AButtonIndex; }
    virtual void DoButtonUp(int AButtonIndex) { (void)AButtonIndex; }
    virtual void DoEditKeyDown(Word& Key, TShiftState Shift);
    virtual void GetDisplayText(AnsiString& Text) { Text.clear(); }
    virtual void HandleValidationError(const AnsiString& ErrorText);
    virtual void InitializeViewData(TcxCustomEditViewData* AViewData);
    virtual bool CanEdit() { return true; }
    virtual void InternalSetDisplayValue(const Variant& Value) { (void)Value; }
    virtual void InternalSetEditValue(const Variant& Value, bool AValidateEditValue);
    virtual void SetInternalDisplayValue(const Variant& Value);
    virtual bool IsClickKey(Word Key, TShiftState Shift);
    virtual void ProcessViewInfoChanges(TcxCustomEditViewInfo* AOldViewInfo, bool AIsMouseEvent);
    virtual void PropertiesChanged(TObject* Sender);
    virtual void RestoreEditValue();
    virtual const Variant& GetEditValue() const { return FEditValue; }
    virtual void SetEditValue(const Variant& Value);
    // Stores the value without showing it anew: the text it came from is
    // already shown.
    void StoreEditValue(const Variant& Value) { FEditValue = Value; }
    // Stores a new value (showing it anew when ASynchronizeDisplay), sets the
    // modified flags for the user or the code, and fires the change events
    // when the properties compare values and it differs.
    void ChangeEditValue(const Variant& Value, bool ASynchronizeDisplay);
    void SetInternalEditValue(const Variant& Value);
    virtual void SetInnerEditDisplayValue(const Variant& Value) { (void)Value; }
    virtual void SynchronizeDisplayValue() {}
    virtual bool NeedsDataBindingRefresh() { return true; }
    virtual void UpdateDrawValue() { Invalidate(); }
    virtual bool WantsNavigationKeys() { return false; }
    virtual bool Deactivate();
    virtual void Clear() { SetEditValue(Null()); }
    virtual bool HasPopupWindow() { return false; }
    virtual bool IsEditFocused() { return Focused(); }
    virtual void SelectAll() {}
    virtual void Activate(TcxCustomEditData*& AEditData);
    virtual void ActivateByKey(char Key, TcxCustomEditData*& AEditData);
    virtual void ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData);
    // The properties class the editor accepts.
    virtual bool CanAcceptProperties(TcxCustomEditProperties* AProperties);
    virtual TcxEditDataBinding* CreateDataBinding();

    // --- the editing cycle ---
    bool DoEditing();
    // While locked, setting the edit value does nothing.
    void LockEditingQuery(bool ALock) { FEditingQueryLock += ALock ? 1 : -1; }
    bool ValidateEdit(bool ARaiseOnError);
    void WriteEditValue(bool AValidateFirst);
    bool CanPostEditValue();
    void LockChangeEvents(bool ALock, bool AFirePending = true);
    void DoChange();
    void DoEditValueChanged();
    void SetModifiedFlag(bool Value);
    void SetUserModified(bool Value);
    void PushModifiedState() { FModifiedStateStack.emplace_back(FModified, FModifiedAfterEnter); }
    void PopModifiedState();
    void DoPostKeyDown(Word& Key, TShiftState Shift) {
        if (OnAfterKeyDown) OnAfterKeyDown(this, Key, Shift);
    }
    int GetButtonAt(TPoint P);
    void UpdateStateAtCursor(bool AIsMouseEvent);
    void UpdateHotTrack();
    bool CanHandleMouseWheel(TShiftState Shift);
    // Posts ErrorText to be raised from the editor's own message loop.
    void PostDeferredError(const AnsiString& ErrorText);

    bool RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) override;
    void AdjustInnerControl() override;
    TRect GetVisibleBounds() override;
    void FocusInnerControl() override;
    void FocusChanged() override;
    void SetAutoSize(bool Value) override;
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    TcxContainerStyleValues GetNotPublishedStyleValues() override {
        return (1u << 8) | (1u << 9) | (1u << 10);
    }

    // --- accessors ---
    TcxCustomEditProperties* GetActiveProperties();
    TcxCustomEditProperties* GetProperties() const { return FProperties; }
    void SetProperties(TcxCustomEditProperties* Value);
    TcxCustomEditStyle* GetStyle() const;
    void SetEditStyle(TcxCustomEditStyle* Value);
    void SetConstraints(TSizeConstraints* Value) { GetConstraints()->Assign(Value); }
    TcxCustomEditViewInfo* GetViewInfo() const;
    TcxEditDataBinding* GetDataBinding() const { return FDataBinding; }
    TcxEditRepositoryItem* GetRepositoryItem() const { return FRepositoryItem; }
    TNotifyEvent GetPropertiesEvents() const { return PropertiesEvents; }
    void SetPropertiesEvents(const TNotifyEvent& Value) { PropertiesEvents = Value; }
    TNotifyEvent GetOnFocusChanged() const { return OnFocusChanged; }
    void SetOnFocusChanged(const TNotifyEvent& Value) { OnFocusChanged = Value; }
    void SetRepositoryItem(TcxEditRepositoryItem* Value);
    bool GetIsInplace() const { return FIsInplace; }
    bool GetModified() const { return FModified; }
    bool GetModifiedAfterEnter() const { return FModifiedAfterEnter; }
    bool GetEditValueValid() const { return FEditValueValid; }
    int GetPressedButtonIndex() const { return FPressedButtonIndex; }
    bool GetUserAction() const { return FUserAction; }
    void SetUserAction(bool Value) { FUserAction = Value; }
    const Variant& GetPrevEditValue() const { return FPrevEditValue; }
    bool GetPosting() const { return FPosting; }
    IcxCustomInnerEdit* GetInnerEdit() const { return FInnerEdit; }
    TcxCustomEditData* GetEditData() const { return FEditData; }
    bool GetFocusedActive() const { return FFocusedActive; }
    TTimer* GetDblClickTimer() const { return FDblClickTimer; }

    Variant GetCurrentDisplayValue() override;
    void ItemRemoved(TcxEditRepositoryItem* Sender) override;
    void ItemPropertiesChanged(TcxEditRepositoryItem* Sender) override;

    TcxEditEditingEvent OnEditing;
    TcxEditAfterKeyDownEvent OnAfterKeyDown;
    TNotifyEvent OnPostEditValue;
    TNotifyEvent PropertiesEvents;

protected:
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave(TControl* AControl) override;
    void DblClick() override;
    bool CanResize(int& NewWidth, int& NewHeight) override;
    void CreateHandle() override;
    void CMShowingChanged(TMessage& M) override;
    void DoEnter() override;
    void DoExit() override;
    void Click() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void Loaded() override;
    // A streamed editor is finished (inner edit, binding) before its
    // properties are read.
    void ReadState(TReader* Reader) override;

private:
    friend class TcxCustomEditData;
    static bool& InplaceNext();
    void DeferredError(TMessage& Message);
    void EditPropertiesChanged(TObject* Sender) { PropertiesChanged(Sender); }
    void DblClickTimerTick(TObject*);
    void InnerEditChanged(TObject* Sender) { ChangeHandler(Sender); }
    // The size the current value needs (auto height), from a fresh view data.
    bool GetNeededSize(TSize& Size, TRect& ClientExtent);
    void ClipboardMessage(TMessage& Message);

    bool FIsInplace;
    int FPressedButtonIndex = -1;
    bool FChangePending = false, FEditValueChangedPending = false;
    int FChangeEventsLock = 0;
    int FClickLock = 0;
    int FEditingQueryLock = 0;
    TTimer* FDblClickTimer = nullptr;
    TcxCustomEditData* FEditData = nullptr;
    bool FFocusedActive = false;
    IcxCustomInnerEdit* FInnerEdit = nullptr;
    TWndMethod FSavedInnerEditWndProc;
    bool FInnerEditHooked = false;
    bool FRegionUpdating = false;
    bool FAdjustingSize = false;
    // While WM_KILLFOCUS runs: the window that takes the focus.
    bool FLosingFocus = false;
    HWND FFocusTarget = nullptr;
    bool FEditValueValid = false;
    bool FEscapeHandled = false;
    bool FPosting = false;
    bool FUserAction = false;
    bool FModified = false;
    bool FModifiedAfterEnter = false;
    Variant FPrevEditValue;
    std::vector<std::pair<bool, bool>> FModifiedStateStack;
    TcxEditRepositoryItem* FRepositoryItem = nullptr;
    bool FFocusingForError = false;
    TcxEditDataBinding* FDataBinding = nullptr;
    Variant FEditValue;
    TcxCustomEditProperties* FProperties = nullptr;
    bool FConstructed = false;
};

// The editor base: one value (EditValue) edited stand-alone on a form or in
// place in a grid cell, with shared properties, a style, a view info that
// lays it out and paints it, a data binding and an optional repository item.
#pragma once

#include "platform/rtl/Variant.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditRepository.h"
#include "ui/foundation/cxContainer.h"

#include <utility>
#include <vector>

class TcxCustomEditStyle;
class TcxCustomEditViewData;
class TcxCustomEditViewInfo;
class TcxEditDataBinding;
class TTimer;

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
    virtual void Activate();
    // The properties class the editor accepts.
    virtual bool CanAcceptProperties(TcxCustomEditProperties* AProperties);
    virtual TcxEditDataBinding* CreateDataBinding();

    // --- the editing cycle ---
    bool DoEditing();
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
    // Posts ErrorText to be raised from the editor's own message loop.
    void PostDeferredError(const AnsiString& ErrorText);

    bool RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) override;
    TcxContainerStyleValues GetNotPublishedStyleValues() override {
        return (1u << 8) | (1u << 9) | (1u << 10);
    }

    // --- accessors ---
    TcxCustomEditProperties* GetActiveProperties();
    TcxCustomEditProperties* GetProperties() const { return FProperties; }
    void SetProperties(TcxCustomEditProperties* Value);
    TcxCustomEditStyle* GetStyle() const;
    TcxCustomEditViewInfo* GetViewInfo() const;
    TcxEditDataBinding* GetDataBinding() const { return FDataBinding; }
    TcxEditRepositoryItem* GetRepositoryItem() const { return FRepositoryItem; }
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
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoEnter() override;
    void DoExit() override;
    void Click() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void Loaded() override;

private:
    static bool& InplaceNext();
    void DeferredError(TMessage& Message);
    void EditPropertiesChanged(TObject* Sender) { PropertiesChanged(Sender); }

    bool FIsInplace;
    int FPressedButtonIndex = -1;
    bool FChangePending = false, FEditValueChangedPending = false;
    int FChangeEventsLock = 0;
    int FClickLock = 0;
    int FEditingQueryLock = 0;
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

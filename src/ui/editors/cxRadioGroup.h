// The radio group: a button group of radio buttons, one per item. Its edit
// value is the checked item's Value, or its caption when it has none, and
// DefaultValue when no item is checked.
#pragma once

#include "ui/editors/cxButtonGroup.h"
#include "ui/editors/cxRadioButton.h"
#include "ui/foundation/cxCustomInnerListBox.h"

class TcxCustomRadioGroup;

// The radio group's private message: WParam is an item index whose button
// takes the focus.
constexpr UINT CM_FOCUSRADIOITEM = 0x806A;

class TcxRadioGroupItem : public TcxButtonGroupItem {
    K_CLASS(TcxRadioGroupItem, TcxButtonGroupItem)
public:
    explicit TcxRadioGroupItem(TCollection* Collection = nullptr) : TcxButtonGroupItem(Collection) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    const Variant& GetValue() const { return FValue; }
    void SetValue(const Variant& Value);
    bool IsValueStored() const { return !VarIsNull(FValue); }
    Integer Tag = 0;

private:
    Variant FValue = Null();
};

class TcxRadioGroupItems : public TcxButtonGroupItems {
    K_CLASS(TcxRadioGroupItems, TcxButtonGroupItems)
public:
    explicit TcxRadioGroupItems(TPersistent* AOwner)
        : TcxButtonGroupItems(AOwner, TcxRadioGroupItem::ClassRef()) {}
    TcxRadioGroupItem* GetRadioItem(Integer Index) const {
        return dynamic_cast<TcxRadioGroupItem*>(GetItem(Index));
    }
    TcxRadioGroupItem* AddItem(const AnsiString& Caption, const Variant& Value = Null());
};

class TcxCustomRadioGroupProperties : public TcxCustomButtonGroupProperties {
    K_CLASS(TcxCustomRadioGroupProperties, TcxCustomButtonGroupProperties)
public:
    // Drawn without an editor (grid cells): the view info and view data its editor uses.
    TClass GetViewInfoClass() override;
    TcxCustomEditViewData* CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
public:
    explicit TcxCustomRadioGroupProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    const TComponentMeta* GetContainerClass() override;
    bool CanCompareEditValue() override { return true; }
    bool IsChangeFiredByInnerEdit() override { return true; }
    bool CanResetEditValue() override { return true; }
    // The index of the item the value checks, -1 for none.
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    // 399 without items, 415 with.
    int GetSpecialFeatures() override;

    int IndexOfValue(const Variant& EditValue) const;
    TcxRadioGroupItems* GetRadioItems() const { return static_cast<TcxRadioGroupItems*>(GetItems()); }
    const WideString& GetDefaultCaption() const { return FDefaultCaption; }
    void SetDefaultCaption(const WideString& Value) { FDefaultCaption = Value; }
    bool IsDefaultCaptionStored() const;
    const Variant& GetDefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const Variant& Value);
    bool IsDefaultValueStored() const { return !VarIsNull(FDefaultValue); }

private:
    WideString FDefaultCaption;
    Variant FDefaultValue = Null();
};

class TcxRadioGroupProperties : public TcxCustomRadioGroupProperties {
    K_CLASS(TcxRadioGroupProperties, TcxCustomRadioGroupProperties)
public:
    explicit TcxRadioGroupProperties(TPersistent* AOwner = nullptr) : TcxCustomRadioGroupProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxCustomRadioGroupViewInfo : public TcxButtonGroupViewInfo {
    K_CLASS(TcxCustomRadioGroupViewInfo, TcxButtonGroupViewInfo)
public:
    TcxCustomRadioGroupViewInfo() = default;
    void Assign(TcxContainerViewInfo* Source) override;
    // In a cell the buttons are drawn here; a live group's are its controls.
    void Paint(TcxCanvas* ACanvas) override;
    void DrawButton(TcxCanvas* ACanvas, int AIndex) override;
    int ItemIndex = -1;
};

class TcxCustomRadioGroupViewData : public TcxButtonGroupViewData {
    K_CLASS(TcxCustomRadioGroupViewData, TcxButtonGroupViewData)
public:
    using TcxButtonGroupViewData::TcxButtonGroupViewData;
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void GetButtonMetrics(bool AMeasuring, TcxCanvas* ACanvas, TcxButtonMetrics& AMetrics) override;
    void CalculateButtonNativeState(TcxButtonGroupViewInfo* AViewInfo,
                                    TcxGroupBoxButtonViewInfo* AButton) override;
    // The item the value checks, as drawn (a cell's value, or the editor's).
    void ValueToDisplay(const Variant& AEditValue, TcxCustomRadioGroupViewInfo* AViewInfo);
    bool Themed = false;
};

// One radio button of a group; it keeps itself in the group's list.
class TcxCustomRadioGroupButton : public TcxRadioButton, public IcxContainerInnerControl {
    K_CLASS(TcxCustomRadioGroupButton, TcxRadioButton)
public:
    explicit TcxCustomRadioGroupButton(TcxCustomRadioGroup* AGroup);
    ~TcxCustomRadioGroupButton() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    TWinControl* GetInnerWinControl() override { return this; }
    TcxContainer* GetOwnerContainer() override;
    bool IsInplaceButton() override;
    bool CanFocus() override;
    TcxCustomRadioGroup* GetGroup() const { return FGroup; }
    int GetIndex() const;
    // The button's own handling, else the group's data binding's.
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;

protected:
    void Click() override;
    void DoEnter() override;
    void DoExit() override;
    void KeyPress(char& Key) override;
    void WndProc(TMessage& Message) override;

private:
    TcxCustomRadioGroup* FGroup;
    bool FCommandHandling = false;
};

class TcxCustomRadioGroup : public TcxCustomButtonGroup {
    K_CLASS(TcxCustomRadioGroup, TcxCustomButtonGroup)
public:
    explicit TcxCustomRadioGroup(TComponent* AOwner = nullptr);
    TcxCustomRadioGroupProperties* GetRadioProperties() {
        return static_cast<TcxCustomRadioGroupProperties*>(GetActiveProperties());
    }

    TcxGroupBoxViewData* NewViewData() override;
    TWinControl* CreateButton() override;
    void SynchronizeButtons() override;
    void Activate(TcxCustomEditData*& AEditData) override;
    void Clear() override { SetItemIndex(-1); }
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    void InternalSetEditValue(const Variant& Value, bool AValidateEditValue) override;
    void SynchronizeDisplayValue() override;
    // The buttons take the group's place in the tab order.
    void GetTabOrderList(std::vector<TWinControl*>& List) override;

    int GetItemIndex() const { return FItemIndex; }
    // Clamped to -1 .. the last button.
    void SetItemIndex(int Value);
    TcxCustomRadioGroupButton* GetButton(int I) const;
    bool GetInternalUpdating() const { return FInternalUpdating; }
    // A button took the focus: it is checked when editing is allowed.
    void ButtonEntered(TcxCustomRadioGroupButton* AButton);
    // A button was clicked by the user.
    void ButtonClicked() { Click(); }
    // A button pressed while the group drags automatically drags the group.
    void BeginButtonDrag() { BeginDrag(Mouse->GetDragImmediate(), Mouse->GetDragThreshold()); }
    bool IsButtonDC(HDC ADC) override;
    // The buttons take the group's cursor, drag settings and background.
    void CursorChanged() override;
    void SetDragMode(TDragMode Value) override;
    void SetDragKind(TDragKind Value) override;
    void ParentBackgroundChanged() override;

protected:
    void Loaded() override;
    void WndProc(TMessage& Message) override;
    void CMCtl3DChanged(TMessage& M) override;

private:
    void CheckButton(int Index, bool AChecked);
    int FItemIndex = -1;
    bool FInternalUpdating = false;
};

class TcxRadioGroup : public TcxCustomRadioGroup {
    K_CLASS(TcxRadioGroup, TcxCustomRadioGroup)
public:
    explicit TcxRadioGroup(TComponent* AOwner = nullptr) : TcxCustomRadioGroup(AOwner) {}
    static void Published(TPublisher& P);
    TcxRadioGroupProperties* GetRadioGroupProperties() const {
        return static_cast<TcxRadioGroupProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetRadioGroupProperties(TcxRadioGroupProperties* Value) { SetProperties(Value); }
    // Its own 3D look is kept only when it does not follow its parent's.
    bool IsCtl3DStored() const { return !GetParentCtl3D(); }
};

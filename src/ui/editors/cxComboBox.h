// The combo box: the drop-down editor whose popup is a list of strings,
// Items. The text editor's lookup does the searching, completing and
// stepping; the combo adds the list shown in the popup with its owner-draw
// events, the list's size by rows (snapped to whole rows while the user
// sizes it), the editing styles of DropDownListStyle, opening on a click for
// the fixed list, and stepping on a double click with Revertable.
#pragma once

#include "ui/editors/cxDropDownEdit.h"

class TcxCustomComboBox;
class TcxCanvas;

// How far the text is free: lsEditList any text, lsEditFixedList an item's
// text, lsFixedList no caret editing (keys and the list pick the item).
enum TcxEditDropDownListStyle { lsEditFixedList, lsEditList, lsFixedList };
K_ENUM_INFO(TcxEditDropDownListStyle, lsEditFixedList, lsEditList, lsFixedList)

using TcxEditDrawItemEvent = TMethodPtr<void(TcxCustomComboBox* AControl, TcxCanvas* ACanvas, int AIndex,
                                             const TRect& ARect, TOwnerDrawState AState)>;
using TcxComboMeasureItemEvent =
    TMethodPtr<void(TcxCustomComboBox* AControl, int AIndex, TcxCanvas* ACanvas, int& AHeight)>;

class TcxComboBoxPopupWindow : public TcxCustomEditPopupWindow {
    K_CLASS(TcxComboBoxPopupWindow, TcxCustomEditPopupWindow)
public:
    explicit TcxComboBoxPopupWindow(TControl* AOwnerControl) : TcxCustomEditPopupWindow(AOwnerControl) {}
    void CalculateSize() override;
};

class TcxComboBoxListBox : public TcxCustomEditListBox {
    K_CLASS(TcxComboBoxListBox, TcxCustomEditListBox)
public:
    explicit TcxComboBoxListBox(TComponent* AOwner = nullptr);
    bool DoDrawItem(Integer AIndex, const TRect& R, TOwnerDrawState AState) override;
    using TcxCustomEditListBox::GetHeight;
    int GetHeight(int AItemCount) override;
    void GetItem(Integer AIndex, AnsiString& AText) override;
    int GetItemHeight(int AIndex) override;
    void RecreateWindowIfNeeded() override;
    TcxCustomComboBox* GetCombo() const;
    // The width of the widest item; a narrower list scrolls sideways.
    int GetScrollWidth() const { return GetHorizontalExtent(); }
    void SetScrollWidth(int Value) { SetHorizontalExtent(Value); }

protected:
    void CreateWnd() override;
    void MeasureItem(Integer Index, Integer& Height) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;

private:
    bool FFirstCheck = true;
    bool FHadMeasureEvent = false;
    int FCheckedItemHeight = 0;
};

class TcxComboBoxLookupData : public TcxCustomTextEditLookupData {
    K_CLASS(TcxComboBoxLookupData, TcxCustomTextEditLookupData)
public:
    explicit TcxComboBoxLookupData(TPersistent* AOwner = nullptr) : TcxCustomTextEditLookupData(AOwner) {}
    const TComponentMeta* GetListBoxClass() override;
    bool AdjustListSize(TSize& ASize) override;
    void GetListSize(int ARoom, int AWidthLimit, TSize& ASize) override;
    void DropDown(TWinControl* AParent) override;
    void HandleListSelectionChange(TObject* Sender) override;
    TcxComboBoxListBox* GetComboList() const;
};

class TcxCustomComboBoxViewData : public TcxCustomDropDownEditViewData {
    K_CLASS(TcxCustomComboBoxViewData, TcxCustomDropDownEditViewData)
public:
    using TcxCustomDropDownEditViewData::TcxCustomDropDownEditViewData;
    bool UsesComboBoxLook() override { return true; }
};

class TcxCustomComboBoxProperties : public TcxCustomDropDownEditProperties {
    K_CLASS(TcxCustomComboBoxProperties, TcxCustomDropDownEditProperties)
public:
    explicit TcxCustomComboBoxProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    TcxCustomTextEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    const TComponentMeta* GetContainerClass() override;
    int GetDropDownRows() override { return FDropDownRows; }
    TcxTextEditingStyle GetEditingStyle() override;
    TcxCustomTextEditLookupDataClass GetLookupDataClass() override;
    bool UseLookupData() override { return true; }
    bool IsDropDownOnClick() override { return FDropDownListStyle == lsFixedList; }
    TcxEditPopupWindowFactory GetPopupWindowClass() override;

    TcxEditDropDownListStyle GetDropDownListStyle() const { return FDropDownListStyle; }
    void SetDropDownListStyle(TcxEditDropDownListStyle Value) { Set(FDropDownListStyle, Value); }
    // Only values above 0.
    void SetDropDownRows(int Value);
    int GetItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value) { Set(FItemHeight, Value); }
    bool GetRevertable() const { return FRevertable; }
    void SetRevertable(bool Value) { FRevertable = Value; }
    TStrings* GetItems() const { return GetLookupItems(); }
    void SetItems(TStrings* Value) { SetLookupItems(Value); }
    bool GetSorted() const { return GetLookupItemsSorted(); }
    void SetSorted(bool Value) { SetLookupItemsSorted(Value); }

    TcxEditDrawItemEvent OnDrawItem;
    TcxComboMeasureItemEvent OnMeasureItem;

private:
    TcxEditDropDownListStyle FDropDownListStyle = lsEditList;
    int FDropDownRows = 8;
    int FItemHeight = 0;
    bool FRevertable = false;
};

class TcxComboBoxProperties : public TcxCustomComboBoxProperties {
    K_CLASS(TcxComboBoxProperties, TcxCustomComboBoxProperties)
public:
    explicit TcxComboBoxProperties(TPersistent* AOwner = nullptr) : TcxCustomComboBoxProperties(AOwner) {}
    static void Published(TPublisher& P);
};

// The combo's inner edit: a release of the mouse on the text is no Click
// (the combo clicks only when its item changes).
class TcxCustomComboBoxInnerEdit : public TcxCustomDropDownInnerEdit {
    K_CLASS(TcxCustomComboBoxInnerEdit, TcxCustomDropDownInnerEdit)
public:
    explicit TcxCustomComboBoxInnerEdit(TComponent* AOwner = nullptr) : TcxCustomDropDownInnerEdit(AOwner) {}

protected:
    void WndProc(TMessage& Message) override;
};

class TcxCustomComboBox : public TcxCustomDropDownEdit {
    K_CLASS(TcxCustomComboBox, TcxCustomDropDownEdit)
public:
    explicit TcxCustomComboBox(TComponent* AOwner = nullptr);
    TcxCustomComboBox(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    TcxCustomComboBoxProperties* GetComboProperties() {
        return static_cast<TcxCustomComboBoxProperties*>(GetActiveProperties());
    }

    void ChangeHandler(TObject* Sender) override;
    const TComponentMeta* GetInnerEditClass() override;
    void Activate(TcxCustomEditData*& AEditData) override;
    bool CanDropDown() override;
    void GetPopupContentSize(TSize& ASize) override;
    void SetupPopupWindowProperties() override;

    int GetItemIndex();
    // Click fires once when the item changes.
    void SetItemIndex(int Value);
    // Forgets a sized popup's height (the lookup editors reopen at their rows).
    void ResetPopupHeight();
    bool GetMouseMoveLock() const { return FMouseMoveLock; }
    void SetMouseMoveLock(bool Value) { FMouseMoveLock = Value; }
    TcxComboBoxLookupData* GetComboLookupData() const;

protected:
    void DblClick() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void PopupWindowShowed(TObject* Sender) override;
    void WndProc(TMessage& Message) override;

private:
    void Initialize();
    bool FMouseMoveLock = false;
};

class TcxComboBox : public TcxCustomComboBox {
    K_CLASS(TcxComboBox, TcxCustomComboBox)
public:
    explicit TcxComboBox(TComponent* AOwner = nullptr) : TcxCustomComboBox(AOwner) {}
    static void Published(TPublisher& P);
    TcxComboBoxProperties* GetComboBoxProperties() const {
        return static_cast<TcxComboBoxProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetComboBoxProperties(TcxComboBoxProperties* Value) { SetProperties(Value); }
};

// The list box inside the library's container: the container's border,
// style and look-and-feel around an inner list box, an integral height that
// counts the borders and the scroll bars that would show, drawing on the
// library canvas, and a data binding that ties the selected text to a value.
#pragma once

#include "platform/vcl/StdCtrls.h"
#include "ui/data/cxDataBinding.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxCustomInnerListBox.h"

class TcxListBox;
// The class of a list box's binding: the constructor makes it, so that a
// descendant's binding is in place before the list box is used.
using TcxListBoxDataBindingClass = TcxDataBinding* (*)(TcxListBox* AListBox);

using TcxListBoxDrawItemEvent = TMethodPtr<void(TcxListBox* AControl, TcxCanvas* ACanvas, Integer AIndex,
                                                TRect ARect, TOwnerDrawState AState)>;
using TcxListBoxMeasureItemEvent = TMethodPtr<void(TcxListBox* AControl, Integer AIndex, Integer& Height)>;

class TcxInnerListBox : public TcxCustomInnerListBox {
    K_CLASS(TcxInnerListBox, TcxCustomInnerListBox)
public:
    explicit TcxInnerListBox(TComponent* AOwner = nullptr) : TcxCustomInnerListBox(AOwner) {}
    bool CanFocus() override;
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
    // The list box's draw-item event draws the focus itself: a second
    // inverted rectangle would take it away again.
    bool HasItemDrawHandler() override;
    void Click() override;
    void WMLButtonDown(TMessage& M) override;

private:
    TcxListBox* ListBox();
    bool CanModify();
};

class TcxListBox : public TcxContainer {
    K_CLASS(TcxListBox, TcxContainer)
public:
    explicit TcxListBox(TComponent* AOwner = nullptr);
    TcxListBox(TComponent* AOwner, TcxListBoxDataBindingClass ADataBindingClass);
    ~TcxListBox() override;
    // The plain binding: allows everything, stores nothing.
    static TcxDataBinding* DefaultDataBinding(TcxListBox* AListBox);
    static void Published(TPublisher& P);

    // --- added after the container's operations
    virtual bool DrawItem(TcxCanvas* ACanvas, Integer AIndex, const TRect& ARect, TOwnerDrawState AState);

    void Clear();
    Integer GetItemIndex() const;
    void SetItemIndex(Integer Value);
    Integer GetCount() const;
    Integer ItemAtPos(TPoint Pos, bool Existing);
    // The height that shows whole items with the borders and the scroll
    // bars that would show; never below one item.
    void AdjustToIntegralHeight(int& NewHeight);

    TcxInnerListBox* GetInnerListBox() const { return FInnerListBox; }
    TcxDataBinding* GetDataBinding() const { return FDataBinding; }
    bool GetAutoComplete() const { return FInnerListBox->GetAutoComplete(); }
    void SetAutoComplete(bool Value) { FInnerListBox->SetAutoComplete(Value); }
    Integer GetColumns() const { return FInnerListBox->GetColumns(); }
    void SetColumns(Integer Value);
    bool GetExtendedSelect() const { return FInnerListBox->GetExtendedSelect(); }
    void SetExtendedSelect(bool Value) { FInnerListBox->SetExtendedSelect(Value); }
    bool GetIntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value);
    Integer GetItemHeight() const { return FInnerListBox->GetItemHeight(); }
    void SetItemHeight(Integer Value) { FInnerListBox->SetItemHeight(Value); }
    TStrings* GetItems() const { return FInnerListBox->GetItems(); }
    void SetItems(TStrings* Value);
    TListBoxStyle GetListStyle() const { return FInnerListBox->GetStyle(); }
    void SetListStyle(TListBoxStyle Value) { FInnerListBox->SetStyle(Value); }
    bool GetMultiSelect() const { return FInnerListBox->GetMultiSelect(); }
    void SetMultiSelect(bool Value) { FInnerListBox->SetMultiSelect(Value); }
    Integer GetScrollWidth() const { return FInnerListBox->GetHorizontalExtent(); }
    void SetScrollWidth(Integer Value) { FInnerListBox->SetHorizontalExtent(Value); }
    bool GetSorted() const { return FInnerListBox->GetSorted(); }
    void SetSorted(bool Value) { FInnerListBox->SetSorted(Value); }
    Integer GetTabWidth() const { return FInnerListBox->GetTabWidth(); }
    void SetTabWidth(Integer Value) { FInnerListBox->SetTabWidth(Value); }
    TLBGetDataEvent GetOnData() const { return FInnerListBox->OnData; }
    void SetOnData(TLBGetDataEvent Value) { FInnerListBox->OnData = Value; }
    TLBFindDataEvent GetOnDataFind() const { return FInnerListBox->OnDataFind; }
    void SetOnDataFind(TLBFindDataEvent Value) { FInnerListBox->OnDataFind = Value; }
    TLBGetDataObjectEvent GetOnDataObject() const { return FInnerListBox->OnDataObject; }
    void SetOnDataObject(TLBGetDataObjectEvent Value) { FInnerListBox->OnDataObject = Value; }
    TcxListBoxMeasureItemEvent GetOnMeasureItem() const { return FOnMeasureItem; }
    void SetOnMeasureItem(TcxListBoxMeasureItemEvent Value);

    TcxListBoxDrawItemEvent OnDrawItem;
    void SetConstraints(TSizeConstraints* Value) { GetConstraints()->Assign(Value); }

    // --- the container's and the control's operations
    void UpdateInnerControlStyle() override;
    void DataChange() override;
    void AdjustInnerControl() override;
    void UpdateData() override;
    bool IsInternalControl(TControl* AControl) override;
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    void DragCanceled() override;

protected:
    bool CanResize(int& NewWidth, int& NewHeight) override;
    void WndProc(TMessage& Message) override;
    void DoExit() override;
    void FontChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;

private:
    bool IntegralHeightApplies();
    Integer ItemHeightOf(Integer Index);
    void InnerMeasureItem(TWinControl* Control, Integer Index, Integer& Height);

    TcxInnerListBox* FInnerListBox = nullptr;
    TcxDataBinding* FDataBinding = nullptr;
    bool FIntegralHeight = false;
    bool FIsExitProcessing = false;
    TcxListBoxMeasureItemEvent FOnMeasureItem;
};

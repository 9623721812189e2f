// The list under a column's filter button: "(All)", "(Custom...)", the
// blank choices and the column's distinct values. Picking an entry rewrites
// the view's filter for that column at once, or hands over to the filter
// dialogs. One window per table controller, kept while the controller lives
// and filled anew at every opening.
#pragma once

#include "platform/vcl/StdCtrls.h"
#include "ui/foundation/cxCustomPopupWindow.h"

#include <type_traits>

class TcxCanvas;
class TcxDataFilterValueList;
class TcxGridColumn;
class TcxGridColumnHeaderFilterButtonViewInfo;
class TcxGridFilterPopup;
class TcxGridTableView;
class TcxListBox;

struct TcxGridFilterPopupMeta : TComponentMeta {
    using TComponentMeta::TComponentMeta;
    virtual TcxGridFilterPopup* CreatePopup(TcxGridTableView* AGridView) const {
        (void)AGridView;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TComponentMeta::Impl<Self, Base> {
        using TComponentMeta::Impl<Self, Base>::Impl;
        TcxGridFilterPopup* CreatePopup(TcxGridTableView* AGridView) const override {
            if constexpr (std::is_constructible_v<Self, TcxGridTableView*> && !std::is_abstract_v<Self>)
                return new Self(AGridView);
            else
                return Base::CreatePopup(AGridView);
        }
    };
};
using TcxGridFilterPopupClass = const TcxGridFilterPopupMeta*;

class TcxGridFilterPopup : public TcxCustomPopupWindow {
public:
    using MetaType = TcxGridFilterPopupMeta;
    K_CLASS(TcxGridFilterPopup, TcxCustomPopupWindow)
public:
    explicit TcxGridFilterPopup(TcxGridTableView* AGridView);
    ~TcxGridFilterPopup() override;

    // --- virtual operations, in slot order ----------------------------------
    // The column's entries into Strings and ValueList.
    virtual void LoadValues();
    virtual void AdjustListSize();
    // Closes the list, then applies entry AIndex (-1: only closes).
    virtual void ApplyChoice(Integer AIndex);
    // Site coordinates: the column header's sides, the button's top and bottom.
    virtual void GetOwnerBounds(TRect& ARect);
    virtual void CreateListBox();
    virtual void Popup(TcxGridColumnHeaderFilterButtonViewInfo* AFilterButton);

    using TcxCustomPopupWindow::Popup;
    void InitPopup() override;
    void ClosePopup(bool Query) override;
    using TcxCustomPopupWindow::ClosePopup;
    void VisibleChanged() override;

    TcxGridTableView* GetGridView() const { return FGridView; }
    TcxListBox* GetListBox() const { return FListBox; }
    TStrings* GetStrings() const { return FStrings; }
    TcxDataFilterValueList* GetValueList() const { return FValueList; }
    TcxGridColumnHeaderFilterButtonViewInfo* GetFilterButton() const { return FFilterButton; }
    // Nil (the button goes away) closes an open list.
    void SetFilterButton(TcxGridColumnHeaderFilterButtonViewInfo* Value);
    TcxGridColumn* GetColumn() const;

protected:
    void Paint() override;

private:
    void ListDrawItem(TcxListBox* AControl, TcxCanvas* ACanvas, Integer AIndex, TRect ARect,
                      TOwnerDrawState AState);
    void ListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ListMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The entry the column's first condition stands for (-1: none).
    Integer CurrentFilterIndex();

    TcxGridTableView* FGridView;
    TcxListBox* FListBox = nullptr;
    TStrings* FStrings;
    TcxDataFilterValueList* FValueList = nullptr;
    TcxGridColumnHeaderFilterButtonViewInfo* FFilterButton = nullptr;
};

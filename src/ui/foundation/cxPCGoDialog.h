// The tab list of a tab control: a small pop-up beside the list button
// listing the enabled visible tabs by caption; choosing one selects it.
#pragma once

#include "ui/foundation/cxCustomInnerListBox.h"
#include "ui/foundation/cxCustomPopupWindow.h"

class TcxCustomTabControl;
class TcxPCGoDialog;

// The list: items are display captions, each item's object a TcxTabIndex;
// its look-and-feel follows the tab control's.
class TcxPCGoDialogListBox : public TcxCustomInnerListBox {
    K_CLASS(TcxPCGoDialogListBox, TcxCustomInnerListBox)
public:
    explicit TcxPCGoDialogListBox(TcxPCGoDialog* ADialog);
    std::function<void(Integer ItemIndex)> OnItemChosen;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TcxTabIndex : public TObject {
    K_CLASS(TcxTabIndex, TObject)
public:
    explicit TcxTabIndex(Integer AValue) : Value(AValue) {}
    Integer Value;
};

class TcxPCGoDialog : public TcxCustomPopupWindow {
    K_CLASS(TcxPCGoDialog, TcxCustomPopupWindow)
public:
    static constexpr int DefaultWidth = 125, DefaultHeight = 101, MaxVisibleRows = 7, FrameWidth = 2;

    explicit TcxPCGoDialog(TcxCustomTabControl* ATabControl);
    ~TcxPCGoDialog() override;

    // Fills the list from the control's enabled visible tabs and sizes the dialog.
    void FillList(Integer MainTabVisibleIndex);
    void Show(Integer MainTabVisibleIndex);
    void Choose(Integer ItemIndex);
    Integer GetChosenTab() const { return FChosenTab; }
    TcxPCGoDialogListBox* GetListBox() const { return FListBox; }
    void SetSorted(bool Value);

protected:
    void Paint() override;

private:
    void ClearItems();
    TcxCustomTabControl* FTabControl;
    TcxPCGoDialogListBox* FListBox = nullptr;
    Integer FChosenTab = -1;
};

// The standard list box that sits inside a container or a popup. It hands
// keys, mouse, clicks, drag and drop and focus changes to its container,
// and covers its own window scroll bars with two look-and-feel scroll bars
// that lie exactly over them as siblings in its parent and drive them.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/vcl/StdCtrls.h"

class TcxCanvas;
class TcxContainer;
class TcxLookAndFeel;
class TcxScrollBar;

// A control that a container hosts.
class IcxContainerInnerControl : public virtual IInterface {
    K_INTERFACE(IcxContainerInnerControl, "{1B111318-D9C9-4C35-9EFF-5D95793C0106}")
    virtual TWinControl* GetInnerWinControl() = 0;
    virtual TcxContainer* GetOwnerContainer() = 0;
};

class TcxCustomInnerListBox : public TListBox, public IcxContainerInnerControl {
    K_CLASS(TcxCustomInnerListBox, TListBox)
public:
    explicit TcxCustomInnerListBox(TComponent* AOwner = nullptr);
    ~TcxCustomInnerListBox() override;

    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    TWinControl* GetInnerWinControl() override { return this; }
    TcxContainer* GetOwnerContainer() override { return FContainer; }

    TcxContainer* GetContainer() const { return FContainer; }
    void SetContainer(TcxContainer* Value) { FContainer = Value; }
    TPopupMenu* GetEffectivePopupMenu() override;
    TcxLookAndFeel* GetLookAndFeel() const { return FLookAndFeel; }
    TcxScrollBar* GetHScrollBar() const { return FHScrollBar; }
    TcxScrollBar* GetVScrollBar() const { return FVScrollBar; }
    TcxCanvas* GetcxCanvas() const { return FcxCanvas; }
    // The corner between two shown bars, in the list box's window
    // coordinates; empty unless both bars show.
    TRect GetSizeGripRect();
    // Lays the look-and-feel bars over the window's own scroll bars.
    void UpdateScrollBars();

protected:
    virtual void CreateScrollBars();
    virtual void LookAndFeelChanged();
    // Whether a handler draws the items, and with them their focus: the
    // list's own, or one its container offers.
    virtual bool HasItemDrawHandler() { return static_cast<bool>(OnDrawItem); }
    void HScrollHandler(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
    void VScrollHandler(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Click() override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    void CNDrawItem(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void WMContextMenu(TMessage& M) override;
    void WMGetDlgCode(TMessage& M) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void WMLButtonDown(TMessage& M) override;
    void WMNCPaint(TMessage& M);
    void WMWindowPosChanged(TMessage& M) override;

private:
    void ScrollByBar(TcxScrollBar* Bar, UINT Msg, int Kind, TScrollCode ScrollCode, Integer& ScrollPos);
    void UpdateScrollBar(TcxScrollBar* Bar, bool Horizontal);

    TcxCanvas* FcxCanvas;
    TcxScrollBar* FHScrollBar = nullptr;
    TcxLookAndFeel* FLookAndFeel = nullptr;
    TcxScrollBar* FVScrollBar = nullptr;
    bool FScrollBarsCalculating = false;
    Integer FScrollBarsLockCount = 0;
    TcxContainer* FContainer = nullptr;
};

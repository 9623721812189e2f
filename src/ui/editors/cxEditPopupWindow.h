// The popup window of the drop-down editors: placed next to its editor by a
// horizontal alignment, sized from the editor's properties or its content,
// with an optional size grip and close button on a system panel. The user
// sizes it by the edges on the grip's sides; the editor snaps the size (a
// list to whole rows). Typed characters the editor passes on reach the
// window that has the focus inside the popup.
#pragma once

#include "ui/editframework/cxEditPopupWindowViewInfo.h"
#include "ui/foundation/cxCustomPopupWindow.h"

class TcxCustomDropDownEdit;

// The popup's private message: send the character in wParam to its focused control.
constexpr UINT CM_POPUPWINDOWSENDCHAR = 0x806B;

class TcxCustomEditPopupWindow : public TcxCustomPopupWindow {
    K_CLASS(TcxCustomEditPopupWindow, TcxCustomPopupWindow)
public:
    explicit TcxCustomEditPopupWindow(TControl* AOwnerControl);
    ~TcxCustomEditPopupWindow() override;

    // --- operations
    void CalculatePosition(TPoint& Pos) override;
    void CalculateSize() override;
    void DoClosed() override;
    void DoClosing() override;
    virtual void CalculateViewInfo();
    virtual void SendChar(char C);
    virtual TSize GetMinSize();
    // After a size change: content placed again and repainted.
    void Relayout();
    // The client rectangle less the frame: where the content goes.
    TRect GetContentRect() {
        TRect R;
        AdjustClientRect(R);
        return R;
    }
    // The classic shadow's window region, when the window exists.
    void DrawShadow();
    // The popup's size filtered by its minimums and the editor's snapping;
    // False when nothing is to change.
    bool CanResize(int& NewWidth, int& NewHeight) override;

    // --- settings the editor gives before each opening
    TcxCustomDropDownEdit* GetEdit() const;
    TcxCustomEditPopupWindowViewInfo* GetPopupViewInfo() const;
    TControl* OwnerParent = nullptr;
    // 0 left, 1 centre, 2 right.
    int AlignHorz = 0;
    bool PopupAutoSize = false;
    int MinHeight = 0, MinWidth = 0;
    int PopupHeight = 0, PopupWidth = 0;
    void SetBorderStyle(TcxEditPopupBorderStyle Value);
    void SetClientEdge(bool Value);
    void SetNativeStyle(bool Value);
    void SetShadow(bool Value);
    void SetSizeable(bool Value);
    void SetSysPanelStyle(bool Value);
    TcxEditPopupBorderStyle GetBorderStyle() const { return FBorderStyle; }
    bool GetClientEdge() const { return FClientEdge; }
    bool GetNativeStyle() const { return FNativeStyle; }
    bool GetShadow() const { return FShadow; }
    bool GetSizeable() const { return FSizeable; }
    bool GetSysPanelStyle() const { return FSysPanelStyle; }
    // The editor's content rectangle in its parent's coordinates, refreshed.
    TRect GetOwnerBounds();
    // The editor's rectangle in screen coordinates.
    TRect GetOwnerScreenBounds();

    // --- sizing, as the mouse handlers drive it
    // Also sets the sizing direction.
    bool IsSizingPlace(int X, int Y);
    static bool IsSizing();
    static TPoint GetSizingDirection();
    // The last drag frame drawn on the screen (screen coordinates), empty when none.
    static TRect GetDragFrame();
    // crDefault or one of the sizing cursors, by direction.
    static TCursor CursorOfDirection(TPoint Direction);
    TCursor GetShownCursor() const { return FShownCursor; }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeaveHook(TControl* AControl) override;
    void Resize() override;
    void AdjustClientRect(TRect& Rect) override;
    void Dispatch(TMessage& M) override;

private:
    void SetCloseButtonState(int Value);
    void ShowCursor(TCursor C);
    void DrawDragFrame(const TRect& R);
    // The bounds a drag to the screen point P asks for.
    TRect SizedBounds(TPoint P);

    TcxEditPopupBorderStyle FBorderStyle = epbsDefault;
    bool FClientEdge = false;
    bool FNativeStyle = false;
    bool FShadow = false;
    bool FSizeable = false;
    bool FSysPanelStyle = false;
    TRect FOwnerBounds{};
    TCursor FShownCursor = 0;
};

// The popup edit's window: the 3D border drawn as two sunken edges.
class TcxPopupEditPopupWindowViewInfo : public TcxCustomEditPopupWindowViewInfo {
    K_CLASS(TcxPopupEditPopupWindowViewInfo, TcxCustomEditPopupWindowViewInfo)
public:
    void DrawPopupBorder(TcxCanvas* ACanvas, TRect& R) override;
};

class TcxPopupEditPopupWindow : public TcxCustomEditPopupWindow {
    K_CLASS(TcxPopupEditPopupWindow, TcxCustomEditPopupWindow)
public:
    explicit TcxPopupEditPopupWindow(TControl* AOwnerControl);
};

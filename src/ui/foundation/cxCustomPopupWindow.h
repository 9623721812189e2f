// The drop-down window of the editors and other pop-ups: a popup window
// with a container style and view info of its own that remembers the
// control owning it. The open popups form one process-wide list; while it
// is not empty three thread hooks watch every message and close popups when
// the user clicks elsewhere, when the owner's form closes or the owner's
// window hides, or when the application loses activation, and keep the
// owner form's caption active while its popup has the focus. A popup either
// captures the focus (a real pop-up running its own message loop until it
// closes) or leaves the focus with its owner.
#pragma once

#include "ui/foundation/cxPopupWindow.h"

#include <vector>

class TcxContainerStyle;
class TcxContainerViewInfo;

// Private messages: close request, and show request (wParam: the control
// to focus).
constexpr UINT CM_CLOSEPOPUPWINDOW = 0x8065;
constexpr UINT CM_SHOWPOPUPWINDOW = 0x8066;

class TcxCustomPopupWindow : public TcxPopupWindow {
    K_CLASS(TcxCustomPopupWindow, TcxPopupWindow)
public:
    explicit TcxCustomPopupWindow(TControl* AOwnerControl);
    ~TcxCustomPopupWindow() override;

    virtual void DoClosed();
    virtual void DoClosing();
    virtual void DoShowed();
    virtual void DoShowing();
    virtual bool NeedsBackgroundErase() { return false; }
    virtual void StyleChanged() {}
    virtual bool IsPopupKey(Word Key);
    virtual void ClosePopup(bool Query);
    virtual void Popup(TWinControl* FocusedControl);

    // The base's parameterless forms.
    void ClosePopup() override { ClosePopup(false); }
    void Popup() override { Popup(nullptr); }
    void InitPopup() override {}

    bool IsShown();
    bool HasMouseCapture();
    bool CanFocus() override { return GetVisible(); }
    bool Focused() override;
    TWinControl* GetFirstFocusableControl(TWinControl* Control);
    void PostClosePopup();

    bool GetCaptureFocus() const { return FCaptureFocus; }
    void SetCaptureFocus(bool Value);
    bool GetTopMost() const { return FTopMost; }
    void SetTopMost(bool Value);
    bool GetDeactivateLock() const { return FDeactivateLock; }
    void SetDeactivateLock(bool Value) { FDeactivateLock = Value; }
    bool GetModalMode() const { return FModalMode; }
    void SetModalMode(bool Value) { FModalMode = Value; }
    bool GetJustClosed() const { return FJustClosed; }
    void SetJustClosed(bool Value) { FJustClosed = Value; }
    TControl* GetOwnerControl() const { return FOwnerControl; }
    TWinControl* GetFocusedControl() const { return FFocusedControl; }
    TcxContainerStyle* GetStyle() const { return FStyle; }
    TcxContainerViewInfo* GetViewInfo() const { return FViewInfo; }

    TNotifyEvent OnClosed, OnClosing, OnShowed, OnShowing;

protected:
    // The control the mouse entered or left: from the message, or the popup.
    virtual void MouseEnterHook(TControl* AControl) { (void)AControl; }
    virtual void MouseLeaveHook(TControl* AControl) { (void)AControl; }
    void CreateParams(TCreateParams& Params) override;
    void CreateHandle() override;
    void CreateWnd() override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void CMShowingChanged(TMessage& M) override;
    void Deactivate() override;
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& M) override;
    void WMActivateApp(TMessage& M) override;
    void VisibleChanged() override;
    // A descendant with its own style and view-info classes puts them in
    // place of the plain ones while it is being constructed.
    void ReplaceStyle(TcxContainerStyle* AStyle);
    void ReplaceViewInfo(TcxContainerViewInfo* AViewInfo);

private:
    void RecreatePopup();

    bool FCaptureFocus = true;
    TWinControl* FFocusedControl = nullptr;
    bool FDeactivateLock = false;
    bool FTopMost = false;
    bool FJustClosed = false;
    bool FModalMode = true;
    TControl* FOwnerControl;
    TcxContainerStyle* FStyle;
    TcxContainerViewInfo* FViewInfo;
};

// The open popups, oldest first.
const std::vector<TcxCustomPopupWindow*>& GetOpenPopups();

bool IsChildWindowOfControl(TWinControl* Control, HWND Window);
bool IsWindowInPopupTree(TWinControl* Control, HWND Window);
bool IsWindowInsidePopup(TWinControl* Control, HWND Window);
bool IsWindowOfControlForm(TControl* Control, HWND Window);
// For a popup whose owner sits on an MDI child form: Window is the MDI
// client, the frame or inside it, or (inside) another child of the frame.
bool IsWindowInMDIOwnerFamily(TcxCustomPopupWindow* Popup, HWND Window);
// Keeps a caption's active look through the WM_NCACTIVATE(0) about to
// arrive: that one message is answered without reaching the window.
void SkipNextFrameActivation(HWND Window);
// Closes the popups a click at Window does not concern; False when the
// click must not reach its window.
bool CloseOutsidePopups(HWND Window, UINT Message, TPoint P);

// The container control: the base of every control that wraps one standard
// windowed control (an edit, a list box) inside a frame of its own. It owns
// a container style and a view info computed from the style and the
// control's state (focused, disabled, hot); it paints from the view info,
// places the inner control in the view info's client rectangle and clips it
// with a window region, cuts the unused part of a transparent border out of
// its own window, and routes focus, keys and scroll bars between itself and
// the inner control.
#pragma once

#include "ui/foundation/cxContainerStyle.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxMouseTracking.h"
#include "ui/foundation/dxThemeManager.h"

#include <optional>

class TcxCanvas;
class TcxRegion;
class TcxContainer;

// Container state flags (one byte): bit 0 focused, 1 disabled, 2 hot, 3 normal.
enum TcxContainerStateItem { csFocused, csDisabled, csHotTrack, csNormal };
using TcxContainerState = TSet<TcxContainerStateItem, 4>;

class TcxContainerViewInfo : public TObject {
    K_CLASS(TcxContainerViewInfo, TObject)
public:
    TcxContainerViewInfo() = default;
    virtual void DrawBorder(TcxCanvas* ACanvas, TRect R);
    virtual void Paint(TcxCanvas* ACanvas);
    virtual void SetBackgroundColor(TColor Value) { BackgroundColor = Value; }
    virtual void Assign(TcxContainerViewInfo* Source) { ClientRect = Source->ClientRect; }
    // What changed against an older state, to repaint; the caller frees it.
    // Empty here: descendants that compare their contents fill it.
    virtual TcxRegion* GetRepaintRegion(TcxContainerViewInfo* OldViewInfo);
    virtual void ShiftBounds(int DX, int DY);
    virtual void PaintContent(TcxCanvas* ACanvas) { Paint(ACanvas); }

    TColor BackgroundColor = clWindow;
    TColor BorderColor = clWindowFrame;
    TRect BorderRect{};
    TcxContainerBorderStyle BorderStyle = cbsNone;
    int BorderWidth = 0;
    TRect Bounds{};
    TRect ClientRect{};
    TcxContainerState ContainerState;
    TcxBorders Edges = cxBordersAll;
    int HotState = 0;
    bool Shadow = false;
    bool NativeStyle = false;
    int ThemedObjectPart = 0;
    int ThemedObjectState = 0;
    TdxThemedObjectKind ThemedObjectType = tokEdit;
};

// Ends the container's tracking and reports the mouse leaving.
class TcxContainerMouseTrackingHelper : public TObject, public IcxMouseTrackingCaller {
    K_CLASS(TcxContainerMouseTrackingHelper, TObject)
public:
    explicit TcxContainerMouseTrackingHelper(TcxContainer* AContainer) : FContainer(AContainer) {}
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void MouseLeave() override;

private:
    TcxContainer* FContainer;
};

class TcxContainer : public TcxControl {
    K_CLASS(TcxContainer, TcxControl)
public:
    explicit TcxContainer(TComponent* AOwner = nullptr);
    ~TcxContainer() override;
    void BeforeDestruction() override;

    virtual void UpdateInnerControlStyle();
    virtual void CalculateViewInfo(TPoint P, bool HotTrackAllowed);
    virtual void ResetInnerControlVisibleRect() { FInnerControlVisibleRect.reset(); }
    virtual void ContainerStyleChanged(TObject* Sender);
    virtual void DataChange() {}
    virtual void DataSetChange() {}
    virtual void HandleMouseLeave();
    virtual TRect GetBorderExtent();
    virtual std::optional<TRect> CalculateInnerControlVisibleRect(const TRect& ABounds,
                                                                  TWinControl* AControl);
    virtual TRect GetVisibleBounds();
    virtual bool HasShadow();
    virtual bool InnerControlVisibleRectChanged(TWinControl* AControl, const std::optional<TRect>& R);
    virtual bool IsContainerClass() { return false; }
    virtual bool IsStyleDirectAccess() { return false; }
    virtual bool RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent);
    virtual void SetInnerControlVisibleRect(TWinControl* AControl, const std::optional<TRect>& R);
    virtual void UpdateInnerScrollBars();
    virtual void AdjustInnerControl();
    virtual bool WantsTabKey() { return false; }
    virtual void UpdateData() {}
    virtual TdxThemedObjectKind GetThemedObjectType() { return tokEdit; }
    virtual int GetNativePart() { return 1; }
    virtual int GetNativeState();
    virtual bool InnerControlDefaultHandler(TMessage& Message) {
        (void)Message;
        return false;
    }
    virtual void FocusInnerControl();
    virtual TcxContainerStyleValues GetNotPublishedStyleValues() { return 0; }

    bool Focused() override;
    void SetFocus() override;
    // The inner control stands in the container's place while it is the
    // form's active control, and is not listed otherwise: Tab and Shift+Tab
    // then step past the pair.
    void GetTabOrderList(std::vector<TWinControl*>& List) override;
    bool MayFocus() override;
    bool CanFocusOnClick() override;
    TRect GetClientBounds() override;
    // The drag mode, drag kind and cursor go to the inner control too.
    void SetDragMode(TDragMode Value) override;
    void SetDragKind(TDragKind Value) override;
    void CursorChanged() override;
    bool NeedsScrollBars() override { return false; }
    bool AllowAutoDragAtDesignTime(int, int, TShiftState) override { return false; }
    void FocusChanged() override;
    void NotifyColorChanged() override;
    void FontChanged() override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;

    void ShortRefresh(bool IsMouseEvent);
    TWinControl* GetInnerControl() const { return FInnerControl; }
    void SetInnerControl(TWinControl* Value) { FInnerControl = Value; }
    TWinControl* GetInnerControlOrSelf() { return FInnerControl ? FInnerControl : this; }
    TcxContainerStyle* GetStyle() const { return FStyle; }
    void SetStyle(TcxContainerStyle* Value) { FStyle->Assign(Value); }
    TcxContainerViewInfo* GetViewInfo() const { return FViewInfo; }
    bool GetIsContainerDestroying() const { return FDestroying; }
    std::optional<TRect> GetInnerControlVisibleRect() const { return FInnerControlVisibleRect; }
    bool IsMouseDownForwarded() const { return FForwardedMouseDown; }
    void SetMouseDownForwarded(bool Value) { FForwardedMouseDown = Value; }
    void LockAlignment(bool Lock);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateHandle() override;
    void Paint() override;
    void Resize() override;
    void Loaded() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void AdjustClientRect(TRect& Rect) override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void WMSetCursor(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void CMSysColorChange(TMessage& M) override;
    void CMCtl3DChanged(TMessage& M) override;
    void CMParentColorChanged(TMessage& M) override;
    void CMParentFontChanged(TMessage& M) override;
    void CMNCMetricsChanged(TMessage& M) override;
    virtual void EnabledChanged();
    void UpdateWindowRegion();
    // A derived container with its own style and view-info classes puts
    // them in place of the plain ones while it is being constructed.
    void ReplaceStyle(TcxContainerStyle* AStyle);
    void ReplaceViewInfo(TcxContainerViewInfo* AViewInfo);

private:
    // The inner list box hands its keys, mouse and drag and drop here.
    friend class TcxCustomInnerListBox;
    TWinControl* FInnerControl = nullptr;
    bool FForwardedMouseDown = false;
    std::optional<TRect> FInnerControlVisibleRect;
    bool FDestroying = false;
    bool FPositioning = false;
    int FAlignLock = 0;
    TcxContainerMouseTrackingHelper* FMouseTrackingHelper = nullptr;
    bool FScrollBarsMirroring = false;
    bool FInternalUpdate = false;
    bool FConstructing = false;
    TcxContainerStyle* FStyle = nullptr;
    TcxContainerViewInfo* FViewInfo = nullptr;
};

// Plain routines shared with the editors.
TRect GetControlRect(TControl* Control);
void DeflateRectByMargins(TRect& R, const TRect& Margins);
void DrawContainerShadow(TcxCanvas* ACanvas, const TRect& R);
void InvalidateRectOutside(HWND Window, const TRect& R, const TRect& Inner, bool Erase);
// SetWindowRgn with a rectangle region of R, or none; no redraw.
void SetControlWindowRegion(TWinControl* Control, const std::optional<TRect>& R);
// The region of VisibleRect (united with itself 3 pixels right and down for
// a shadow, less Subtract when given), or none when Native; set only when
// it differs from the window's current one.
void UpdateShadowWindowRegion(HWND Window, const TRect& VisibleRect, bool Native, bool Shadow,
                              const TRect* Subtract = nullptr);
bool ContainerUsesThemedPainting(bool NativeStyle, TdxThemedObjectKind Kind);
TShiftState GetCurrentShiftState();
bool IsContainerDestroying(TComponent* Component);
void InvalidateControlRect(TWinControl* Control, const TRect& R, bool Erase);
TPoint GetCursorScreenPos();
// A mouse button as an optional one: 0 stands for none.
int MouseButtonToOptionalButton(TMouseButton Button);
bool IsControlWindow(TWinControl* Control, HWND Window);
HWND WindowHandleIdentity(HWND Window);
bool IsControlWindowPassed(TWinControl* Control, HWND Window);
bool IsControlWindowVisible(TWinControl* Control);
// The measuring canvas shared by the editors.
TcxCanvas* GetScreenCanvas();
// The window layer always reports its scroll bars.
bool IsGetScrollBarInfoAvailable();
void LockContainerAlignment(TcxContainer* Container, bool Lock);

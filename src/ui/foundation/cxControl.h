// The windowed base control of the library: an optional border drawn by the
// look-and-feel painter, two scroll bars of its own with a size grip (the
// window's own bars are never used), a protocol through which a descendant
// reports scroll-bar parameters, its own drag-and-drop operation behind a
// drag threshold, focusing on mouse-down, middle-button and wheel
// scrolling, a popup menu that may be any component offering a menu, font
// listeners, and watches that notice the control being destroyed while it
// dispatches a message.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/vcl/Controls.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPopupMenuSource.h"
#include "ui/foundation/cxScrollTypes.h"

#include <vector>

class TcxCanvas;
class IcxFontChangeListener;
class TcxScreenCanvas;
class TcxLookAndFeel;
class TcxControlScrollBar;
class TcxSizeGrip;
class TcxDragAndDropObject;
struct TcxDragAndDropObjectMeta;
class TcxDragImageList;
class TcxControl;
class TcxControlChildComponent;
class TcxCustomLookAndFeelPainterMeta;
using TcxLookAndFeelPainterClass = const TcxCustomLookAndFeelPainterMeta*;
using TcxDragAndDropObjectClass = const TcxDragAndDropObjectMeta*;
struct TcxDragControlObjectMeta;
using TcxDragControlObjectClass = const TcxDragControlObjectMeta*;

enum TcxControlBorderStyle : Byte { cxcbsNone, cxcbsDefault };
K_ENUM_INFO(TcxControlBorderStyle, cxcbsNone, cxcbsDefault)
enum TcxDragDropPhase : Byte { dpNone, dpStarting, dpDragging };
enum TcxWantedKey { ckAllKeys, ckArrows, ckChars, ckTab };
using TcxWantedKeys = TSet<TcxWantedKey, 4>;
enum TcxWheelScrollKind { wskNone, wskVertical, wskHorizontal };
enum TcxScrollDirection { ssdNone, ssdLeft, ssdUp, ssdRight, ssdDown };

// The cursors the library registers in the screen's table (resource names
// "CX_DRAGCOPYCURSOR" .. "CX_DRAGCURSOR").
constexpr TCursor crDragCopy = 2100;
constexpr TCursor crFullScroll = 2101;
constexpr TCursor crHorScroll = 2102;
constexpr TCursor crVerScroll = 2103;
constexpr TCursor crUpScroll = 2104;
constexpr TCursor crRightScroll = 2105;
constexpr TCursor crDownScroll = 2106;
constexpr TCursor crLeftScroll = 2107;
constexpr TCursor crcxRemove = 2108;
constexpr TCursor crcxVertSize = 2109;
constexpr TCursor crcxHorzSize = 2110;
constexpr TCursor crcxMultiDrag = 2111;
constexpr TCursor crcxNoDrop = 2112;
constexpr TCursor crcxDrag = 2113;

// Sent by the settings controller and by a control to itself after every
// non-client size calculation: the system's scroll-bar sizes may differ.
constexpr UINT CXM_NCMETRICSCHANGED = 0x8131;

using TcxControlMouseEvent = TMethodPtr<void(TObject* Sender, TControl* AControl)>;

// An object that owns a control's mouse capture and hears when it loses it.
class IcxCaptureOwner : public virtual IInterface {
    K_INTERFACE(IcxCaptureOwner, "{4C3B4F4D-2E8D-4C7E-9C62-1B9E0A6D3A11}")
    virtual void CaptureLost() = 0;
};

class TcxControl : public TCustomControl {
    K_CLASS(TcxControl, TCustomControl)
public:
    explicit TcxControl(TComponent* AOwner = nullptr);
    ~TcxControl() override;
    void BeforeDestruction() override;

    // 1.
    virtual bool DoShowPopupMenu(TComponent* AMenu, int X, int Y);
    // 2.
    virtual void ParentBackgroundChanged() {}
    // 3.
    virtual void HandleMouseButtonDown(TMouseButton Button, int X, int Y);
    // 4.
    virtual bool AllowAutoDragAtDesignTime(int X, int Y, TShiftState Shift);
    // 5.
    virtual void BeforeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
        (void)Button, (void)Shift, (void)X, (void)Y;
    }
    virtual void FinishMouseAction();
    virtual bool CanFocusOnClick();
    virtual bool FocusWhenChildIsClicked(TControl* Child);
    virtual Integer GetBorderSize();
    virtual TRect GetBounds();
    virtual TRect GetClientBounds();
    virtual TCursor GetCursorAt(int X, int Y);
    virtual bool GetIsDesigning();
    virtual bool GetIsFocused();
    virtual TcxWheelScrollKind GetMouseWheelScrollingKind();
    virtual bool HasBackground() { return false; }
    virtual void InitControl();
    virtual bool IsInternalControl(TControl* AControl);
    virtual TcxLookAndFeelPainterClass GetLookAndFeelPainter();
    virtual void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) {
        (void)Sender;
        (void)ChangedValues;
    }
    virtual TRect GetHScrollBarBounds();
    virtual TRect GetSizeGripBounds();
    virtual TRect GetVScrollBarBounds();
    virtual void InitScrollBarsParameters() {}
    virtual bool IsScrollBarHideable(TScrollBarKind Kind) {
        (void)Kind;
        return false;
    }
    virtual bool NeedsScrollBars() { return true; }
    virtual void Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) {
        (void)Kind, (void)ScrollCode, (void)ScrollPos;
    }
    virtual void SetInternalControlsBounds();
    virtual void UpdateScrollBars();
    virtual TcxDragAndDropObjectClass GetDragAndDropObjectClass();
    // The image that follows the mouse while the framework drags the
    // control: drawn by DrawDragImage at GetDragImagesSize, only when
    // HasDragImages.
    virtual void DrawDragImage(TcxCanvas* ACanvas, const TRect& R) { (void)ACanvas, (void)R; }
    virtual TComponentClass GetDragImagesClass();
    virtual TSize GetDragImagesSize() { return TSize{0, 0}; }
    virtual bool HasDragImages() { return false; }
    virtual void InitDragImages(TcxDragImageList* AImages);
    virtual bool CanFocusEx();
    virtual bool IsWithinDragThreshold(int X, int Y);

    virtual void NotifyColorChanged() {}
    virtual void NotifyVisibleChanged() {}
    virtual void AddChildComponent(TcxControlChildComponent* Child);
    virtual void RemoveChildComponent(TcxControlChildComponent* Child);
    virtual bool AllowMouseDownWhenUnfocused() { return false; }
    virtual void BoundsChanged();
    virtual bool CanDrag(int X, int Y);
    virtual void CursorChanged();
    virtual void ReleaseMouseCaptureObject();
    virtual void FocusChanged();
    virtual void FontChanged();
    virtual bool GetDesignHitTest(int X, int Y, TShiftState Shift);
    virtual bool MayFocus() { return true; }
    virtual void MouseEnter(TControl* AControl);
    virtual void MouseLeave(TControl* AControl);
    virtual void TextChanged() {}
    virtual void DragAndDrop(TPoint P, bool& Accepted);
    virtual void EndDragAndDrop(bool Accepted);
    virtual bool StartDragAndDrop(TPoint P) {
        (void)P;
        return false;
    }
    virtual void BeginDragAndDrop();
    // The drag object of the framework's drag (none: the framework's own).
    virtual TcxDragControlObjectClass GetDragObjectClass();
    // False refuses the framework's drag as it starts.
    virtual bool StartDrag(TDragObject* DragObject) {
        (void)DragObject;
        return true;
    }
    TDragImageList* GetDragImages() override;

    void FinishDragAndDrop(bool Accepted);
    TcxDragDropPhase GetDragAndDropState() const { return FDragAndDropState; }
    void SetDragAndDropState(TcxDragDropPhase Value);
    TcxDragAndDropObject* GetDragAndDropObject();
    void SetDragAndDropObjectClass(TcxDragAndDropObjectClass Value) { FDragAndDropObjectClass = Value; }
    bool IsDragCopyRequested();

    // The library canvas over the control's own (a screen canvas while there is no window).
    TcxCanvas* GetCanvas();
    bool GetHScrollBarVisible();
    bool GetVScrollBarVisible();
    TcxControlScrollBar* GetHScrollBar() const { return FHScrollBar; }
    TcxControlScrollBar* GetVScrollBar() const { return FVScrollBar; }
    TcxSizeGrip* GetSizeGrip() const { return FSizeGrip; }
    bool GetIsDestroying() const { return IsDestroying(); }
    TcxControlBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TcxControlBorderStyle Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    TcxLookAndFeel* GetLookAndFeel() const { return FLookAndFeel; }
    void SetLookAndFeel(TcxLookAndFeel* Value);
    TcxWantedKeys GetKeys() const { return FKeys; }
    void SetKeys(TcxWantedKeys Value) { FKeys = Value; }
    TComponent* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent* Value);
    TObject* GetMouseCaptureObject() const { return FMouseCaptureObject; }
    void SetMouseCaptureObject(TObject* Value);
    void SetScrollBarInfo(TScrollBarKind Kind, Integer Min, Integer Max, Integer Step, Integer Page,
                          Integer Pos, bool AllowShow, bool AllowHide);
    void ScrollContent(TcxScrollDirection Direction);
    void InvalidateRect(const TRect& R, bool Erase);
    bool IsMouseInPressedArea(int X, int Y);
    TPoint GetMouseDownPos() const { return FMouseDownPos; }
    void AddFontListener(IcxFontChangeListener* Listener);
    void RemoveFontListener(IcxFontChangeListener* Listener);
    // Watches: the destructor writes null through every watched address.
    void AddDestroyWatch(TcxControl** Ref);
    void RemoveDestroyWatch(TcxControl** Ref);
    bool IsMiddleScrolling() const { return FMiddleScrolling; }
    bool IsScrollBarsLocked() const { return FScrollBarsLocked; }
    // When not empty it replaces the client rectangle as the control's bounds.
    void SetBoundsOverride(const TRect& R) { FBoundsOverride = R; }

    TNotifyEvent OnFocusChanged;
    TcxControlMouseEvent OnMouseEnter, OnMouseLeave;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DoStartDrag(TDragObject*& DragObject) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void WMPaint(TMessage& M) override;
    void WMCancelMode(TMessage& M) override;
    void WMContextMenu(TMessage& M) override;
    void WMEraseBkgnd(TMessage& M) override;
    void WMGetDlgCode(TMessage& M) override;
    void WMSetCursor(TMessage& M) override;
    void CMColorChanged(TMessage& M) override;
    void CMCursorChanged(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void CMTextChanged(TMessage& M) override;
    void CMVisibleChanged(TMessage& M) override;
    virtual void CMNCMetricsChanged(TMessage& M);

    void CreateScrollBars();
    void DestroyScrollBars();
    void DoMiddleButtonScrolling();
    void ScrollBarScrolled(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);

private:
    friend class TcxControlScrollBar;
    void HandleLookAndFeelChanged();
    void CalculateScrollBars();
    void ApplyHideBothRule();

    TcxScreenCanvas* FScreenCanvas = nullptr;
    TcxControlBorderStyle FBorderStyle = cxcbsNone;
    bool FCalculatingScrollBarsParams = false;
    TcxCanvas* FcxCanvas = nullptr;
    TCursor FDefaultCursor = crDefault;
    TcxDragAndDropObject* FDragAndDropObject = nullptr;
    TcxDragAndDropObjectClass FDragAndDropObjectClass = nullptr;
    TCursor FDragAndDropPrevCursor = crDefault;
    TcxDragDropPhase FDragAndDropState = dpNone;
    bool FFinishingDragAndDrop = false;
    TcxDragImageList* FDragImages = nullptr;
    // The framework's drag over the control, for painting under its image.
    TDragObject* FDragObject = nullptr;
    std::vector<IcxFontChangeListener*> FFontListeners;
    TcxControlScrollBar* FHScrollBar = nullptr;
    bool FSavedHScrollBarVisible = false, FSavedVScrollBarVisible = false;
    bool FScrollBarsLocked = false;
    TcxWantedKeys FKeys;
    std::vector<TcxControl**> FDestroyWatches;
    TcxLookAndFeel* FLookAndFeel = nullptr;
    TObject* FMouseCaptureObject = nullptr;
    TPoint FMouseDownPos{0, 0};
    TComponent* FPopupMenu = nullptr;
    TScrollStyle FScrollBars = ssBoth;
    TcxSizeGrip* FSizeGrip = nullptr;
    bool FUpdatingScrollBars = false;
    TcxControlScrollBar* FVScrollBar = nullptr;
    bool FMiddleScrolling = false;
    bool FParentBackgroundSaved = true;
    TRect FBoundsOverride{};
};

// Plain routines of the control unit.
bool IsPointNearDragOrigin(TPoint P, int X, int Y);
bool IsCtrlPressed();
// The key value unchanged, as a character.
char GetKeyChar(Word Key);
TPoint GetMouseCursorPos();
UINT GetDoubleClickInterval();
TPoint MapWindowPoint(HWND From, HWND To, TPoint P);
TRect MapWindowRect(HWND From, HWND To, const TRect& R);
// Posts WM_MOUSEMOVE with P, or with the cursor in client coordinates.
void PostMouseMove(TWinControl* Control);
void PostMouseMove(TWinControl* Control, TPoint P);
// Nested: the first show saves the screen cursor, the last hide restores it.
void ShowHourglassCursor();
void HideHourglassCursor();
// Registers the library's 14 cursors in the screen's table (once).
void RegisterControlCursors();

// Controls: TControl (a rectangle of a parent, drawn by it when it has no
// window of its own), TWinControl (a control with a window, created on
// demand), TCustomControl (a windowed control with a canvas and Paint) and
// TGraphicControl (a windowless one with a canvas and Paint).
//
// Message flow: a window's messages arrive at MainWndProc, which calls the
// replaceable WindowProc (by default WndProc). WndProc does the framework's
// pre-processing (mouse capture and click state, focus bookkeeping) and
// calls Dispatch, which hands each message to its handler method; a handler
// that passes a message on, and every message without one, ends in
// DefaultHandler (the window's default procedure for windowed controls).
// Perform sends a message through WindowProc without the window system.
// Exceptions raised while a window message is handled go to the
// application's exception handler.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"

#include <vector>

// ------------------------------------------------------------------ types
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
K_ENUM_INFO(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
K_ENUM_INFO(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind, 4>;
K_SET_INFO(TAnchors)

enum TMouseButton { mbLeft, mbRight, mbMiddle };
K_ENUM_INFO(TMouseButton, mbLeft, mbRight, mbMiddle)
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag, 7>;

enum TControlStyleFlag {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground
};
using TControlStyle = TSet<TControlStyleFlag, 19>;

enum TControlStateFlag {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking
};
using TControlState = TSet<TControlStateFlag, 11>;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
K_ENUM_INFO(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
enum TDragMode { dmManual, dmAutomatic };
K_ENUM_INFO(TDragMode, dmManual, dmAutomatic)
enum TDragKind { dkDrag, dkDock };
K_ENUM_INFO(TDragKind, dkDrag, dkDock)
// How the input method editor is set while a control has the focus; kept
// and streamed only (the platform has no input method editor to switch).
enum TImeMode {
    imDisable,
    imClose,
    imOpen,
    imDontCare,
    imSAlpha,
    imAlpha,
    imHira,
    imSKata,
    imKata,
    imChinese,
    imSHanguel,
    imHanguel
};
K_ENUM_INFO(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata,
            imChinese, imSHanguel, imHanguel)
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// A windowed control's frame inside its window's own border: a bevel of up
// to two cuts along the chosen edges, then a plain band of BorderWidth in
// the control's colour; the client area is what is left.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
K_ENUM_INFO(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
K_ENUM_INFO(TBevelEdge, beLeft, beTop, beRight, beBottom)
using TBevelEdges = TSet<TBevelEdge, 4>;
K_SET_INFO(TBevelEdges)
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
K_ENUM_INFO(TBevelKind, bkNone, bkTile, bkSoft, bkFlat)
using TBevelWidth = Integer;
using TBorderWidth = Integer;
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
K_ENUM_INFO(TBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)

using TCursor = SmallInt;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -22;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TWndMethod = TMethodPtr<void(TMessage& Message)>;
using TMouseEvent = TMethodPtr<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TMethodPtr<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TMethodPtr<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TMethodPtr<void(TObject* Sender, char& Key)>;
using TMouseWheelEvent =
    TMethodPtr<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    TMethodPtr<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = TMethodPtr<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TContextPopupEvent = TMethodPtr<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TDragOverEvent =
    TMethodPtr<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TMethodPtr<void(TObject* Sender, TObject* Source, int X, int Y)>;
class TDragDockObject;
using TDockOverEvent =
    TMethodPtr<void(TObject* Sender, TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDockDropEvent = TMethodPtr<void(TObject* Sender, TDragDockObject* Source, int X, int Y)>;
using TUnDockEvent = TMethodPtr<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;
using TEndDragEvent = TMethodPtr<void(TObject* Sender, TObject* Target, int X, int Y)>;

// ------------------------------------------------------------------ hints
// A class derived from THintWindow.
using THintWindowClass = const TComponentMeta*;

// What the application is about to show as a control's hint. CM_HINTSHOW
// hands it to the control (LParam points to it, WParam is 0); the control
// may change any field, and a non-zero result refuses the hint. HintPos is
// on the screen; CursorRect (the area the mouse may move in without the
// hint being shown anew) and CursorPos are in the control's client
// coordinates. ReshowTimeout > 0 asks for the hint to be built again after
// that many milliseconds; HideTimeout hides it after that many.
struct THintInfo {
    TControl* HintControl = nullptr;
    THintWindowClass HintWindowClass = nullptr;
    TPoint HintPos{0, 0};
    Integer HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect{0, 0, 0, 0};
    TPoint CursorPos{0, 0};
    Integer ReshowTimeout = 0;
    Integer HideTimeout = 0;
    AnsiString HintStr;
    void* HintData = nullptr;
};

// A hint text may hold a short part for the hint window and a long part for
// a status line, as "short|long": the text before the first '|' and after
// it; without a '|' both are the whole text.
AnsiString GetShortHint(const AnsiString& Hint);
AnsiString GetLongHint(const AnsiString& Hint);

// A class derived from TControlActionLink.
using TControlActionLinkClass = TBasicActionLinkClass;

// The shift state of a key message's key data and of the keyboard now.
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState KeyboardStateToShiftState();
TShiftState KeysToShiftState(WPARAM Keys);

// ---------------------------------------------------------- size constraints
class TSizeConstraints : public TPersistent {
    K_CLASS(TSizeConstraints, TPersistent)
public:
    explicit TSizeConstraints(class TControl* Control) : FControl(Control) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    Integer GetMaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(Integer V) { Set(FMaxHeight, V); }
    Integer GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer V) { Set(FMaxWidth, V); }
    Integer GetMinHeight() const { return FMinHeight; }
    void SetMinHeight(Integer V) { Set(FMinHeight, V); }
    Integer GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(Integer V) { Set(FMinWidth, V); }
    TNotifyEvent OnChange;

private:
    void Set(Integer& Field, Integer V);
    class TControl* FControl;
    Integer FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

// ------------------------------------------------------------------ TControl
class TControl : public TComponent {
    K_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner = nullptr);
    ~TControl() override;
    static void Published(TPublisher& P);
    void BeforeDestruction() override;

    // --- messages
    // The default message processing; callable directly past overrides
    // (Control->TControl::WndProc(M)).
    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    TWndMethod GetWindowProc() const { return FWindowProc; }
    void SetWindowProc(const TWndMethod& Value) { FWindowProc = Value; }

    // --- parent and bounds
    TWinControl* GetParent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    TComponent* GetParentComponent() override;
    bool HasParent() override { return true; }
    void SetParentComponent(TComponent* Value) override;
    Integer GetLeft() const { return FLeft; }
    void SetLeft(Integer V) { SetBounds(V, FTop, FWidth, FHeight); }
    Integer GetTop() const { return FTop; }
    void SetTop(Integer V) { SetBounds(FLeft, V, FWidth, FHeight); }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer V) { SetBounds(FLeft, FTop, V, FHeight); }
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer V) { SetBounds(FLeft, FTop, FWidth, V); }
    virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    TRect GetBoundsRect() const { return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }
    virtual TRect GetClientRect();
    Integer GetClientWidth() { return GetClientRect().Right; }
    void SetClientWidth(Integer Value);
    Integer GetClientHeight() { return GetClientRect().Bottom; }
    void SetClientHeight(Integer Value);
    virtual TPoint GetClientOrigin();
    TPoint ClientToScreen(TPoint P);
    TPoint ScreenToClient(TPoint P);
    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints* GetConstraints() const { return FConstraints; }
    bool GetAutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    void BringToFront();
    void SendToBack();

    // --- state and appearance
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    virtual bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* GetFont() const { return FFont; }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool GetParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    const AnsiString& GetHint() const { return FHint; }
    void SetHint(const AnsiString& Value) { FHint = Value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    // The menu the control's context menu and menu shortcuts use: its own
    // here; a control standing in for another answers that one's.
    virtual TPopupMenu* GetEffectivePopupMenu() { return FPopupMenu; }
    TBiDiMode GetBiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    // Follows the parent's BiDiMode while set; setting BiDiMode clears it.
    bool GetParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);
    bool IsRightToLeft() const { return FBiDiMode != bdLeftToRight; }
    bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
    bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
    bool UseRightToLeftScrollBar() const {
        return FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign;
    }
    // The text flags adjusted to the mode: a right-to-left alignment swaps
    // left and right, a right-to-left reading adds DT_RTLREADING.
    UINT DrawTextBiDiModeFlags(UINT Flags) const;
    UINT DrawTextBiDiModeFlagsReadingOnly() const { return UseRightToLeftReading() ? DT_RTLREADING : 0; }
    AnsiString GetText();
    void SetText(const AnsiString& Value);
    AnsiString GetCaption() { return GetText(); }
    void SetCaption(const AnsiString& Value) { SetText(Value); }
    TControlStyle GetControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    TControlState GetControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }
    bool GetParentBackground() const { return FControlStyle.Contains(csParentBackground); }
    virtual void SetParentBackground(bool Value);
    TDragMode GetDragMode() const { return FDragMode; }
    virtual void SetDragMode(TDragMode Value) { FDragMode = Value; }
    TDragKind GetDragKind() const { return FDragKind; }
    virtual void SetDragKind(TDragKind Value) { FDragKind = Value; }
    // The cursor shown while this control is dragged over a place that accepts it.
    TCursor GetDragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    virtual bool GetShowing() const;

    // --- painting
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }

    // --- input
    // Runs OnClick; called directly it runs whether or not the control is enabled.
    virtual void Click();
    virtual void DblClick();
    bool GetMouseCapture();
    void SetMouseCapture(bool Value);
    bool IsMouseInside() const { return FMouseInside; }
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);

    // --- actions and help
    TBasicAction* GetAction() const;
    // Links the control to the action (null: unlinks); the control takes the
    // action's properties at once (only those still at their defaults while
    // the action is being loaded).
    void SetAction(TBasicAction* Value);
    TControlActionLink* GetActionLink() const { return FActionLink; }
    // Asks the linked action to update itself (the application's idle pass).
    virtual void InitiateAction();
    // The control as an action's target: true when the action handles the
    // control (and then ran on it).
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    const AnsiString& GetHelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const AnsiString& Value) { FHelpKeyword = Value; }
    THelpType GetHelpType() const { return FHelpType; }
    void SetHelpType(THelpType Value) { FHelpType = Value; }

    // --- drag and drop
    void BeginDrag(bool Immediate, Integer Threshold = -1);
    bool Dragging() const;
    void EndDrag(bool Drop);
    virtual void DragDrop(TObject* Source, int X, int Y);
    // The images shown under the mouse while this control is dragged; none
    // by default.
    virtual TDragImageList* GetDragImages() { return nullptr; }
    // The drag this control started ended without a drop (Esc, or no
    // target took it); a control whose press began the drag may still act
    // on that press here.
    virtual void DragCanceled() {}

    // --- events
    TNotifyEvent OnClick, OnDblClick, OnResize, OnMouseEnter, OnMouseLeave;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;
    TCanResizeEvent OnCanResize;
    TContextPopupEvent OnContextPopup;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TNotifyEvent OnStartDrag;
    // A drag of kind dkDock starts and ends with these when they are assigned.
    TEndDragEvent OnEndDock;
    TNotifyEvent OnStartDock;
    // Getter/setter pairs for streaming.
    TNotifyEvent GetOnClick() const { return OnClick; }
    void SetOnClick(const TNotifyEvent& V) { OnClick = V; }
    TNotifyEvent GetOnDblClick() const { return OnDblClick; }
    void SetOnDblClick(const TNotifyEvent& V) { OnDblClick = V; }
    TNotifyEvent GetOnResize() const { return OnResize; }
    void SetOnResize(const TNotifyEvent& V) { OnResize = V; }

    // --- helpers used by the framework
    TCustomForm* GetParentFormOf();
    virtual void UpdateAnchorRules();
    void InvalidateControl(bool IsVisible, bool IsOpaque);
    // Called by the parent's alignment; Rect is what is left of the client.
    void RequestAlign();
    bool FAnchorMove = false;
    TPoint FOriginalParentSize{0, 0};
    TPoint FAnchorRules{0, 0};

protected:
    // Takes the action's caption, enabled, hint, visible, help context and
    // execute handler (OnClick); with CheckDefaults only where the control
    // still has its default.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    virtual TControlActionLinkClass GetActionLinkClass();
    virtual void Resize();
    virtual bool CanResize(int& NewWidth, int& NewHeight);
    virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
    bool CheckNewSize(int& NewWidth, int& NewHeight);
    virtual void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
    virtual void AdjustSize();
    virtual void DoAutoSize();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoContextPopup(TPoint MousePos, bool& Handled);
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    // A drag starts: the control may supply its drag object (freed by the
    // drag when it ends), or refuse the drag with CancelDrag.
    virtual void DoStartDrag(TDragObject*& DragObject);
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    virtual void FontChanged(TObject* Sender);
    virtual void VisibleChanging() {}
    void Changed();
    void SendCancelMode(TControl* Sender);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;

    // Message handlers (Dispatch calls them).
    virtual void WMLButtonDown(TMessage& M);
    virtual void WMLButtonDblClk(TMessage& M);
    virtual void WMLButtonUp(TMessage& M);
    virtual void WMRButtonDown(TMessage& M);
    virtual void WMRButtonUp(TMessage& M);
    virtual void WMMButtonDown(TMessage& M);
    virtual void WMMButtonUp(TMessage& M);
    virtual void WMMouseMove(TMessage& M);
    virtual void WMMouseWheel(TMessage& M);
    virtual void WMContextMenu(TMessage& M);
    virtual void WMCancelMode(TMessage& M);
    virtual void WMWindowPosChanged(TMessage& M);
    virtual void CMEnabledChanged(TMessage& M);
    virtual void CMVisibleChanged(TMessage& M);
    virtual void CMColorChanged(TMessage& M);
    virtual void CMFontChanged(TMessage& M);
    virtual void CMTextChanged(TMessage& M);
    virtual void CMParentColorChanged(TMessage& M);
    virtual void CMParentFontChanged(TMessage& M);
    virtual void CMParentShowHintChanged(TMessage& M);
    virtual void CMParentCtl3DChanged(TMessage& M);
    virtual void CMParentBiDiModeChanged(TMessage& M);
    virtual void CMMouseEnter(TMessage& M);
    virtual void CMMouseLeave(TMessage& M);
    virtual void CMHitTest(TMessage& M);
    virtual void CMMouseWheel(TMessage& M);
    // A new cursor shows at once when the mouse is over the control.
    virtual void CMCursorChanged(TMessage& M);
    // The hint of the control is about to show (LParam: THintInfo*); the
    // linked action may add its shortcut or refuse it.
    virtual void CMHintShow(TMessage& M);

    TWinControl* FParent = nullptr;
    Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState FControlState;
    bool FVisible = true;
    bool FEnabled = true;
    AnsiString FText;
    TFont* FFont;
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FParentFont = true;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FAutoSize = false;
    bool FMouseInside = false;
    Integer FAlignLevel = 0;

private:
    friend class TWinControl;
    friend void DragTo(TPoint Pos);
    friend void DragDone(bool Drop);
    void SetParentFlag(bool& Field, bool Value, UINT Msg);
    void DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TMessage& M, TMouseButton Button);
    void BeginAutoDrag();
    void DoDragMsgDrop(TControl* Target, int X, int Y);
    void DoActionChange(TObject* Sender);

    TControlActionLink* FActionLink = nullptr;
    Integer FHelpContext = 0;
    AnsiString FHelpKeyword;
    THelpType FHelpType = htContext;

    TWndMethod FWindowProc;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    TSizeConstraints* FConstraints;
    TCursor FCursor = crDefault;
    AnsiString FHint;
    TPopupMenu* FPopupMenu = nullptr;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    TDragMode FDragMode = dmManual;
    TDragKind FDragKind = dkDrag;
    TCursor FDragCursor = crDrag;
};

// The control that has the mouse captured (windowed or not); null if none.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The control of a window; null for a window of no control.
TWinControl* FindControl(HWND Handle);
// The control (windowed or not) at a screen point.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);
TWinControl* FindVCLWindow(TPoint Pos);
TCustomForm* GetParentForm(TControl* Control);
// The control under the mouse (enter/leave bookkeeping); used by the
// application's idle processing and by mouse moves.
void UpdateMouseControl(TControl* Control);
TControl* GetMouseControl();
TPoint SmallPointToPoint(LPARAM LParam);

// ------------------------------------------------------------------ action links
// The link between a control and its action: a property follows the action
// while the control's value still equals the action's (the action tells its
// links before it takes a new value).
class TControlActionLink : public TActionLink {
    K_CLASS(TControlActionLink, TActionLink)
public:
    explicit TControlActionLink(TObject* AClient);
    void AssignClient(TObject* AClient) override;
    TControl* GetClient() const { return FClient; }
    // Runs the action's OnHint on the hint text and, when the application
    // shows shortcuts in hints, appends the action's shortcut as " (Ctrl+S)";
    // false when OnHint refused the hint.
    virtual bool DoShowHint(AnsiString& HintStr);

    bool IsCaptionLinked() override;
    bool IsEnabledLinked() override;
    bool IsHelpContextLinked() override;
    bool IsHelpLinked() override;
    bool IsHintLinked() override;
    bool IsVisibleLinked() override;
    bool IsOnExecuteLinked() override;
    void SetCaption(const AnsiString& Value) override;
    void SetEnabled(bool Value) override;
    void SetHelpContext(Integer Value) override;
    void SetHelpKeyword(const AnsiString& Value) override;
    void SetHelpType(THelpType Value) override;
    void SetHint(const AnsiString& Value) override;
    void SetVisible(bool Value) override;
    void SetOnExecute(const TNotifyEvent& Value) override;

protected:
    TControl* FClient = nullptr;
};

class TWinControlActionLink : public TControlActionLink {
    K_CLASS(TWinControlActionLink, TControlActionLink)
public:
    using TControlActionLink::TControlActionLink;
};

// ------------------------------------------------------------------ TWinControl
struct TCreateParams {
    AnsiString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    WNDCLASSA WindowClass;
    AnsiString WinClassName;
};

// What CM_DOCKCLIENT carries: the control to dock, where it is to go (screen
// coordinates) and the mouse position of the drop.
struct TDockClientInfo {
    TWinControl* Control = nullptr;
    TRect DockRect;
    TPoint MousePos;
};

class TWinControl : public TControl {
    K_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner = nullptr);
    // Creates a control whose window lives inside a window of no control.
    static TWinControl* CreateParented(HWND ParentWindow);
    ~TWinControl() override;
    static void Published(TPublisher& P);

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void MainWndProc(TMessage& Message);

    // --- handle
    HWND GetHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    HWND GetParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);
    void RecreateWnd();
    void DestroyHandle();

    // --- children
    Integer GetControlCount() const { return static_cast<Integer>(FControls.size() + FWinControls.size()); }
    // Graphic controls first, then windowed ones, each in insertion order.
    TControl* GetControl(Integer Index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(TControl* Control) const;
    TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false);
    void Broadcast(TMessage& Message);
    void NotifyControls(UINT Msg);
    void DisableAlign();
    void EnableAlign();
    void Realign();
    bool AlignDisabled() const { return FAlignLevel != 0; }
    void AlignControl(TControl* AControl);
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

    // --- focus and keyboard
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    Integer GetTabOrder() const;
    void SetTabOrder(Integer Value);
    TImeMode GetImeMode() const { return FImeMode; }
    void SetImeMode(TImeMode Value) { FImeMode = Value; }
    const AnsiString& GetImeName() const { return FImeName; }
    void SetImeName(const AnsiString& Value) { FImeName = Value; }
    // The windowed controls in tab order, depth first; a control may put
    // others in its place (FindNextControl walks this list).
    virtual void GetTabOrderList(std::vector<TWinControl*>& List);
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                 bool CheckParent);
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    virtual bool CanFocus();
    virtual bool Focused();
    virtual void SetFocus();
    void SelectFirst();

    // --- painting
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void PaintTo(HDC DC, int X, int Y);
    bool GetDoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    TBrush* GetBrush() const { return FBrush; }

    // --- frame (bevel and border band; see TBevelKind)
    TBevelEdges GetBevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TBevelEdges Value);
    TBevelCut GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelKind GetBevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind Value);
    TBevelWidth GetBevelWidth() const { return FBevelWidth; }
    // Below 1 is taken as 1.
    void SetBevelWidth(TBevelWidth Value);
    TBorderWidth GetBorderWidth() const { return FBorderWidth; }
    // Below 0 is taken as 0.
    void SetBorderWidth(TBorderWidth Value);

    TRect GetClientRect() override;
    TPoint GetClientOrigin() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    bool GetShowing() const override { return FShowing; }
    // Moves whenever a windowed control starts or stops showing and when a
    // form goes: while it stands still, the showing forms found last are
    // still the showing forms, and all of them still exist.
    static UInt64 GetShowingStamp() { return ShowingStamp; }
    static void NoteShowingChanged() { ++ShowingStamp; }
    void SetParentBackground(bool Value) override;

    // --- docking (the site flags and notifications the controls above use)
    bool GetDockSite() const { return FDockSite; }
    void SetDockSite(bool Value) { FDockSite = Value; }
    TWinControl* GetHostDockSite() const { return FHostDockSite; }
    // Docks this control into NewDockSite: the site hears CM_DOCKCLIENT (a
    // TDockClientInfo in LParam) and makes it a child through
    // DoAddDockClient. Without a site the control floats: it leaves its
    // parent (a form becomes a window of its own again). A site it leaves
    // hears CM_UNDOCKCLIENT first (WParam the new site, LParam this control;
    // a non-zero answer refuses) and DoRemoveDockClient last; docking into
    // the site it is in already tells that site again. While docked, a
    // change of text or visibility reaches the site as
    // CM_DOCKNOTIFICATION (WParam this control, LParam the TMessage).
    // Drop and side only matter to sites that arrange several clients.
    bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
    // ManualDock to the rectangle (screen coordinates) a dock drag chose.
    bool DockInto(TWinControl* NewDockSite, const TRect& DockRect);
    // A dock drag (a windowed control with DragKind dkDock) over this site
    // (DockSite set): Source's DockRect may be changed; the default accepts
    // and then asks OnDockOver. A drop the site accepts docks the control.
    virtual void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept);
    TDockOverEvent OnDockOver;
    // A dock drag's drop has docked its control here (X, Y: the drop in
    // client coordinates); tells OnDockDrop.
    virtual void DockDrop(TDragDockObject* Source, int X, int Y);
    TDockDropEvent OnDockDrop;
    // A docked control is to leave for NewTarget (null: to float): asks
    // OnUnDock, whose cleared Allow keeps it here. CM_UNDOCKCLIENT asks this.
    bool DoUnDock(TWinControl* NewTarget, TControl* Client);
    TUnDockEvent OnUnDock;

    TNotifyEvent OnEnter, OnExit;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent GetOnEnter() const { return OnEnter; }
    void SetOnEnter(const TNotifyEvent& V) { OnEnter = V; }
    TNotifyEvent GetOnExit() const { return OnExit; }
    void SetOnExit(const TNotifyEvent& V) { OnExit = V; }

    // Used by the application's key preprocessing and the forms.
    virtual bool DoKeyDown(TMessage& M);
    virtual bool DoKeyPress(TMessage& M);
    virtual bool DoKeyUp(TMessage& M);
    void UpdateControlState();
    virtual void UpdateShowing();

protected:
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateHandle();
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect) { (void)Rect; }
    virtual void PaintWindow(HDC DC);
    void PaintHandler(TMessage& M);
    void PaintControls(HDC DC, TControl* First);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    void UpdateBounds();
    bool IsControlMouseMsg(TMessage& M);
    void Loaded() override;

    virtual void WMPaint(TMessage& M);
    virtual void WMEraseBkgnd(TMessage& M);
    virtual void WMSize(TMessage& M);
    virtual void WMMove(TMessage& M);
    virtual void WMSetFocus(TMessage& M);
    virtual void WMKillFocus(TMessage& M);
    virtual void WMKeyDown(TMessage& M);
    virtual void WMKeyUp(TMessage& M);
    virtual void WMChar(TMessage& M);
    virtual void WMSysKeyDown(TMessage& M);
    virtual void WMGetDlgCode(TMessage& M);
    virtual void WMSetCursor(TMessage& M);
    virtual void WMCommand(TMessage& M);
    virtual void WMNotifyReflect(TMessage& M);
    virtual void WMNCDestroy(TMessage& M);
    // The frame's room and its drawing (see TBevelKind).
    void WMNCCalcSize(TMessage& M);
    void WMNCPaint(TMessage& M);
    virtual void WMMouseLeave(TMessage& M);
    void WMWindowPosChanged(TMessage& M) override;
    virtual void CNKeyDown(TMessage& M);
    virtual void CNKeyUp(TMessage& M);
    virtual void CNChar(TMessage& M);
    virtual void CNSysChar(TMessage& M);
    // The key as a shortcut of a pop-up menu up the parent chain or of the
    // form (its OnShortCut and action lists); true when taken.
    bool IsMenuKey(TMessage& M);
    virtual void CMEnter(TMessage& M);
    virtual void CMExit(TMessage& M);
    virtual void CMShowingChanged(TMessage& M);
    virtual void CMDialogKey(TMessage& M);
    virtual void CMDialogChar(TMessage& M);
    virtual void CMFocusChanged(TMessage& M);
    virtual void CMRecreateWnd(TMessage& M);
    virtual void CMChildKey(TMessage& M) { M.Result = 0; }
    void CMEnabledChanged(TMessage& M) override;
    void CMVisibleChanged(TMessage& M) override;
    void CMColorChanged(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    void CMParentCtl3DChanged(TMessage& M) override;
    // Children that follow the parent hear of the change.
    virtual void CMShowHintChanged(TMessage& M);
    virtual void CMBiDiModeChanged(TMessage& M);
    virtual void CMCtl3DChanged(TMessage& M);
    // The system's colour and setting changes become CM_SYSCOLORCHANGE and
    // CM_WININICHANGE, which every control below hears.
    virtual void WMSysColorChange(TMessage& M);
    virtual void WMWinIniChange(TMessage& M);
    virtual void CMSysColorChange(TMessage& M);
    virtual void CMWinIniChange(TMessage& M);
    // Docking: the client becomes a child placed at ARect (screen
    // coordinates); a departed client is announced after it left.
    virtual void DoAddDockClient(TControl* Client, const TRect& ARect);
    virtual void DoRemoveDockClient(TControl* Client) { (void)Client; }
    virtual void CMDockClient(TMessage& M);
    virtual void CMUnDockClient(TMessage& M);
    virtual void CMDockNotification(TMessage& M) { (void)M; }

    HWND FHandle = nullptr;
    HWND FParentWindow = nullptr;
    WNDPROC FDefWndProc = nullptr;
    bool FShowing = false;
    inline static UInt64 ShowingStamp = 0;
    TBrush* FBrush;

private:
    friend class TControl;
    friend LRESULT ControlWndProc(HWND, UINT, WPARAM, LPARAM);
    void RemoveFocus(bool Removing);
    void InsertChild(TControl* AControl);
    void RemoveChild(TControl* AControl);
    bool DoKeyEvent(TMessage& M, bool (TWinControl::*FormHandler)(TMessage&),
                    void (TWinControl::*Handler)(Word&, TShiftState));
    // The width of the bevel along one edge (0 when there is none there).
    Integer BevelEdgeSize(TBevelEdge Edge) const;
    bool HasFrame() const;
    // The window computes its client area and draws its frame again.
    void FrameChanged();

    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FWinControls;
    std::vector<TWinControl*> FTabList;
    bool FTabStop = false;
    TImeMode FImeMode = imDontCare;
    AnsiString FImeName;
    bool FDoubleBuffered = false;
    bool FDockSite = false;
    TWinControl* FHostDockSite = nullptr;
    bool FRecreating = false;
    TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
    TBevelCut FBevelInner = bvRaised;
    TBevelCut FBevelOuter = bvLowered;
    TBevelKind FBevelKind = bkNone;
    TBevelWidth FBevelWidth = 1;
    TBorderWidth FBorderWidth = 0;
};

// ------------------------------------------------------------------ canvases
// A canvas over a control: the window's device context, or a graphic
// control's part of its parent's.
class TControlCanvas : public TCanvas {
    K_CLASS(TControlCanvas, TCanvas)
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;
    TControl* GetControl() const { return FControl; }
    void SetControl(TControl* Value);
    void FreeHandle();
    void UpdateTextFlags() {}

protected:
    void CreateHandle() override;

private:
    TControl* FControl = nullptr;
    HDC FDeviceContext = nullptr;
    HWND FWindowHandle = nullptr;
};

// Lends DC to Canvas, under the canvas lock, while Paint runs; the canvas lets go of the DC
// even when Paint throws, so a failed paint never leaves a stale handle behind.
template <typename F> void PaintOnCanvas(TCanvas* Canvas, HDC DC, F&& Paint) {
    Canvas->Lock();
    try {
        Canvas->SetHandle(DC);
        Paint();
    } catch (...) {
        Canvas->SetHandle(nullptr);
        Canvas->Unlock();
        throw;
    }
    Canvas->SetHandle(nullptr);
    Canvas->Unlock();
}

class TCustomControl : public TWinControl {
    K_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* AOwner = nullptr);
    ~TCustomControl() override;
    TCanvas* GetCanvas() const { return FCanvas; }
    TNotifyEvent OnPaint;

protected:
    virtual void Paint();
    void PaintWindow(HDC DC) override;
    TCanvas* FCanvas;
};

class TGraphicControl : public TControl {
    K_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner = nullptr);
    ~TGraphicControl() override;
    TCanvas* GetCanvas() const { return FCanvas; }

protected:
    virtual void Paint() {}
    void Dispatch(TMessage& Message) override;
    // Paints on the device context in WParam (the parent's painting).
    void WMPaint(TMessage& M);
    TCanvas* FCanvas;
};

// ------------------------------------------------------------------ hint window
// The small top-level window a hint shows in: a one-pixel frame around the
// text on the hint colour, never activated, above the other windows.
class THintWindow : public TCustomControl {
    K_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* AOwner = nullptr);
    // Shows AHint in Rect (screen coordinates, as CalcHintRect gave it and
    // moved to its place), kept on the desktop.
    virtual void ActivateHint(TRect Rect, const AnsiString& AHint);
    virtual void ActivateHintData(TRect Rect, const AnsiString& AHint, void* AData);
    // The rectangle at (0, 0) the text needs, wrapped at MaxWidth pixels.
    virtual TRect CalcHintRect(Integer MaxWidth, const AnsiString& AHint, void* AData);
    // True for a message that ends a shown hint: keys, mouse buttons, the
    // wheel, activation.
    virtual bool IsHintMsg(const MSG& Msg);
    // Destroys the window (a new one is made on the next show).
    void ReleaseHandle() { DestroyHandle(); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void WMNCHitTest(TMessage& M);
};

// ------------------------------------------------------------------ mouse
class TMouse {
public:
    TPoint GetCursorPos() const;
    void SetCursorPos(TPoint P);
    // How far the mouse moves before an automatic drag starts (pixels).
    Integer GetDragThreshold() const { return FDragThreshold; }
    void SetDragThreshold(Integer V) { FDragThreshold = V; }
    // Whether an automatic drag starts at the press instead of after the threshold.
    bool GetDragImmediate() const { return FDragImmediate; }
    void SetDragImmediate(bool V) { FDragImmediate = V; }
    // Lines one wheel notch scrolls (the system setting).
    Integer GetWheelScrollLines() const;
    bool IsDragging() const;
    bool GetMousePresent() const { return true; }
    bool GetWheelPresent() const { return true; }
    HWND GetCapture() const;
    void SetCapture(HWND Value);

private:
    Integer FDragThreshold = 5;
    bool FDragImmediate = true;
};
extern TMouse* Mouse;

// ------------------------------------------------------------------ drag objects
class TDragObject : public TObject {
    K_CLASS(TDragObject, TObject)
public:
    virtual TCursor GetDragCursor(bool Accepted, int /*X*/, int /*Y*/) {
        return Accepted ? crDrag : crNoDrop;
    }
    // The image list whose drag image follows the mouse (ImgList.h); none
    // by default.
    virtual TDragImageList* GetDragImages() { return nullptr; }
    virtual void ShowDragImage();
    virtual void HideDragImage();
    TControl* GetDragTarget() const { return FDragTarget; }
    TPoint GetDragPos() const { return FDragPos; }
    bool GetDropped() const { return FDropped; }
    bool GetCancelling() const { return FCancelling; }

protected:
    friend class TControl;
    friend void DragTo(TPoint);
    friend void DragDone(bool);
    TControl* FDragTarget = nullptr;
    TPoint FDragPos{0, 0};
    bool FDropped = false;
    bool FCancelling = false;
};

class TDragControlObject : public TDragObject {
    K_CLASS(TDragControlObject, TDragObject)
public:
    explicit TDragControlObject(TControl* AControl) : FControl(AControl) {}
    TControl* GetControl() const { return FControl; }
    // The control's drag images.
    TDragImageList* GetDragImages() override;
    // The dragged control's DragCursor where the drop is accepted.
    TCursor GetDragCursor(bool Accepted, int X, int Y) override {
        (void)X;
        (void)Y;
        return Accepted ? FControl->GetDragCursor() : crNoDrop;
    }

private:
    TControl* FControl;
};

// A drag that docks: the dragged windowed control and where it would go
// (screen coordinates; at first its own size at the mouse).
class TDragDockObject : public TDragControlObject {
    K_CLASS(TDragDockObject, TDragControlObject)
public:
    explicit TDragDockObject(TControl* AControl) : TDragControlObject(AControl) {}
    TRect GetDockRect() const { return FDockRect; }
    void SetDockRect(const TRect& Value) { FDockRect = Value; }

private:
    TRect FDockRect;
};

// The drag in progress (null when none): moves, drops and cancels.
TDragObject* GetDragObject();
// The control a drag handler's Source stands for: the dragged control of a
// control drag object, else Source itself.
TObject* DragSourceControl(TObject* Source);
void DragTo(TPoint Pos);
void DragDone(bool Drop);
void CancelDrag();

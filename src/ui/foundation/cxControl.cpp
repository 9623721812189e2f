/*
 * Extends the framework's window control with a look-and-feel, scroll bars, a popup menu, a mouse
 * capture object and a drag operation of its own. Messages enter at WndProc, pass through Dispatch
 * or the inherited code to the handlers, and return to WndProc for follow-up work. A left press
 * may put the drag state at dpStarting; a move past the threshold makes it dpDragging; a button
 * release ends it as accepted, Esc or a cancelled mode as refused. Handlers can destroy the
 * control, so the mouse methods watch for that before touching members again.
 */
#include "ui/foundation/cxControl.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icons.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControlChildComponent.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxDragAndDropObject.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPainterAccess.h"
#include "ui/foundation/cxStyles.h"

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------- routines

bool IsPointNearDragOrigin(TPoint P, int X, int Y) {
    // Both distances must stay below the threshold. With a threshold of 5, a move of 4 by 4 is
    // still near, while 5 along one axis is not.
    const int Threshold = Mouse->GetDragThreshold();
    return std::abs(X - P.X) < Threshold && std::abs(Y - P.Y) < Threshold;
}

bool IsCtrlPressed() {
    // The high bit of the returned SHORT means that the key is down, which makes the value
    // negative. This is the state of the key now, not at the time of the message being handled.
    return GetAsyncKeyState(VK_CONTROL) < 0;
}

char GetKeyChar(Word Key) {
    // Keeps the low byte alone: 0x0141 becomes 0x41.
    return static_cast<char>(Key);
}

TPoint GetMouseCursorPos() {
    // Stays at 0, 0 if the system call fails, since its result is not checked.
    POINT P{0, 0};
    ::GetCursorPos(&P);
    return P;
}

UINT GetDoubleClickInterval() {
    return GetDoubleClickTime();
}

TPoint MapWindowPoint(HWND From, HWND To, TPoint P) {
    MapWindowPoints(From, To, &P, 1);
    return P;
}

TRect MapWindowRect(HWND From, HWND To, const TRect& R) {
    TRect Result = R;
    // The rectangle is passed as two points, so TRect must keep the layout left, top, right,
    // bottom in four consecutive 32-bit fields.
    MapWindowPoints(From, To, reinterpret_cast<LPPOINT>(&Result), 2);
    return Result;
}

void PostMouseMove(TWinControl* Control, TPoint P) {
    if (!Control || !Control->HandleAllocated()) return;
    // Posted, not sent, so it is handled after the current message. The zero WParam reports no
    // button or key as pressed.
    PostMessage(Control->GetHandle(), WM_MOUSEMOVE, 0, PointToLParam(P.X, P.Y));
}

void PostMouseMove(TWinControl* Control) {
    if (!Control || !Control->HandleAllocated()) return;
    PostMouseMove(Control, Control->ScreenToClient(GetMouseCursorPos()));
}

namespace {
// Number of open ShowHourglassCursor calls. For Show, Show, Hide, Hide, the first Show saves the
// cursor and the last Hide puts it back; the inner pair changes nothing on the screen.
int HourglassCount = 0;
TCursor HourglassSavedCursor = crDefault;
} // namespace

void ShowHourglassCursor() {
    if (HourglassCount++ == 0 && Screen) {
        HourglassSavedCursor = Screen->GetCursor();
        Screen->SetCursor(crHourGlass);
    }
}

void HideHourglassCursor() {
    // A surplus call is ignored; a negative count would keep the next Show from setting the
    // cursor.
    if (HourglassCount == 0) return;
    if (--HourglassCount == 0 && Screen) Screen->SetCursor(HourglassSavedCursor);
}

void RegisterControlCursors() {
    // The position gives the cursor's id: the first name goes to crDragCopy, the last, at index
    // 13, to crDragCopy + 13. A new name has to keep this order, and the loop's bound has to grow
    // with the list.
    static const char* const Names[] = {"CX_DRAGCOPYCURSOR",   "CX_FULLSCROLLCURSOR", "CX_HORSCROLLCURSOR",
                                        "CX_VERSCROLLCURSOR",  "CX_UPSCROLLCURSOR",   "CX_RIGHTSCROLLCURSOR",
                                        "CX_DOWNSCROLLCURSOR", "CX_LEFTSCROLLCURSOR", "CX_REMOVECURSOR",
                                        "CX_VERTSIZECURSOR",   "CX_HORZSIZECURSOR",   "CX_MULTIDRAGCURSOR",
                                        "CX_NODROPCURSOR",     "CX_DRAGCURSOR"};
    if (!Screen) return;
    for (int I = 0; I < 14; ++I) {
        const Integer Id = crDragCopy + I;
        // A resource that fails to load leaves its slot on the screen unchanged.
        if (HCURSOR C = LoadCursorFromResourceName(HInstance, Names[I])) Screen->SetCursors(Id, C);
    }
}

namespace {
// Asked of the screen itself, not remembered by its address: a screen made
// after another was freed may take the old one's memory.
bool HasControlCursors() {
    // An id that yields the same cursor as crDefault counts as not registered.
    return Screen->GetCursors(crDragCopy) != Screen->GetCursors(crDefault);
}
} // namespace

// ----------------------------------------------------------------- control

TcxControl::TcxControl(TComponent* AOwner) : TCustomControl(AOwner) {
    if (Screen && !HasControlCursors()) RegisterControlCursors();
    FcxCanvas = new TcxCanvas(TCustomControl::GetCanvas());
    FDefaultCursor = TControl::GetCursor();
    FLookAndFeel = new TcxLookAndFeel(this);
    FLookAndFeel->OnChanged = [this](TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) {
        LookAndFeelChanged(Sender, ChangedValues);
    };
    FScrollBars = ssBoth;
    SetTabStop(MayFocus());
    // Saved with the same value as the property, so that the first WM_PAINT sees no difference and
    // does not call ParentBackgroundChanged.
    FParentBackgroundSaved = true;
    SetParentBackground(true);
}

TcxControl::~TcxControl() {
    DestroyScrollBars();
    FFontListeners.clear();
    delete FDragAndDropObject;
    FDragAndDropObject = nullptr;
    delete FDragImages;
    delete FcxCanvas;
    delete FScreenCanvas;
    delete FLookAndFeel;
    // Tells methods still on the stack that the control is gone: their Self turns null, so they
    // return without touching members and their guards skip RemoveDestroyWatch.
    for (TcxControl** Ref : FDestroyWatches)
        *Ref = nullptr;
    FDestroyWatches.clear();
}

void TcxControl::BeforeDestruction() {
    TCustomControl::BeforeDestruction();
}

void TcxControl::AddDestroyWatch(TcxControl** Ref) {
    FDestroyWatches.push_back(Ref);
}

void TcxControl::RemoveDestroyWatch(TcxControl** Ref) {
    // Searched from the end, because watches nest and the newest is usually the one to go. A
    // reverse iterator's base lies one element further on, hence std::next: with A and B listed
    // and B sought, It.base() is the end and std::next(It).base() is B.
    auto It = std::find(FDestroyWatches.rbegin(), FDestroyWatches.rend(), Ref);
    if (It != FDestroyWatches.rend()) FDestroyWatches.erase(std::next(It).base());
}

// Before the window exists, callers get a screen canvas, for measuring text for instance. It is
// deleted by the first call after the window is there, so its pointer must not be kept across
// window creation.
TcxCanvas* TcxControl::GetCanvas() {
    if (HandleAllocated()) {
        delete FScreenCanvas;
        FScreenCanvas = nullptr;
        return FcxCanvas;
    }
    if (!FScreenCanvas) FScreenCanvas = new TcxScreenCanvas;
    return FScreenCanvas;
}

bool TcxControl::DoShowPopupMenu(TComponent* AMenu, int X, int Y) {
    return ShowPopupMenu(this, AMenu, X, Y);
}

bool TcxControl::AllowAutoDragAtDesignTime(int, int, TShiftState) {
    return true;
}

void TcxControl::FinishMouseAction() {
    // A release counts as accepting the drag. The capture object is let go afterwards even if no
    // drag was under way.
    FinishDragAndDrop(true);
    SetMouseCaptureObject(nullptr);
}

bool TcxControl::CanFocusOnClick() {
    return !GetIsDesigning() && MayFocus() && CanFocus();
}

bool TcxControl::FocusWhenChildIsClicked(TControl*) {
    return CanFocusOnClick();
}

Integer TcxControl::GetBorderSize() {
    return FBorderStyle == cxcbsNone ? 0 : cxPainter::GetBorderSize(GetLookAndFeelPainter());
}

TRect TcxControl::GetBounds() {
    // A non-empty override comes first; without a window the stored width and height stand in for
    // the client rectangle.
    if (!IsRectEmpty(&FBoundsOverride)) return FBoundsOverride;
    if (HandleAllocated()) return GetClientRect();
    return TRect{0, 0, FWidth, FHeight};
}

TRect TcxControl::GetClientBounds() {
    TRect R = GetBounds();
    const Integer Border = GetBorderSize();
    // For bounds of 200 by 100, a border of 2 and a vertical bar 17 wide, the result runs from 2,
    // 2 to 181, 98. The bar pointers are used untested, so the visibility getters may say true
    // only once the bars exist.
    InflateRect(&R, -Border, -Border);
    if (GetHScrollBarVisible()) R.Bottom -= FHScrollBar->GetHeight();
    if (GetVScrollBarVisible()) R.Right -= FVScrollBar->GetWidth();
    return R;
}

TCursor TcxControl::GetCursorAt(int, int) {
    return FDefaultCursor;
}

bool TcxControl::GetIsDesigning() {
    return IsDesigning();
}

bool TcxControl::GetIsFocused() {
    return Focused();
}

TcxWheelScrollKind TcxControl::GetMouseWheelScrollingKind() {
    return GetVScrollBarVisible() ? wskVertical : wskNone;
}

void TcxControl::InitControl() {
    // The test of FHScrollBar stands for all three parts, so they have to be created together.
    if (!FHScrollBar) return;
    FHScrollBar->SetParent(this);
    FVScrollBar->SetParent(this);
    FSizeGrip->SetParent(this);
}

bool TcxControl::IsInternalControl(TControl* AControl) {
    return AControl && (AControl == FHScrollBar || AControl == FVScrollBar || AControl == FSizeGrip);
}

TcxLookAndFeelPainterClass TcxControl::GetLookAndFeelPainter() {
    return FLookAndFeel->GetPainter();
}

TComponentClass TcxControl::GetDragImagesClass() {
    return TcxDragImageList::ClassRef();
}

void TcxControl::InitDragImages(TcxDragImageList* AImages) {
    const TSize Size = GetDragImagesSize();
    AImages->SetWidth(Size.cx);
    AImages->SetHeight(Size.cy);
    // The image is drawn into a temporary bitmap through a canvas wrapped around the bitmap's own,
    // then added with the bitmap's transparent colour as the mask.
    TBitmap Image;
    Image.SetSize(Size.cx, Size.cy);
    TcxCanvas Canvas(Image.GetCanvas());
    DrawDragImage(&Canvas, TRect{0, 0, Size.cx, Size.cy});
    AImages->AddMasked(&Image, Image.GetTransparentColor());
}

TDragImageList* TcxControl::GetDragImages() {
    if (!HasDragImages()) return nullptr;
    // Created at the first request and kept until DoEndDrag deletes it, so one drag uses the same
    // image throughout.
    if (!FDragImages) {
        FDragImages = As<TcxDragImageList>(GetDragImagesClass()->Create(nullptr));
        InitDragImages(FDragImages);
    }
    return FDragImages;
}

TcxDragControlObjectClass TcxControl::GetDragObjectClass() {
    return TcxDragControlObject::ClassRef();
}

void TcxControl::DoStartDrag(TDragObject*& DragObject) {
    TCustomControl::DoStartDrag(DragObject);
    // A dock drag is the framework's own: its object is the one that docks.
    if (GetDragKind() == dkDock) return;
    // An object supplied by the inherited start handling is kept; otherwise one is created here.
    if (!DragObject && GetDragObjectClass()) DragObject = GetDragObjectClass()->Create(this);
    if (!StartDrag(DragObject)) {
        // A refused drag deletes the object whoever supplied it, and clears the reference so that
        // the caller does not use it.
        delete DragObject;
        DragObject = nullptr;
        CancelDrag();
    }
}

void TcxControl::DoEndDrag(TObject* Target, int X, int Y) {
    TCustomControl::DoEndDrag(Target, X, Y);
    // The next drag draws its image afresh.
    delete FDragImages;
    FDragImages = nullptr;
}

void TcxControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // Remembered while the drag is over the control, for WMPaint to hide its image. Null after
    // leaving, or when the source is not a TDragObject.
    FDragObject = State == dsDragLeave ? nullptr : dynamic_cast<TDragObject*>(Source);
    TCustomControl::DragOver(Source, X, Y, State, Accept);
}

// The image of a drag over the control is taken off while the control
// paints, so that it neither paints over the image nor leaves it stale.
void TcxControl::WMPaint(TMessage& M) {
    // FDragObject may be left from a drag that has ended, so it is compared with the current drag
    // object before being used.
    TDragObject* Drag = FDragObject && GetDragObject() == FDragObject ? FDragObject : nullptr;
    if (Drag) Drag->HideDragImage();
    TCustomControl::WMPaint(M);
    // Asked again, because painting can run code that ends the drag.
    if (Drag && GetDragObject() == Drag) Drag->ShowDragImage();
}

TcxDragAndDropObjectClass TcxControl::GetDragAndDropObjectClass() {
    // A class set in FDragAndDropObjectClass takes precedence over the default one.
    return FDragAndDropObjectClass ? FDragAndDropObjectClass : TcxDragAndDropObject::ClassRef();
}

bool TcxControl::CanFocusEx() {
    if (!CanFocus()) return false;
    TCustomForm* Form = GetParentForm(this);
    // A form disabled behind a modal window may not take the focus back.
    return !Form || (Form->CanFocus() && Form->GetEnabled() && Form->GetVisible() &&
                     (!Form->HandleAllocated() || IsWindowEnabled(Form->GetHandle())));
}

bool TcxControl::IsWithinDragThreshold(int X, int Y) {
    // In manual drag mode the answer is true for any position, so the distance from the press
    // matters in automatic mode alone.
    return GetDragMode() == dmManual || IsMouseInPressedArea(X, Y);
}

bool TcxControl::IsMouseInPressedArea(int X, int Y) {
    return IsPointNearDragOrigin(FMouseDownPos, X, Y);
}

void TcxControl::AddChildComponent(TcxControlChildComponent* Child) {
    Child->SetControl(this);
}

void TcxControl::RemoveChildComponent(TcxControlChildComponent* Child) {
    Child->SetControl(nullptr);
}

void TcxControl::BoundsChanged() {
    UpdateScrollBars();
}

bool TcxControl::CanDrag(int, int) {
    // Keeps the framework's automatic drag from starting while the control's own operation is
    // pending or running.
    return FDragAndDropState == dpNone;
}

void TcxControl::CursorChanged() {
    FDefaultCursor = TControl::GetCursor();
}

void TcxControl::ReleaseMouseCaptureObject() {
    SetMouseCaptureObject(nullptr);
}

void TcxControl::FocusChanged() {
    if (OnFocusChanged) OnFocusChanged(this);
}

void TcxControl::FontChanged() {
    // A copy is walked, since a listener may add or remove listeners in reply.
    const std::vector<IcxFontChangeListener*> Listeners = FFontListeners;
    for (IcxFontChangeListener* L : Listeners)
        L->FontChanged(this, GetFont());
    Invalidate();
}

bool TcxControl::GetDesignHitTest(int, int, TShiftState) {
    // While an operation is under way, the mouse belongs to the control at design time too, so
    // that moves and the release reach it.
    return FDragAndDropState != dpNone;
}

void TcxControl::MouseEnter(TControl* AControl) {
    if (OnMouseEnter) OnMouseEnter(this, AControl);
}

void TcxControl::MouseLeave(TControl* AControl) {
    if (OnMouseLeave) OnMouseLeave(this, AControl);
}

bool TcxControl::IsDragCopyRequested() {
    return IsCtrlPressed();
}

void TcxControl::SetBorderStyle(TcxControlBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    BoundsChanged();
    Invalidate();
}

void TcxControl::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    BoundsChanged();
}

void TcxControl::SetLookAndFeel(TcxLookAndFeel* Value) {
    FLookAndFeel->Assign(Value);
}

void TcxControl::SetPopupMenu(TComponent* Value) {
    // A component that is not a popup menu is treated as null, which clears the current menu.
    if (!IsPopupMenuComponent(Value)) Value = nullptr;
    if (FPopupMenu == Value) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    // Asks to be told when the menu is freed; Notification then clears the pointer. The old menu's
    // notice is withdrawn first.
    if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TcxControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TcxControl::SetMouseCaptureObject(TObject* Value) {
    if (FMouseCaptureObject == Value) return;
    TInterfacePtr<IcxCaptureOwner> Owner;
    // The old object, if it supports IcxCaptureOwner, hears of the loss before it is replaced, so
    // it must still be alive here. Setting the same object again returns above and tells it
    // nothing.
    if (FMouseCaptureObject && Supports(FMouseCaptureObject, Owner)) Owner->CaptureLost();
    FMouseCaptureObject = Value;
    SetMouseCapture(Value != nullptr);
}

void TcxControl::InvalidateRect(const TRect& R, bool Erase) {
    // The global qualifier is needed: inside the class the plain name means this method.
    if (HandleAllocated()) ::InvalidateRect(FHandle, &R, Erase);
}

void TcxControl::AddFontListener(IcxFontChangeListener* Listener) {
    // Listed at most once, so that a listener is called once per font change.
    if (std::find(FFontListeners.begin(), FFontListeners.end(), Listener) == FFontListeners.end())
        FFontListeners.push_back(Listener);
}

void TcxControl::RemoveFontListener(IcxFontChangeListener* Listener) {
    FFontListeners.erase(std::remove(FFontListeners.begin(), FFontListeners.end(), Listener),
                         FFontListeners.end());
}

// --------------------------------------------------------------- window

void TcxControl::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Keeps the control's painting out of the areas of its child windows, such as the scroll bars.
    Params.Style |= WS_CLIPCHILDREN;
}

void TcxControl::CreateWnd() {
    // Asked here rather than in the constructor, where the descendant's
    // answer is not yet there.
    if (HasDragImages()) FControlStyle.Include(csDisplayDragImage);
    TCustomControl::CreateWnd();
    // The null test keeps existing bars when the window is created again; InitControl then gives
    // them their parent anew.
    if (!FHScrollBar && NeedsScrollBars()) CreateScrollBars();
    InitControl();
    // The bars' parameters wait for the window.
    UpdateScrollBars();
}

void TcxControl::Paint() {
    if (FBorderStyle == cxcbsDefault) {
        cxPainter::DrawControlBorder(GetLookAndFeelPainter(), FcxCanvas, GetBounds());
        // The inherited painting is clipped to the area inside the border and scroll bars, so it
        // cannot draw over the border.
        FcxCanvas->IntersectClip(GetClientBounds());
    }
    TCustomControl::Paint();
}

void TcxControl::Resize() {
    TCustomControl::Resize();
    BoundsChanged();
}

void TcxControl::WndProc(TMessage& Message) {
    TcxControl* Self = this;
    // A handler called below may delete this control. The destructor then sets Self to null, and
    // the code after each call tests it.
    AddDestroyWatch(&Self);
    ScopeGuard Unwatch([&Self] {
        if (Self) Self->RemoveDestroyWatch(&Self);
    });
    TPoint P;
    // LParam holds coordinates as signed 16-bit numbers, at most 32767, so a larger control asks
    // for the cursor's position instead. For messages other than mouse messages P has no meaning
    // and is not used.
    if (FWidth > 32768 || FHeight > 32768)
        P = ScreenToClient(GetMouseCursorPos());
    else
        P = SmallPointToPoint(Message.LParam);
    // Kept apart, because handlers receive Message by reference and could change it.
    const UINT Msg = Message.Msg;
    if ((Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK) && !GetDragObject() &&
        ((GetIsDesigning() && GetDesignHitTest(P.X, P.Y, TShiftState{ssLeft})) ||
         (!GetIsDesigning() && GetDragMode() == dmAutomatic))) {
        // A graphic child under the press takes it first. Otherwise the press
        // goes to the handlers directly so that the framework does not start
        // its automatic drag here: HandleMouseButtonDown decides.
        if (IsControlMouseMsg(Message)) {
            // The child handled the message without giving a result, so Windows' default
            // processing still gets it. Self is tested first because the child's handler may have
            // deleted this control.
            if (Self && Message.Result == 0 && HandleAllocated())
                DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
        } else {
            // Set by hand, since this path goes round the inherited WndProc. The guard clears it
            // after the dispatch, also when a handler throws.
            FControlState.Include(csLButtonDown);
            ScopeGuard Clear([&Self] {
                if (Self) {
                    TControlState S = Self->GetControlState();
                    S.Exclude(csLButtonDown);
                    Self->SetControlState(S);
                }
            });
            Dispatch(Message);
        }
    } else
        TCustomControl::WndProc(Message);
    if (!Self) return;
    switch (Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        FocusChanged();
        break;
    case WM_PAINT:
        // A change of the property is noticed at the next paint and reported once, as the saved
        // value is updated before the call.
        if (GetParentBackground() != FParentBackgroundSaved) {
            FParentBackgroundSaved = GetParentBackground();
            ParentBackgroundChanged();
        }
        break;
    case WM_LBUTTONDOWN:
        // Runs after MouseDown has been dispatched, so a drag operation begun there already shows
        // in CanDrag. Double clicks do not come here.
        HandleMouseButtonDown(mbLeft, P.X, P.Y);
        break;
    case WM_RBUTTONDOWN:
        HandleMouseButtonDown(mbRight, P.X, P.Y);
        break;
    case WM_MBUTTONDOWN:
        HandleMouseButtonDown(mbMiddle, P.X, P.Y);
        break;
    default:
        break;
    }
}

void TcxControl::HandleMouseButtonDown(TMouseButton Button, int X, int Y) {
    TcxControl* Self = this;
    AddDestroyWatch(&Self);
    ScopeGuard Unwatch([&Self] {
        if (Self) Self->RemoveDestroyWatch(&Self);
    });
    // Drag detection stands last in the condition, so it is reached only if the mode, the
    // design-time rule and CanDrag allow a drag.
    if (GetDragMode() == dmAutomatic &&
        (!GetIsDesigning() || AllowAutoDragAtDesignTime(X, Y, TShiftState())) && CanDrag(X, Y) &&
        DoDragDetection(FHandle) == ddDrag) {
        // Detection can process messages, and one of them may have deleted the control.
        if (!Self) return;
        BeginDrag(true);
    }
    if (Self && Button == mbMiddle) DoMiddleButtonScrolling();
}

void TcxControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Stored before any early return, as IsMouseInPressedArea measures later moves from this
    // point.
    FMouseDownPos = TPoint{X, Y};
    TcxControl* Self = this;
    AddDestroyWatch(&Self);
    ScopeGuard Unwatch([&Self] {
        if (Self) Self->RemoveDestroyWatch(&Self);
    });
    if (CanFocusOnClick() && !Shift.Contains(ssDouble)) {
        // Changing the focus runs other controls' handlers, hence the test of Self that follows.
        SetFocus();
        if (!Self) return;
        // If the focus was refused, the press is dropped: the capture is released and no drag or
        // mouse event follows, unless the control accepts presses without the focus.
        if (!GetIsFocused() && !AllowMouseDownWhenUnfocused()) {
            SetMouseCapture(false);
            return;
        }
    }
    // An object with an immediate start goes straight to dpDragging; otherwise dpStarting waits
    // for MouseMove to leave the pressed area. Another press, such as a right click during a drag,
    // cancels the running operation.
    if (Button == mbLeft && !Shift.Contains(ssDouble) && StartDragAndDrop(TPoint{X, Y})) {
        if (GetDragAndDropObject()->GetImmediateStart())
            BeginDragAndDrop();
        else
            SetDragAndDropState(dpStarting);
    } else
        FinishDragAndDrop(false);
    if (!Self) return;
    BeforeMouseDown(Button, Shift, X, Y);
    if (Self) TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TcxControl::MouseMove(TShiftState Shift, int X, int Y) {
    // Only the shown cursor changes; the user's cursor stays the default.
    // Middle-button scrolling shows its direction instead.
    if (Screen && HandleAllocated() && !FMiddleScrolling) ::SetCursor(Screen->GetCursors(GetCursorAt(X, Y)));
    TcxControl* Self = this;
    AddDestroyWatch(&Self);
    ScopeGuard Unwatch([&Self] {
        if (Self) Self->RemoveDestroyWatch(&Self);
    });
    TCustomControl::MouseMove(Shift, X, Y);
    if (!Self) return;
    // The move that leaves the pressed area begins the operation but is not passed on to it; the
    // next move is the first that DragAndDrop sees.
    if (FDragAndDropState == dpStarting && !IsMouseInPressedArea(X, Y))
        BeginDragAndDrop();
    else if (FDragAndDropState == dpDragging) {
        // The object's answer is not used here; whether the drag counts as accepted is decided by
        // how it ends.
        bool Accepted = false;
        DragAndDrop(TPoint{X, Y}, Accepted);
    }
}

void TcxControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxControl* Self = this;
    AddDestroyWatch(&Self);
    ScopeGuard Unwatch([&Self] {
        if (Self) Self->RemoveDestroyWatch(&Self);
    });
    // Ends the operation before the inherited code runs the release handlers, so they find the
    // state at dpNone. Finishing can delete the control, hence the test below.
    FinishMouseAction();
    if (Self) TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TcxControl::KeyDown(Word& Key, TShiftState Shift) {
    // Cancels the operation; the key still goes on to the inherited handling. During a drag,
    // Dispatch claims Esc so that it arrives here.
    if (Key == VK_ESCAPE) FinishDragAndDrop(false);
    TCustomControl::KeyDown(Key, Shift);
}

// ---------------------------------------------------------- drag and drop

TcxDragAndDropObject* TcxControl::GetDragAndDropObject() {
    // Created on demand, one per operation: FinishDragAndDrop deletes it, and the next request
    // makes a new one.
    if (!FDragAndDropObject) FDragAndDropObject = GetDragAndDropObjectClass()->Create(this);
    return FDragAndDropObject;
}

void TcxControl::SetDragAndDropState(TcxDragDropPhase Value) {
    if (FDragAndDropState == Value) return;
    FDragAndDropState = Value;
    // During FinishDragAndDrop the release is left to EndDragAndDrop and to the callers, which do
    // it in their own order.
    if (Value == dpNone && !FFinishingDragAndDrop) ReleaseMouseCaptureObject();
}

void TcxControl::BeginDragAndDrop() {
    GetDragAndDropObject()->Start();
    SetMouseCapture(true);
    // Saved before the state becomes dpDragging, because EndDragAndDrop puts this cursor back.
    FDragAndDropPrevCursor = Screen ? Screen->GetCursor() : crDefault;
    SetDragAndDropState(dpDragging);
}

void TcxControl::DragAndDrop(TPoint P, bool& Accepted) {
    GetDragAndDropObject()->Move(P, Accepted);
}

void TcxControl::EndDragAndDrop(bool Accepted) {
    // State, cursor and capture are restored before Finish, so its code finds the control at rest.
    // The object is still alive here and is deleted by the guard in FinishDragAndDrop.
    SetDragAndDropState(dpNone);
    if (Screen) Screen->SetCursor(FDragAndDropPrevCursor);
    SetMouseCapture(false);
    SetMouseCaptureObject(nullptr);
    GetDragAndDropObject()->Finish(Accepted);
}

void TcxControl::FinishDragAndDrop(bool Accepted) {
    // Releasing the capture or running Finish can lead back here; the flag makes such a nested
    // call do nothing, so the operation ends once.
    if (FFinishingDragAndDrop) return;
    FFinishingDragAndDrop = true;
    // Deletes the object on each way out, also for a press that stayed at dpStarting, where Finish
    // is not called, and when EndDragAndDrop throws.
    ScopeGuard Done([this] {
        FFinishingDragAndDrop = false;
        delete FDragAndDropObject;
        FDragAndDropObject = nullptr;
    });
    if (FDragAndDropState == dpDragging)
        EndDragAndDrop(Accepted);
    else
        SetDragAndDropState(dpNone);
}

// -------------------------------------------------------------- messages

void TcxControl::Dispatch(TMessage& Message) {
    if (Message.Msg == CXM_NCMETRICSCHANGED) {
        CMNCMetricsChanged(Message);
        return;
    }
    if (Message.Msg == WM_NCCALCSIZE) {
        TCustomControl::Dispatch(Message);
        // Posted, so that CMNCMetricsChanged runs after the size calculation now in progress has
        // returned.
        if (HandleAllocated()) PostMessage(FHandle, CXM_NCMETRICSCHANGED, 0, 0);
        return;
    }
    if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_ESCAPE && FDragAndDropState == dpDragging) {
        // Esc ends the operation (KeyDown) instead of going to the form.
        Message.Result = 1;
        return;
    }
    if (Message.Msg == CM_DESIGNHITTEST) {
        TCustomControl::Dispatch(Message);
        // The inherited answer wins; GetDesignHitTest is asked only if that was zero, and its true
        // becomes 1.
        if (Message.Result == 0) {
            const TPoint P = SmallPointToPoint(Message.LParam);
            Message.Result = GetDesignHitTest(P.X, P.Y, KeysToShiftState(Message.WParam));
        }
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TcxControl::WMCancelMode(TMessage& M) {
    // Ended before the framework lets go of the capture, which it reports
    // as a button release (that would drop the operation as accepted).
    FinishDragAndDrop(false);
    TCustomControl::WMCancelMode(M);
    ReleaseMouseCaptureObject();
}

void TcxControl::WMContextMenu(TMessage& M) {
    if (M.Result != 0) return;
    if (GetIsDesigning()) {
        TCustomControl::WMContextMenu(M);
        return;
    }
    TPoint P = SmallPointToPoint(M.LParam);
    // Position -1, -1 means that the menu was asked for by keyboard. It is tested before the
    // conversion, which would turn it into an ordinary point.
    if (!(P.X == -1 && P.Y == -1)) {
        P = ScreenToClient(P);
        const TRect Client = GetClientRect();
        // A click outside the client area, on the window's frame for instance, is left to the
        // inherited handling.
        if (!PtInRect(&Client, P)) {
            TCustomControl::WMContextMenu(M);
            return;
        }
    }
    bool Handled = false;
    DoContextPopup(P, Handled);
    M.Result = Handled ? 1 : 0;
    if (!Handled) TCustomControl::WMContextMenu(M);
}

void TcxControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    TCustomControl::DoContextPopup(MousePos, Handled);
    if (Handled) return;
    // A request from the keyboard has no mouse position, so the menu opens at the control's top
    // left corner.
    TPoint P = (MousePos.X == -1 && MousePos.Y == -1) ? TPoint{0, 0} : MousePos;
    P = ClientToScreen(P);
    Handled = DoShowPopupMenu(FPopupMenu, P.X, P.Y);
}

void TcxControl::WMEraseBkgnd(TMessage& M) {
    // Without a background, 1 tells Windows that erasing is done, which avoids a flash before
    // painting.
    if (HasBackground())
        TCustomControl::WMEraseBkgnd(M);
    else
        M.Result = 1;
}

void TcxControl::WMGetDlgCode(TMessage& M) {
    // Built from FKeys alone, without the inherited answer. Arrows and characters together give
    // DLGC_WANTARROWS | DLGC_WANTCHARS = 0x01 | 0x80 = 0x81.
    LRESULT Result = 0;
    if (FKeys.Contains(ckAllKeys)) Result |= DLGC_WANTALLKEYS;
    if (FKeys.Contains(ckArrows)) Result |= DLGC_WANTARROWS;
    if (FKeys.Contains(ckChars)) Result |= DLGC_WANTCHARS;
    if (FKeys.Contains(ckTab)) Result |= DLGC_WANTTAB;
    M.Result = Result;
}

void TcxControl::WMSetCursor(TMessage& M) {
    if (GetIsDesigning() && FDragAndDropState == dpNone) {
        const TPoint P = ScreenToClient(GetMouseCursorPos());
        // At design time the control shows its own cursor just where it claims the mouse; the
        // result 1 stops further cursor processing. Elsewhere the designer's cursor applies.
        if (GetDesignHitTest(P.X, P.Y, TShiftState{ssLeft})) {
            if (Screen) ::SetCursor(Screen->GetCursors(GetCursorAt(P.X, P.Y)));
            M.Result = 1;
            return;
        }
    }
    TCustomControl::WMSetCursor(M);
}

void TcxControl::CMColorChanged(TMessage& M) {
    NotifyColorChanged();
    TCustomControl::CMColorChanged(M);
}

void TcxControl::CMCursorChanged(TMessage& M) {
    // Refreshes FDefaultCursor first, so that GetCursorAt already answers with the new cursor
    // during the inherited handling.
    CursorChanged();
    TCustomControl::CMCursorChanged(M);
}

void TcxControl::CMFontChanged(TMessage& M) {
    TCustomControl::CMFontChanged(M);
    // Listeners are told after the inherited handling, so they find its work on the new font done.
    FontChanged();
}

void TcxControl::CMMouseEnter(TMessage& M) {
    TCustomControl::CMMouseEnter(M);
    // LParam carries the child the mouse entered; zero means this control itself. CMMouseLeave
    // reads it in the same way.
    MouseEnter(M.LParam ? reinterpret_cast<TControl*>(M.LParam) : this);
}

void TcxControl::CMMouseLeave(TMessage& M) {
    TCustomControl::CMMouseLeave(M);
    MouseLeave(M.LParam ? reinterpret_cast<TControl*>(M.LParam) : this);
}

void TcxControl::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    TextChanged();
}

void TcxControl::CMVisibleChanged(TMessage& M) {
    TCustomControl::CMVisibleChanged(M);
    NotifyVisibleChanged();
}

#include "platform/vcl/Controls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

#include "platform/rtl/Arith.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {
TControl* CaptureControl = nullptr;
TControl* MouseControl = nullptr;
TWinControl* CreationControl = nullptr;
TDragObject* DragObject = nullptr;
TControl* DragControl = nullptr;
bool DragOwned = false;
TPoint DragStartPos{0, 0};
int DragThreshold = -1;
bool DragActive = false;
// False while a non-immediate drag waits for the mouse to leave the
// threshold square around where it began.
bool DragStarted = false;

std::map<HWND, TWinControl*>& HandleMap() {
    static std::map<HWND, TWinControl*> M;
    return M;
}
} // namespace

AnsiString GetShortHint(const AnsiString& Hint) {
    std::size_t I = Hint.find('|');
    return I == AnsiString::npos ? Hint : Hint.substr(0, I);
}

AnsiString GetLongHint(const AnsiString& Hint) {
    std::size_t I = Hint.find('|');
    return I == AnsiString::npos ? Hint : Hint.substr(I + 1);
}

TPoint SmallPointToPoint(LPARAM LParam) {
    return TPoint{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
}

static LPARAM PointToLParam(TPoint P) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(P.x)), static_cast<WORD>(static_cast<SHORT>(P.y)));
}

TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState S;
    if (Keys & MK_SHIFT) S.Include(ssShift);
    if (Keys & MK_CONTROL) S.Include(ssCtrl);
    if (Keys & MK_LBUTTON) S.Include(ssLeft);
    if (Keys & MK_RBUTTON) S.Include(ssRight);
    if (Keys & MK_MBUTTON) S.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
    return S;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
    if (KeyData & 0x20000000) S.Include(ssAlt);
    return S;
}

TShiftState KeyboardStateToShiftState() {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0) S.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) S.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) S.Include(ssMiddle);
    return S;
}

TWinControl* FindControl(HWND Handle) {
    auto It = HandleMap().find(Handle);
    return It == HandleMap().end() ? nullptr : It->second;
}

TControl* GetCaptureControl() {
    HWND W = GetCapture();
    TControl* Result = nullptr;
    if (W) {
        Result = CaptureControl;
        if (!Result || !Result->GetParent() || Result->GetParent()->GetHandle() != W) Result = FindControl(W);
    }
    if (!W) CaptureControl = nullptr;
    return Result;
}

void SetCaptureControl(TControl* Control) {
    ReleaseCapture();
    CaptureControl = nullptr;
    if (!Control) return;
    auto* Win = dynamic_cast<TWinControl*>(Control);
    if (!Win) {
        if (!Control->GetParent()) return;
        CaptureControl = Control;
        Win = Control->GetParent();
    }
    SetCapture(Win->GetHandle());
}

TCustomForm* GetParentForm(TControl* Control) {
    if (!Control) return nullptr;
    return Control->GetParentFormOf();
}

TWinControl* FindVCLWindow(TPoint Pos) {
    HWND W = WindowFromPoint(Pos);
    while (W) {
        if (TWinControl* C = FindControl(W)) return C;
        W = GetParent(W);
    }
    return nullptr;
}

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
    TWinControl* Win = FindVCLWindow(Pos);
    if (!Win) return nullptr;
    TControl* Result = Win;
    if (TControl* C = Win->ControlAtPos(Win->ScreenToClient(Pos), AllowDisabled)) Result = C;
    return Result;
}

TControl* GetMouseControl() {
    return MouseControl;
}

void UpdateMouseControl(TControl* Control) {
    if (Control == MouseControl) return;
    TControl* Capture = GetCaptureControl();
    TControl* Old = MouseControl;
    MouseControl = Control;
    if (Old && (!Capture || Old == Capture)) Old->Perform(CM_MOUSELEAVE, 0, 0);
    if (MouseControl && (!Capture || MouseControl == Capture)) MouseControl->Perform(CM_MOUSEENTER, 0, 0);
}

// ---------------------------------------------------------- size constraints
void TSizeConstraints::Published(TPublisher& P) {
    P.Prop("MaxHeight", &TSizeConstraints::GetMaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    P.Prop("MaxWidth", &TSizeConstraints::GetMaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    P.Prop("MinHeight", &TSizeConstraints::GetMinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    P.Prop("MinWidth", &TSizeConstraints::GetMinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

void TSizeConstraints::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TSizeConstraints*>(Source)) {
        FMaxHeight = S->FMaxHeight, FMaxWidth = S->FMaxWidth, FMinHeight = S->FMinHeight,
        FMinWidth = S->FMinWidth;
        if (FControl)
            FControl->SetBounds(FControl->GetLeft(), FControl->GetTop(), FControl->GetWidth(),
                                FControl->GetHeight());
        return;
    }
    inherited::Assign(Source);
}

void TSizeConstraints::Set(Integer& Field, Integer V) {
    if (V < 0) V = 0;
    if (Field == V) return;
    Field = V;
    if (FControl && !FControl->IsLoading())
        FControl->SetBounds(FControl->GetLeft(), FControl->GetTop(), FControl->GetWidth(),
                            FControl->GetHeight());
    if (OnChange) OnChange(this);
}

// ------------------------------------------------------------------ TControl
TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(new TFont), FConstraints(new TSizeConstraints(this)) {
    ColorTypeInfo();
    FWindowProc = TWndMethod(this, &TControl::WndProc);
    FFont->SetOnChange(TNotifyEvent(this, &TControl::FontChanged));
}

TControl::~TControl() {
    if (MouseControl == this) MouseControl = nullptr;
    if (Application && Application->GetHintControl() == this) Application->CancelHint();
    if (CaptureControl == this) {
        CaptureControl = nullptr;
        ReleaseCapture();
    }
    if (DragControl == this) CancelDrag();
    if (FParent) FParent->RemoveControl(this);
    if (TControlActionLink* L = FActionLink) {
        FActionLink = nullptr;
        L->Free();
    }
    delete FFont;
    delete FConstraints;
}

void TControl::BeforeDestruction() {
    inherited::BeforeDestruction();
    if (MouseControl == this) MouseControl = nullptr;
    if (Application && Application->GetHintControl() == this) Application->CancelHint();
}

void TControl::Published(TPublisher& P) {
    P.Prop("Left", &TControl::GetLeft, &TControl::SetLeft);
    P.Prop("Top", &TControl::GetTop, &TControl::SetTop);
    P.Prop("Width", &TControl::GetWidth, &TControl::SetWidth);
    P.Prop("Height", &TControl::GetHeight, &TControl::SetHeight);
    P.Prop("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    P.Prop("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Stored(false);
    P.Prop("Cursor", &TControl::GetCursor, &TControl::SetCursor).Default(crDefault);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("Hint", &TControl::GetHint, &TControl::SetHint);
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(true);
    P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Prop("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
    P.Prop("OnResize", &TControl::GetOnResize, &TControl::SetOnResize);
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage M;
    M.Msg = Msg;
    M.WParam = WParam;
    M.LParam = LParam;
    M.Result = 0;
    if (FWindowProc)
        FWindowProc(M);
    else
        WndProc(M);
    return M.Result;
}

void TControl::WndProc(TMessage& Message) {
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        if (!FControlStyle.Contains(csDoubleClicks)) {
            switch (Message.Msg) {
            case WM_LBUTTONDBLCLK:
                Message.Msg = WM_LBUTTONDOWN;
                break;
            case WM_RBUTTONDBLCLK:
                Message.Msg = WM_RBUTTONDOWN;
                break;
            case WM_MBUTTONDBLCLK:
                Message.Msg = WM_MBUTTONDOWN;
                break;
            }
        }
        switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (FDragMode == dmAutomatic) {
                BeginAutoDrag();
                return;
            }
            FControlState.Include(csLButtonDown);
            break;
        case WM_LBUTTONUP:
            FControlState.Exclude(csLButtonDown);
            break;
        case WM_MOUSEMOVE:
            if (Application && Application->GetShowHint()) Application->HintMouseMessage(this, Message);
            if (DragActive && DragControl) {
                // A drag follows the mouse until the button comes up.
                TPoint P = ClientToScreen(SmallPointToPoint(Message.LParam));
                DragTo(P);
                return;
            }
            break;
        }
        if (DragActive && DragControl && Message.Msg == WM_LBUTTONUP) {
            DragDone(true);
            return;
        }
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDOWN:
        WMLButtonDown(M);
        break;
    case WM_LBUTTONDBLCLK:
        WMLButtonDblClk(M);
        break;
    case WM_LBUTTONUP:
        WMLButtonUp(M);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        WMRButtonDown(M);
        break;
    case WM_RBUTTONUP:
        WMRButtonUp(M);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        WMMButtonDown(M);
        break;
    case WM_MBUTTONUP:
        WMMButtonUp(M);
        break;
    case WM_MOUSEMOVE:
        WMMouseMove(M);
        break;
    case WM_MOUSEWHEEL:
        WMMouseWheel(M);
        break;
    case WM_CONTEXTMENU:
        WMContextMenu(M);
        break;
    case WM_CANCELMODE:
        WMCancelMode(M);
        break;
    case WM_WINDOWPOSCHANGED:
        WMWindowPosChanged(M);
        break;
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(M);
        break;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(M);
        break;
    case CM_COLORCHANGED:
        CMColorChanged(M);
        break;
    case CM_FONTCHANGED:
        CMFontChanged(M);
        break;
    case CM_TEXTCHANGED:
        CMTextChanged(M);
        break;
    case CM_PARENTCOLORCHANGED:
        CMParentColorChanged(M);
        break;
    case CM_PARENTFONTCHANGED:
        CMParentFontChanged(M);
        break;
    case CM_PARENTSHOWHINTCHANGED:
        CMParentShowHintChanged(M);
        break;
    case CM_PARENTCTL3DCHANGED:
        CMParentCtl3DChanged(M);
        break;
    case CM_PARENTBIDIMODECHANGED:
        CMParentBiDiModeChanged(M);
        break;
    case CM_MOUSEENTER:
        CMMouseEnter(M);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(M);
        break;
    case CM_HITTEST:
        CMHitTest(M);
        break;
    case CM_MOUSEWHEEL:
        CMMouseWheel(M);
        break;
    case CM_HINTSHOW:
        CMHintShow(M);
        break;
    case CM_CURSORCHANGED:
        CMCursorChanged(M);
        break;
    default:
        DefaultHandler(M);
        break;
    }
}

void TControl::DefaultHandler(TMessage& M) {
    switch (M.Msg) {
    case WM_GETTEXT: {
        auto* Buffer = reinterpret_cast<char*>(M.LParam);
        std::size_t Max = M.WParam;
        if (!Buffer || Max == 0) {
            M.Result = 0;
            break;
        }
        std::size_t N = std::min(FText.size(), Max - 1);
        std::copy(FText.begin(), FText.begin() + static_cast<std::ptrdiff_t>(N), Buffer);
        Buffer[N] = 0;
        M.Result = static_cast<LRESULT>(N);
        break;
    }
    case WM_GETTEXTLENGTH:
        M.Result = static_cast<LRESULT>(FText.size());
        break;
    case WM_SETTEXT:
        FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
        M.Result = 1;
        break;
    default:
        break;
    }
}

// --- parent
void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() {
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value) {
    if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

TCustomForm* TControl::GetParentFormOf() {
    TControl* C = this;
    while (C->FParent)
        C = C->FParent;
    return dynamic_cast<TCustomForm*>(C);
}

// --- bounds
bool TControl::CanResize(int& NewWidth, int& NewHeight) {
    bool Result = true;
    if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, Result);
    return Result;
}

bool TControl::CanAutoSize(int&, int&) {
    return true;
}

void TControl::ConstrainedResize(int&, int&, int&, int&) {}

bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
    int W = NewWidth, H = NewHeight;
    if (!CanResize(W, H)) return false;
    int MinW = FConstraints->GetMinWidth(), MinH = FConstraints->GetMinHeight();
    int MaxW = FConstraints->GetMaxWidth(), MaxH = FConstraints->GetMaxHeight();
    ConstrainedResize(MinW, MinH, MaxW, MaxH);
    if (MaxW > 0 && W > MaxW) W = MaxW;
    if (MinW > 0 && W < MinW) W = MinW;
    if (MaxH > 0 && H > MaxH) H = MaxH;
    if (MinH > 0 && H < MinH) H = MinH;
    NewWidth = W;
    NewHeight = H;
    return true;
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    InvalidateControl(FVisible, false);
    bool Sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateAnchorRules();
    WINDOWPOS WP{};
    WP.x = FLeft, WP.y = FTop, WP.cx = FWidth, WP.cy = FHeight;
    WP.flags = Sized ? 0 : SWP_NOSIZE;
    Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&WP));
    RequestAlign();
    if (!IsLoading()) Invalidate();
}

void TControl::WMWindowPosChanged(TMessage& M) {
    DefaultHandler(M);
    auto* WP = reinterpret_cast<WINDOWPOS*>(M.LParam);
    if (!IsLoading() && (!WP || !(WP->flags & SWP_NOSIZE))) Resize();
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

TRect TControl::GetClientRect() {
    return TRect{0, 0, FWidth, FHeight};
}

void TControl::SetClientWidth(Integer Value) {
    SetBounds(FLeft, FTop, FWidth - GetClientWidth() + Value, FHeight);
}

void TControl::SetClientHeight(Integer Value) {
    SetBounds(FLeft, FTop, FWidth, FHeight - GetClientHeight() + Value);
}

TPoint TControl::GetClientOrigin() {
    if (!FParent) throw EInvalidOperation("Control '%s' has no parent window", {GetName()});
    TPoint P = FParent->GetClientOrigin();
    return TPoint{P.x + FLeft, P.y + FTop};
}

TPoint TControl::ClientToScreen(TPoint P) {
    TPoint O = GetClientOrigin();
    return TPoint{P.x + O.x, P.y + O.y};
}

TPoint TControl::ScreenToClient(TPoint P) {
    TPoint O = GetClientOrigin();
    return TPoint{P.x - O.x, P.y - O.y};
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    TAlign Old = FAlign;
    FAlign = Value;
    // The anchors follow the alignment's edges.
    switch (Value) {
    case alTop:
        FAnchors = TAnchors{akLeft, akTop, akRight};
        break;
    case alBottom:
        FAnchors = TAnchors{akLeft, akRight, akBottom};
        break;
    case alLeft:
        FAnchors = TAnchors{akLeft, akTop, akBottom};
        break;
    case alRight:
        FAnchors = TAnchors{akRight, akTop, akBottom};
        break;
    case alClient:
        FAnchors = TAnchors{akLeft, akTop, akRight, akBottom};
        break;
    default:
        if (Old != alNone) FAnchors = TAnchors{akLeft, akTop};
        break;
    }
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (FAnchors == Value) return;
    FAnchors = Value;
    if (!IsLoading()) UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
    if (FAnchorMove || IsLoading()) return;
    if (FAnchors == TAnchors{akLeft, akTop}) {
        FOriginalParentSize = TPoint{0, 0};
        return;
    }
    if (FAnchors.Contains(akRight))
        FAnchorRules.x = FAnchors.Contains(akLeft) ? FWidth : FLeft;
    else
        FAnchorRules.x = FLeft + FWidth / 2;
    if (FAnchors.Contains(akBottom))
        FAnchorRules.y = FAnchors.Contains(akTop) ? FHeight : FTop;
    else
        FAnchorRules.y = FTop + FHeight / 2;
    if (FParent) {
        TRect R = FParent->GetClientRect();
        FOriginalParentSize = TPoint{R.Right, R.Bottom};
    }
}

void TControl::RequestAlign() {
    if (FParent) FParent->AlignControl(this);
}

void TControl::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    if (Value) AdjustSize();
}

void TControl::AdjustSize() {
    if (!IsLoading()) SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::DoAutoSize() {
    int W = FWidth, H = FHeight;
    if (FAutoSize && CanAutoSize(W, H)) SetBounds(FLeft, FTop, W, H);
}

void TControl::Loaded() {
    inherited::Loaded();
    UpdateAnchorRules();
    if (FParentColor && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (FParentFont && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
    RequestAlign();
}

namespace {

// Moves a control to the top (end) or bottom (front) of its sibling list.
template <class T> void MoveInZOrder(std::vector<T*>& List, T* Item, bool ToTop) {
    auto It = std::find(List.begin(), List.end(), Item);
    if (It == List.end()) return;
    List.erase(It);
    if (ToTop)
        List.push_back(Item);
    else
        List.insert(List.begin(), Item);
}

} // namespace

void TControl::BringToFront() {
    if (!FParent) return;
    auto* Win = dynamic_cast<TWinControl*>(this);
    if (Win)
        MoveInZOrder(FParent->FWinControls, Win, true);
    else
        MoveInZOrder(FParent->FControls, this, true);
    if (Win && Win->HandleAllocated())
        SetWindowPos(Win->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void TControl::SendToBack() {
    if (!FParent) return;
    auto* Win = dynamic_cast<TWinControl*>(this);
    if (Win)
        MoveInZOrder(FParent->FWinControls, Win, false);
    else
        MoveInZOrder(FParent->FControls, this, false);
    if (Win && Win->HandleAllocated())
        SetWindowPos(Win->GetHandle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

// --- state and appearance
void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value, 0);
    RequestAlign();
}

bool TControl::GetShowing() const {
    return FVisible && (!FParent || FParent->GetShowing());
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

// Shared by the ParentXxx setters: no notice without a parent or while loading.
void TControl::SetParentFlag(bool& Field, bool Value, UINT Msg) {
    if (Field == Value) return;
    Field = Value;
    if (FParent && !IsLoading()) Perform(Msg, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    SetParentFlag(FParentColor, Value, CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged(TObject*) {
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    SetParentFlag(FParentFont, Value, CM_PARENTFONTCHANGED);
}

void TControl::SetCtl3D(bool Value) {
    if (FCtl3D == Value) return;
    FCtl3D = Value;
    FParentCtl3D = false;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
    SetParentFlag(FParentShowHint, Value, CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    FPopupMenu = Value;
    if (Value) FreeNotification(Value);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (FPopupMenu == AComponent) FPopupMenu = nullptr;
    if (FActionLink && AComponent == GetAction()) SetAction(nullptr);
}

// --- actions
TBasicAction* TControl::GetAction() const {
    return FActionLink ? FActionLink->GetAction() : nullptr;
}

TControlActionLinkClass TControl::GetActionLinkClass() {
    return TControlActionLink::ClassRef();
}

void TControl::SetAction(TBasicAction* Value) {
    if (!Value) {
        if (TControlActionLink* L = FActionLink) {
            FActionLink = nullptr;
            L->Free();
        }
        FControlStyle.Exclude(csActionClient);
        return;
    }
    if (!FActionLink) {
        TBasicActionLink* L = GetActionLinkClass()->Create(this);
        FActionLink = dynamic_cast<TControlActionLink*>(L);
        if (!FActionLink) {
            if (L) L->Free();
            RaiseInvalidCast();
        }
    }
    FControlStyle.Include(csActionClient);
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent(this, &TControl::DoActionChange);
    ActionChange(Value, Value->IsLoading());
    Value->FreeNotification(this);
}

void TControl::DoActionChange(TObject* Sender) {
    if (Sender == GetAction()) ActionChange(Sender, false);
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (!A) return;
    if (!CheckDefaults || GetCaption().empty() || GetCaption() == GetName()) SetCaption(A->GetCaption());
    if (!CheckDefaults || GetEnabled()) SetEnabled(A->GetEnabled());
    if (!CheckDefaults || FHint.empty()) SetHint(A->GetHint());
    if (!CheckDefaults || FVisible) SetVisible(A->GetVisible());
    if (!CheckDefaults || !OnClick) OnClick = A->GetOnExecute();
    if (!CheckDefaults || FHelpContext == 0) SetHelpContext(A->GetHelpContext());
    if (!CheckDefaults || FHelpKeyword.empty()) SetHelpKeyword(A->GetHelpKeyword());
    if (!CheckDefaults || FHelpType == htContext) SetHelpType(A->GetHelpType());
}

void TControl::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

bool TControl::ExecuteAction(TBasicAction* Action) {
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->ExecuteTarget(this);
    return true;
}

bool TControl::UpdateAction(TBasicAction* Action) {
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->UpdateTarget(this);
    return true;
}

void TControl::CMCursorChanged(TMessage&) {
    if (GetCapture()) return;
    TPoint P{0, 0};
    ::GetCursorPos(&P);
    if (FindDragTarget(P, false) != this) return;
    auto* Win = dynamic_cast<TWinControl*>(this);
    if (!Win) Win = FParent;
    if (Win && Win->HandleAllocated())
        Win->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(Win->GetHandle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void TControl::CMHintShow(TMessage& M) {
    auto* Info = reinterpret_cast<THintInfo*>(M.LParam);
    if (FActionLink && Info && !FActionLink->DoShowHint(Info->HintStr)) M.Result = 1;
}

// --- action links
TControlActionLink::TControlActionLink(TObject* AClient) : TActionLink(AClient) {
    TControlActionLink::AssignClient(AClient);
}

void TControlActionLink::AssignClient(TObject* AClient) {
    FClient = As<TControl>(AClient);
}

bool TControlActionLink::DoShowHint(AnsiString& HintStr) {
    auto* A = dynamic_cast<TCustomAction*>(FAction);
    if (!A) return true;
    if (!A->DoHint(HintStr)) return false;
    if (Application && Application->GetHintShortCuts() && A->GetShortCut() != scNone && !HintStr.empty())
        HintStr += " (" + ShortCutToText(A->GetShortCut()) + ")";
    return true;
}

namespace {
TCustomAction* FullAction(TBasicAction* A) {
    return dynamic_cast<TCustomAction*>(A);
}
} // namespace

bool TControlActionLink::IsCaptionLinked() {
    return TActionLink::IsCaptionLinked() && FClient &&
           FClient->GetCaption() == FullAction(FAction)->GetCaption();
}
bool TControlActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && FClient &&
           FClient->GetEnabled() == FullAction(FAction)->GetEnabled();
}
bool TControlActionLink::IsHelpContextLinked() {
    return TActionLink::IsHelpContextLinked() && FClient &&
           FClient->GetHelpContext() == FullAction(FAction)->GetHelpContext();
}
bool TControlActionLink::IsHelpLinked() {
    if (!TActionLink::IsHelpLinked() || !FClient) return false;
    TCustomAction* A = FullAction(FAction);
    return FClient->GetHelpContext() == A->GetHelpContext() &&
           FClient->GetHelpKeyword() == A->GetHelpKeyword() && FClient->GetHelpType() == A->GetHelpType();
}
bool TControlActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && FClient && FClient->GetHint() == FullAction(FAction)->GetHint();
}
bool TControlActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && FClient &&
           FClient->GetVisible() == FullAction(FAction)->GetVisible();
}
bool TControlActionLink::IsOnExecuteLinked() {
    return TActionLink::IsOnExecuteLinked() && FClient && FAction &&
           FClient->OnClick == FAction->GetOnExecute();
}
void TControlActionLink::SetCaption(const AnsiString& Value) {
    if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TControlActionLink::SetHelpContext(Integer Value) {
    if (IsHelpContextLinked()) FClient->SetHelpContext(Value);
}
void TControlActionLink::SetHelpKeyword(const AnsiString& Value) {
    if (IsHelpLinked()) FClient->SetHelpKeyword(Value);
}
void TControlActionLink::SetHelpType(THelpType Value) {
    if (IsHelpLinked()) FClient->SetHelpType(Value);
}
void TControlActionLink::SetHint(const AnsiString& Value) {
    if (IsHintLinked()) FClient->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TControlActionLink::SetOnExecute(const TNotifyEvent& Value) {
    if (IsOnExecuteLinked()) FClient->OnClick = Value;
}

void TControl::SetParentBiDiMode(bool Value) {
    SetParentFlag(FParentBiDiMode, Value, CM_PARENTBIDIMODECHANGED);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    if (FBiDiMode == Value) return;
    FBiDiMode = Value;
    FParentBiDiMode = false;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

UINT TControl::DrawTextBiDiModeFlags(UINT Flags) const {
    if (UseRightToLeftAlignment()) {
        if ((Flags & (DT_CENTER | DT_RIGHT)) == 0)
            Flags |= DT_RIGHT;
        else if (Flags & DT_RIGHT)
            Flags &= ~DT_RIGHT;
    }
    if (UseRightToLeftReading()) Flags |= DT_RTLREADING;
    return Flags;
}

void TControl::SetParentBackground(bool Value) {
    if (Value)
        FControlStyle.Include(csParentBackground);
    else
        FControlStyle.Exclude(csParentBackground);
    Invalidate();
}

AnsiString TControl::GetText() {
    LRESULT Len = Perform(WM_GETTEXTLENGTH, 0, 0);
    if (Len <= 0) return "";
    AnsiString S(static_cast<std::size_t>(Len) + 1, '\0');
    LRESULT Got = Perform(WM_GETTEXT, static_cast<WPARAM>(Len + 1), reinterpret_cast<LPARAM>(S.data()));
    S.resize(static_cast<std::size_t>(std::clamp<LRESULT>(Got, 0, Len)));
    return S;
}

void TControl::SetText(const AnsiString& Value) {
    if (GetText() == Value) return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
    Perform(CM_TEXTCHANGED, 0, 0);
}

// --- painting
void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    if ((IsVisible || IsDesigning()) && FParent && FParent->HandleAllocated()) {
        TRect R = GetBoundsRect();
        InvalidateRect(FParent->GetHandle(), &R, !(IsOpaque || FParent->GetDoubleBuffered()));
    }
}

void TControl::Invalidate() {
    InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Changed() {
    Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

// --- notifications
void TControl::CMEnabledChanged(TMessage&) {
    Invalidate();
}
void TControl::CMVisibleChanged(TMessage&) {
    InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}
void TControl::CMColorChanged(TMessage&) {
    Invalidate();
}
void TControl::CMFontChanged(TMessage&) {
    Invalidate();
}
void TControl::CMTextChanged(TMessage&) {
    Invalidate();
}

void TControl::CMParentColorChanged(TMessage& M) {
    if (!FParentColor) return;
    TColor C = M.WParam ? static_cast<TColor>(M.LParam) : (FParent ? FParent->GetColor() : FColor);
    SetColor(C);
    FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage& M) {
    if (!FParentFont) return;
    TFont* F = M.WParam ? reinterpret_cast<TFont*>(M.LParam) : (FParent ? FParent->GetFont() : nullptr);
    if (F) SetFont(F);
    FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!FParentShowHint || !FParent) return;
    SetShowHint(FParent->GetShowHint());
    FParentShowHint = true;
}

void TControl::CMParentCtl3DChanged(TMessage&) {
    if (!FParentCtl3D || !FParent) return;
    SetCtl3D(FParent->GetCtl3D());
    FParentCtl3D = true;
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
    if (!FParentBiDiMode || !FParent) return;
    SetBiDiMode(FParent->GetBiDiMode());
    FParentBiDiMode = true;
}

void TControl::CMMouseEnter(TMessage& M) {
    FMouseInside = true;
    if (OnMouseEnter) OnMouseEnter(this);
    DefaultHandler(M);
}

void TControl::CMMouseLeave(TMessage& M) {
    FMouseInside = false;
    if (OnMouseLeave) OnMouseLeave(this);
    DefaultHandler(M);
}

void TControl::CMHitTest(TMessage& M) {
    M.Result = HTCLIENT;
}

// --- mouse
void TControl::SendCancelMode(TControl* Sender) {
    TControl* C = this;
    while (C) {
        if (C->GetParent() == nullptr) break;
        C = C->GetParent();
    }
    if (C) C->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

bool TControl::GetMouseCapture() {
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
    if (GetMouseCapture() == Value) return;
    SetCaptureControl(Value ? this : nullptr);
}

void TControl::DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Shift) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TPoint P = SmallPointToPoint(M.LParam);
    MouseDown(Button, KeysToShiftState(M.WParam) + Shift, P.x, P.y);
}

void TControl::DoMouseUp(TMessage& M, TMouseButton Button) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TPoint P = SmallPointToPoint(M.LParam);
    MouseUp(Button, KeysToShiftState(M.WParam), P.x, P.y);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    // A handler of its own (not the action's) wins; else the action runs
    // through the link; without an action OnClick runs.
    TBasicAction* A = GetAction();
    if (OnClick && A && !(OnClick == A->GetOnExecute()))
        OnClick(this);
    else if (!IsDesigning() && FActionLink)
        FActionLink->Execute(this);
    else if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::WMLButtonDown(TMessage& M) {
    SendCancelMode(this);
    DefaultHandler(M);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    DoMouseDown(M, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& M) {
    SendCancelMode(this);
    DefaultHandler(M);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    DoMouseDown(M, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& M) {
    DefaultHandler(M);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        TPoint P = SmallPointToPoint(M.LParam);
        TRect R = GetClientRect();
        if (P.x >= R.Left && P.y >= R.Top && P.x < R.Right && P.y < R.Bottom) Click();
    }
    DoMouseUp(M, mbLeft);
}

void TControl::WMRButtonDown(TMessage& M) {
    DefaultHandler(M);
    DoMouseDown(M, mbRight, {});
}

void TControl::WMRButtonUp(TMessage& M) {
    DefaultHandler(M);
    DoMouseUp(M, mbRight);
}

void TControl::WMMButtonDown(TMessage& M) {
    DefaultHandler(M);
    DoMouseDown(M, mbMiddle, {});
}

void TControl::WMMButtonUp(TMessage& M) {
    DefaultHandler(M);
    DoMouseUp(M, mbMiddle);
}

void TControl::WMMouseMove(TMessage& M) {
    DefaultHandler(M);
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TPoint P = SmallPointToPoint(M.LParam);
    MouseMove(KeysToShiftState(M.WParam), P.x, P.y);
}

void TControl::WMMouseWheel(TMessage& M) {
    // Windowed controls see the wheel first; what they leave goes to the
    // parents as CM_MOUSEWHEEL.
    M.Result = Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
    if (M.Result == 0) DefaultHandler(M);
}

void TControl::CMMouseWheel(TMessage& M) {
    TShiftState Shift = KeysToShiftState(LOWORD(M.WParam));
    int Delta = static_cast<SHORT>(HIWORD(M.WParam));
    if (DoMouseWheel(Shift, Delta, SmallPointToPoint(M.LParam)))
        M.Result = 1;
    else if (FParent)
        M.Result = FParent->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool Handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    if (!Handled) {
        if (WheelDelta < 0)
            Handled = DoMouseWheelDown(Shift, MousePos);
        else if (WheelDelta > 0)
            Handled = DoMouseWheelUp(Shift, MousePos);
    }
    return Handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool Handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, Handled);
    return Handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool Handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, Handled);
    return Handled;
}

void TControl::WMContextMenu(TMessage& M) {
    if (M.Result != 0) return;
    TPoint Pt = SmallPointToPoint(M.LParam);
    TPoint Local = Pt.x == -1 && Pt.y == -1 ? TPoint{-1, -1} : ScreenToClient(Pt);
    bool Handled = false;
    DoContextPopup(Local, Handled);
    M.Result = Handled;
    if (Handled) return;
    if (FPopupMenu && FPopupMenu->GetAutoPopup()) {
        SendCancelMode(nullptr);
        FPopupMenu->SetPopupComponent(this);
        if (Pt.x == -1 && Pt.y == -1) Pt = ClientToScreen(TPoint{0, 0});
        FPopupMenu->Popup(Pt.x, Pt.y);
        M.Result = 1;
        return;
    }
    DefaultHandler(M);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::WMCancelMode(TMessage& M) {
    if (GetMouseCapture()) {
        SetMouseCapture(false);
        if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, PointToLParam(TPoint{-1, -1}));
    }
    DefaultHandler(M);
}

// --- drag and drop
void TControl::BeginAutoDrag() {
    BeginDrag(Mouse->GetDragImmediate(), Mouse->GetDragThreshold());
}

// --- drag image
namespace {
// The drag image is drawn over the top-level window the drag started in, in
// coordinates relative to that window's top-left corner.
HWND DragImageWnd = nullptr;

TPoint ScreenToDragWindow(TPoint Pos) {
    TRect R{0, 0, 0, 0};
    GetWindowRect(DragImageWnd, &R);
    return TPoint{Pos.x - R.Left, Pos.y - R.Top};
}

void StartDragImage(TDragObject* Obj, TControl* Source, TPoint Pos) {
    DragImageWnd = nullptr;
    TDragImageList* L = Obj ? Obj->GetDragImages() : nullptr;
    if (!L || !Source) return;
    TControl* Top = Source;
    while (Top->GetParent())
        Top = Top->GetParent();
    auto* W = dynamic_cast<TWinControl*>(Top);
    if (!W || !W->HandleAllocated()) return;
    DragImageWnd = W->GetHandle();
    Pos = ScreenToDragWindow(Pos);
    L->BeginDrag(DragImageWnd, Pos.x, Pos.y);
    // Shown once the mouse is over a target that wants it.
    L->HideDragImage();
}

void MoveDragImage(TDragObject* Obj, TPoint Pos, TControl* Target) {
    TDragImageList* L = Obj->GetDragImages();
    if (!L || !L->GetDragging() || !DragImageWnd) return;
    Pos = ScreenToDragWindow(Pos);
    L->DragMove(Pos.x, Pos.y);
    if (Target && Target->GetControlStyle().Contains(csDisplayDragImage))
        Obj->ShowDragImage();
    else
        Obj->HideDragImage();
}

void EndDragImage(TDragObject* Obj) {
    if (TDragImageList* L = Obj->GetDragImages()) L->EndDrag();
    DragImageWnd = nullptr;
}
} // namespace

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
    if (DragControl) return;
    if (Threshold < 0) Threshold = Mouse->GetDragThreshold();
    DragControl = this;
    DragOwned = false;
    DoStartDrag();
    if (!DragObject) {
        DragObject = new TDragControlObject(this);
        DragOwned = true;
    }
    DragObject->FDropped = false;
    DragObject->FCancelling = false;
    ::GetCursorPos(&DragStartPos);
    DragThreshold = Threshold;
    DragActive = true;
    DragStarted = Immediate;
    if (Immediate) StartDragImage(DragObject, this, DragStartPos);
    SetCaptureControl(this);
    if (Immediate) DragTo(DragStartPos);
}

bool TControl::Dragging() const {
    return DragControl == this && DragActive;
}

void TControl::EndDrag(bool Drop) {
    if (Dragging()) DragDone(Drop);
}

void TControl::DoStartDrag() {
    if (OnStartDrag) OnStartDrag(this);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = false;
    if (OnDragOver) {
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

TDragObject* GetDragObject() {
    return DragActive ? DragObject : nullptr;
}

void DragTo(TPoint Pos) {
    if (!DragActive || !DragObject) return;
    if (!DragStarted) {
        // A press that only jitters stays a click: nothing is dragged until
        // the mouse has moved the threshold's distance either way.
        if (std::abs(Pos.x - DragStartPos.x) < DragThreshold &&
            std::abs(Pos.y - DragStartPos.y) < DragThreshold)
            return;
        DragStarted = true;
        StartDragImage(DragObject, DragControl, DragStartPos);
    }
    TControl* Target = FindDragTarget(Pos, false);
    if (Target != DragObject->FDragTarget) {
        if (TControl* Old = DragObject->FDragTarget) {
            bool Accept = false;
            TPoint P = Old->ScreenToClient(Pos);
            Old->DragOver(DragObject, P.x, P.y, dsDragLeave, Accept);
        }
        DragObject->FDragTarget = Target;
        if (Target) {
            bool Accept = false;
            TPoint P = Target->ScreenToClient(Pos);
            Target->DragOver(DragObject, P.x, P.y, dsDragEnter, Accept);
        }
    } else if (Target) {
        bool Accept = false;
        TPoint P = Target->ScreenToClient(Pos);
        Target->DragOver(DragObject, P.x, P.y, dsDragMove, Accept);
    }
    DragObject->FDragPos = Pos;
    MoveDragImage(DragObject, Pos, Target);
}

void DragDone(bool Drop) {
    if (!DragActive || !DragObject) return;
    TDragObject* Obj = DragObject;
    TControl* Source = DragControl;
    TControl* Target = Obj->FDragTarget;
    TPoint Pos = Obj->FDragPos;
    bool Accept = false;
    if (Target) {
        TPoint P = Target->ScreenToClient(Pos);
        Target->DragOver(Obj, P.x, P.y, dsDragLeave, Accept);
        if (Drop) {
            Accept = false;
            Target->DragOver(Obj, P.x, P.y, dsDragMove, Accept);
        }
    }
    EndDragImage(Obj);
    DragActive = false;
    DragControl = nullptr;
    SetCaptureControl(nullptr);
    Obj->FDropped = Drop && Accept;
    Obj->FCancelling = !Drop;
    TPoint TP = Target ? Target->ScreenToClient(Pos) : Pos;
    if (Obj->FDropped && Target) Target->DragDrop(Obj, TP.x, TP.y);
    if (Source) Source->DoEndDrag(Obj->FDropped ? Target : nullptr, TP.x, TP.y);
    DragObject = nullptr;
    if (DragOwned) delete Obj;
}

void CancelDrag() {
    if (DragActive) DragDone(false);
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int X, int Y) {
    return inherited::GetDragCursor(Accepted, X, Y);
}

TDragImageList* TDragControlObject::GetDragImages() {
    return FControl ? FControl->GetDragImages() : nullptr;
}

void TDragObject::ShowDragImage() {
    if (TDragImageList* L = GetDragImages()) L->ShowDragImage();
}

void TDragObject::HideDragImage() {
    if (TDragImageList* L = GetDragImages()) L->HideDragImage();
}

// ------------------------------------------------------------------ TWinControl
LRESULT ControlWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* Control = FindControl(Wnd);
    if (!Control && CreationControl) {
        Control = CreationControl;
        CreationControl = nullptr;
        Control->FHandle = Wnd;
        HandleMap()[Wnd] = Control;
    }
    if (!Control) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    TMessage M;
    M.Msg = Msg;
    M.WParam = WParam;
    M.LParam = LParam;
    M.Result = 0;
    Control->MainWndProc(M);
    if (Msg == WM_NCDESTROY) HandleMap().erase(Wnd);
    return M.Result;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(new TBrush) {
    FBrush->SetColor(FColor);
}

TWinControl* TWinControl::CreateParented(HWND ParentWindow) {
    auto* C = new TWinControl(nullptr);
    C->FParentWindow = ParentWindow;
    return C;
}

TWinControl::~TWinControl() {
    // Children without owner go with their parent.
    while (!FControls.empty()) {
        TControl* C = FControls.back();
        if (C->Owner())
            C->SetParent(nullptr);
        else
            C->Free();
    }
    while (!FWinControls.empty()) {
        TWinControl* C = FWinControls.back();
        if (C->Owner())
            C->SetParent(nullptr);
        else
            C->Free();
    }
    if (FParent) FParent->RemoveControl(this);
    DestroyHandle();
    delete FBrush;
}

void TWinControl::Published(TPublisher& P) {
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(false);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Prop("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

void TWinControl::MainWndProc(TMessage& Message) {
    try {
        if (FWindowProc)
            FWindowProc(Message);
        else
            WndProc(Message);
    } catch (...) {
        if (!ApplicationHandleException) throw;
        ApplicationHandleException(this);
    }
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* Form = GetParentForm(this);
        if (Form && !Form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        if (FControlState.Contains(csFocusing)) return;
        break;
    case WM_NCHITTEST:
        TControl::WndProc(Message);
        return;
    default:
        if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
            if (Message.Msg == WM_MOUSEMOVE && !DragActive) {
                // The control under the mouse changes: leave the old, enter the new.
                TPoint P = SmallPointToPoint(Message.LParam);
                TControl* Under = GetCaptureControl() ? GetCaptureControl() : ControlAtPos(P, false);
                UpdateMouseControl(Under ? Under : this);
                TRACKMOUSEEVENT T{};
                T.cbSize = sizeof(T);
                T.dwFlags = TME_LEAVE;
                T.hwndTrack = FHandle;
                TrackMouseEvent(&T);
            }
            if (!DragActive && IsControlMouseMsg(Message)) {
                if (Message.Result == 0 && HandleAllocated())
                    DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
                return;
            }
        }
        break;
    }
    TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TMessage& M) {
    TControl* Control = nullptr;
    TPoint P = SmallPointToPoint(M.LParam);
    if (M.Msg == WM_MOUSEWHEEL) return false;
    if (GetCapture() == FHandle) {
        TControl* C = CaptureControl;
        if (C && C->GetParent() == this) Control = C;
    } else
        Control = ControlAtPos(P, false);
    if (!Control) return false;
    TPoint Local{P.x - Control->GetLeft(), P.y - Control->GetTop()};
    M.Result = Control->Perform(M.Msg, M.WParam, PointToLParam(Local));
    return true;
}

void TWinControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT:
        WMPaint(M);
        break;
    case WM_ERASEBKGND:
        WMEraseBkgnd(M);
        break;
    case WM_SIZE:
        WMSize(M);
        break;
    case WM_MOVE:
        WMMove(M);
        break;
    case WM_SETFOCUS:
        WMSetFocus(M);
        break;
    case WM_KILLFOCUS:
        WMKillFocus(M);
        break;
    case WM_KEYDOWN:
        WMKeyDown(M);
        break;
    case WM_KEYUP:
        WMKeyUp(M);
        break;
    case WM_CHAR:
        WMChar(M);
        break;
    case WM_SYSKEYDOWN:
        WMSysKeyDown(M);
        break;
    case WM_GETDLGCODE:
        WMGetDlgCode(M);
        break;
    case WM_SETCURSOR:
        WMSetCursor(M);
        break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        WMCommand(M);
        break;
    case WM_NCDESTROY:
        WMNCDestroy(M);
        break;
    case WM_MOUSELEAVE:
        WMMouseLeave(M);
        break;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        CNKeyDown(M);
        break;
    case CN_KEYUP:
        CNKeyUp(M);
        break;
    case CN_CHAR:
        CNChar(M);
        break;
    case CN_SYSCHAR:
        CNSysChar(M);
        break;
    case CM_ENTER:
        CMEnter(M);
        break;
    case CM_EXIT:
        CMExit(M);
        break;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(M);
        break;
    case CM_DIALOGKEY:
        CMDialogKey(M);
        break;
    case CM_DIALOGCHAR:
        CMDialogChar(M);
        break;
    case CM_FOCUSCHANGED:
        CMFocusChanged(M);
        break;
    case CM_RECREATEWND:
        CMRecreateWnd(M);
        break;
    case CM_CHILDKEY:
        CMChildKey(M);
        break;
    case CM_SHOWHINTCHANGED:
        CMShowHintChanged(M);
        break;
    case WM_SYSCOLORCHANGE:
        WMSysColorChange(M);
        break;
    case WM_WININICHANGE:
        WMWinIniChange(M);
        break;
    case CM_SYSCOLORCHANGE:
        CMSysColorChange(M);
        break;
    case CM_WININICHANGE:
        CMWinIniChange(M);
        break;
    case CM_BIDIMODECHANGED:
        CMBiDiModeChanged(M);
        break;
    case CM_CTL3DCHANGED:
        CMCtl3DChanged(M);
        break;
    default:
        TControl::Dispatch(M);
        break;
    }
}

void TWinControl::DefaultHandler(TMessage& M) {
    if (FHandle) {
        if (M.Msg == WM_SETTEXT) FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
        M.Result =
            CallWindowProcA(FDefWndProc ? FDefWndProc : DefWindowProcA, FHandle, M.Msg, M.WParam, M.LParam);
        return;
    }
    TControl::DefaultHandler(M);
}

// --- handle
void TWinControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FControlStyle.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (!GetEnabled()) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    if (FParent)
        Params.WndParent = FParent->GetHandle();
    else
        Params.WndParent = FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    Params.WindowClass.lpfnWndProc = DefWindowProcA;
    Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Params.WinClassName = ClassName();
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    FHandle = CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                              Params.Style, Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent,
                              nullptr, nullptr, Params.Param);
}

void TWinControl::CreateWnd() {
    TCreateParams Params;
    CreateParams(Params);
    if (!Params.WndParent && (Params.Style & WS_CHILD) && !IsDesigning())
        throw EInvalidOperation("Control '%s' has no parent window", {GetName()});
    FDefWndProc = Params.WindowClass.lpfnWndProc;
    WNDCLASSA Existing{};
    if (!GetClassInfoA(nullptr, Params.WinClassName.c_str(), &Existing) ||
        Existing.lpfnWndProc != ControlWndProc) {
        WNDCLASSA C = Params.WindowClass;
        C.lpfnWndProc = ControlWndProc;
        C.lpszClassName = Params.WinClassName.c_str();
        if (Existing.lpfnWndProc) UnregisterClassA(Params.WinClassName.c_str(), nullptr);
        RegisterClassA(&C);
    }
    CreationControl = this;
    try {
        CreateWindowHandle(Params);
    } catch (...) {
        CreationControl = nullptr;
        throw;
    }
    CreationControl = nullptr;
    if (!FHandle) throw EOutOfResources("Error creating window");
    HandleMap()[FHandle] = this;
    UpdateBounds();
    if (!FFont->GetName().empty())
        SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->GetHandle()), 1);
    if (GetAutoSize()) DoAutoSize();
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    if (FParent) {
        // The window's place among its siblings follows the control list.
        auto It = std::find(FParent->FWinControls.begin(), FParent->FWinControls.end(), this);
        HWND After = HWND_TOP;
        for (auto J = It; J != FParent->FWinControls.begin();) {
            --J;
            if ((*J)->HandleAllocated()) {
                After = (*J)->FHandle;
                break;
            }
        }
        (void)After;
    }
    for (TControl* C : FControls)
        C->UpdateAnchorRules();
    for (TWinControl* C : FWinControls)
        C->UpdateAnchorRules();
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    if (FParent) FParent->HandleNeeded();
    CreateHandle();
}

HWND TWinControl::GetHandle() {
    HandleNeeded();
    return FHandle;
}

void TWinControl::SetParentWindow(HWND Value) {
    if (FParent || FParentWindow == Value) return;
    if (FHandle && FParentWindow && Value)
        ::SetParent(FHandle, Value);
    else
        DestroyHandle();
    FParentWindow = Value;
    UpdateControlState();
}

void TWinControl::DestroyWindowHandle() {
    FControlState.Include(csDestroyingHandle);
    HWND H = FHandle;
    if (H) DestroyWindow(H);
    FControlState.Exclude(csDestroyingHandle);
    if (FHandle == H) {
        HandleMap().erase(H);
        FHandle = nullptr;
    }
}

void TWinControl::DestroyWnd() {
    // The text lives in the window: keep it for the next one.
    if (FHandle) {
        int Len = GetWindowTextLengthA(FHandle);
        AnsiString S(static_cast<std::size_t>(Len) + 1, '\0');
        int Got = GetWindowTextA(FHandle, S.data(), Len + 1);
        S.resize(static_cast<std::size_t>(std::clamp(Got, 0, Len)));
        FText = S;
    }
    DestroyWindowHandle();
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    for (TWinControl* C : FWinControls)
        C->DestroyHandle();
    DestroyWnd();
}

void TWinControl::RecreateWnd() {
    if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::CMRecreateWnd(TMessage&) {
    bool WasFocused = Focused();
    FRecreating = true;
    DestroyHandle();
    FRecreating = false;
    UpdateControlState();
    if (WasFocused && FHandle) ::SetFocus(FHandle);
}

void TWinControl::WMNCDestroy(TMessage& M) {
    DefaultHandler(M);
    HandleMap().erase(FHandle);
    FHandle = nullptr;
    FShowing = false;
}

void TWinControl::UpdateBounds() {
    if (!FHandle) return;
    TRect R;
    GetWindowRect(FHandle, &R);
    if (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD) {
        HWND P = ::GetParent(FHandle);
        if (P) MapWindowPoints(nullptr, P, reinterpret_cast<TPoint*>(&R), 2);
    }
    bool Sized = FWidth != R.Right - R.Left || FHeight != R.Bottom - R.Top;
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Right - R.Left;
    FHeight = R.Bottom - R.Top;
    (void)Sized;
    UpdateAnchorRules();
}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    if (FHandle && !IsLoading()) {
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The window may refuse (minimum sizes): what it became is the truth.
        UpdateBounds();
    } else {
        bool Sized = AWidth != FWidth || AHeight != FHeight;
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
        UpdateAnchorRules();
        if (Sized && !IsLoading()) {
            Realign();
            Resize();
        }
    }
    RequestAlign();
}

void TWinControl::WMWindowPosChanged(TMessage& M) {
    if (!FControlState.Contains(csDestroyingHandle)) UpdateBounds();
    DefaultHandler(M);
}

void TWinControl::WMSize(TMessage& M) {
    UpdateBounds();
    DefaultHandler(M);
    Realign();
    if (!IsLoading()) Resize();
}

void TWinControl::WMMove(TMessage& M) {
    UpdateBounds();
    DefaultHandler(M);
}

TRect TWinControl::GetClientRect() {
    if (FHandle) {
        TRect R;
        ::GetClientRect(FHandle, &R);
        return R;
    }
    return TControl::GetClientRect();
}

TPoint TWinControl::GetClientOrigin() {
    if (!FParent && FHandle) {
        TPoint P{0, 0};
        ::ClientToScreen(FHandle, &P);
        return P;
    }
    if (FHandle) {
        TPoint P{0, 0};
        ::ClientToScreen(FHandle, &P);
        return P;
    }
    if (!FParent) return TPoint{FLeft, FTop};
    return TControl::GetClientOrigin();
}

// --- children
TControl* TWinControl::GetControl(Integer Index) const {
    if (Index < 0 || Index >= GetControlCount()) throw EListError("List index out of bounds (%d)", {Index});
    if (static_cast<std::size_t>(Index) < FControls.size()) return FControls[static_cast<std::size_t>(Index)];
    return FWinControls[static_cast<std::size_t>(Index) - FControls.size()];
}

void TWinControl::InsertChild(TControl* AControl) {
    AControl->FParent = this;
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.push_back(W);
        FTabList.push_back(W);
    } else
        FControls.push_back(AControl);
}

void TWinControl::RemoveChild(TControl* AControl) {
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), W), FTabList.end());
        FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), W), FWinControls.end());
    } else
        FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    AControl->FParent = nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    InsertChild(AControl);
    if (!AControl->IsLoading()) {
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
        AControl->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
        AControl->UpdateAnchorRules();
        if (auto* W = dynamic_cast<TWinControl*>(AControl))
            W->UpdateControlState();
        else if (FHandle)
            AControl->Invalidate();
        AlignControl(AControl);
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        W->RemoveFocus(true);
        W->DestroyHandle();
    } else if (FHandle)
        AControl->InvalidateControl(AControl->GetVisible(), false);
    if (MouseControl == AControl) MouseControl = nullptr;
    RemoveChild(AControl);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (!IsDestroying()) Realign();
}

bool TWinControl::ContainsControl(TControl* Control) const {
    while (Control && Control != this)
        Control = Control->GetParent();
    return Control == this;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
    auto Hit = [&](TControl* C) {
        TRect R = C->GetBoundsRect();
        if (!(C->GetVisible() && (AllowDisabled || C->GetEnabled()))) return false;
        if (!(Pos.x >= R.Left && Pos.y >= R.Top && Pos.x < R.Right && Pos.y < R.Bottom)) return false;
        return C->Perform(CM_HITTEST, 0, PointToLParam(TPoint{Pos.x - R.Left, Pos.y - R.Top})) != 0;
    };
    if (AllowWinControls)
        for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
            if (Hit(*It)) return *It;
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
        if (Hit(*It)) return *It;
    return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
    for (Integer I = 0; I < GetControlCount(); ++I) {
        TControl* C = GetControl(I);
        if (C->FWindowProc)
            C->FWindowProc(Message);
        else
            C->WndProc(Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage M;
    M.Msg = Msg;
    Broadcast(M);
}

void TWinControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (TControl* C : FControls)
        if (C->Owner() == Root) Proc(C);
    for (TWinControl* C : FWinControls)
        if (C->Owner() == Root) Proc(C);
}

void TWinControl::DisableAlign() {
    ++FAlignLevel;
}

void TWinControl::EnableAlign() {
    --FAlignLevel;
    if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl* AControl) {
    if (!FHandle || IsDestroying() || IsLoading()) return;
    if (FAlignLevel != 0) {
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    DisableAlign();
    try {
        TRect R = GetClientRect();
        AlignControls(AControl, R);
    } catch (...) {
        FControlState.Exclude(csAlignmentNeeded);
        --FAlignLevel;
        throw;
    }
    FControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    AdjustClientRect(Rect);
    std::vector<TControl*> All;
    for (TControl* C : FControls)
        All.push_back(C);
    for (TWinControl* C : FWinControls)
        All.push_back(C);

    auto InsertBefore = [](TControl* C1, TControl* C2, TAlign A) {
        switch (A) {
        case alTop:
            return C1->GetTop() < C2->GetTop();
        case alBottom:
            return C1->GetTop() + C1->GetHeight() >= C2->GetTop() + C2->GetHeight();
        case alLeft:
            return C1->GetLeft() < C2->GetLeft();
        case alRight:
            return C1->GetLeft() + C1->GetWidth() >= C2->GetLeft() + C2->GetWidth();
        default:
            return false;
        }
    };
    auto DoPosition = [&](TControl* Control, TAlign A) {
        if (A == alNone) {
            if (Control->FOriginalParentSize.x != 0 && Control->FOriginalParentSize.y != 0) {
                int NewLeft = Control->GetLeft(), NewTop = Control->GetTop();
                int NewWidth = Control->GetWidth(), NewHeight = Control->GetHeight();
                TRect PR = GetClientRect();
                TPoint ParentSize{PR.Right, PR.Bottom};
                TAnchors An = Control->GetAnchors();
                TPoint O = Control->FOriginalParentSize, Rules = Control->FAnchorRules;
                if (An.Contains(akRight)) {
                    if (An.Contains(akLeft))
                        NewWidth = ParentSize.x - O.x + Rules.x;
                    else
                        NewLeft = ParentSize.x - O.x + Rules.x;
                } else if (!An.Contains(akLeft))
                    NewLeft = MulDiv(Rules.x, ParentSize.x, O.x) - NewWidth / 2;
                if (An.Contains(akBottom)) {
                    if (An.Contains(akTop))
                        NewHeight = ParentSize.y - O.y + Rules.y;
                    else
                        NewTop = ParentSize.y - O.y + Rules.y;
                } else if (!An.Contains(akTop))
                    NewTop = MulDiv(Rules.y, ParentSize.y, O.y) - NewHeight / 2;
                Control->FAnchorMove = true;
                try {
                    Control->SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
                } catch (...) {
                    Control->FAnchorMove = false;
                    throw;
                }
                Control->FAnchorMove = false;
            }
            return;
        }
        int NewWidth = Rect.Right - Rect.Left;
        if (NewWidth < 0 || A == alLeft || A == alRight || A == alCustom) NewWidth = Control->GetWidth();
        int NewHeight = Rect.Bottom - Rect.Top;
        if (NewHeight < 0 || A == alTop || A == alBottom || A == alCustom) NewHeight = Control->GetHeight();
        int NewLeft = Rect.Left, NewTop = Rect.Top;
        if (A == alRight) NewLeft = Rect.Right - NewWidth;
        if (A == alBottom) NewTop = Rect.Bottom - NewHeight;
        Control->FAnchorMove = true;
        try {
            Control->SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
        } catch (...) {
            Control->FAnchorMove = false;
            throw;
        }
        Control->FAnchorMove = false;
        switch (A) {
        case alTop:
            Rect.Top += Control->GetHeight();
            break;
        case alBottom:
            Rect.Bottom -= Control->GetHeight();
            break;
        case alLeft:
            Rect.Left += Control->GetWidth();
            break;
        case alRight:
            Rect.Right -= Control->GetWidth();
            break;
        default:
            break;
        }
    };
    auto DoAlign = [&](TAlign A) {
        std::vector<TControl*> List;
        if (AControl && (A == alNone || AControl->GetVisible()) && AControl->GetAlign() == A)
            List.push_back(AControl);
        for (TControl* C : All) {
            if (C->GetAlign() != A || C == AControl) continue;
            if (A != alNone && !C->GetVisible()) continue;
            std::size_t J = 0;
            while (J < List.size() && !InsertBefore(C, List[J], A))
                ++J;
            List.insert(List.begin() + static_cast<std::ptrdiff_t>(J), C);
        }
        for (TControl* C : List)
            DoPosition(C, A);
    };
    DoAlign(alTop);
    DoAlign(alBottom);
    DoAlign(alLeft);
    DoAlign(alRight);
    DoAlign(alClient);
    DoAlign(alNone);
}

void TWinControl::Loaded() {
    inherited::Loaded();
    if (FHandle) Realign();
}

// --- showing
void TWinControl::UpdateShowing() {
    bool ShowControl = (FVisible || (IsDesigning() && !FControlStyle.Contains(csNoDesignVisible))) &&
                       !FControlState.Contains(csReadingState);
    if (ShowControl) {
        if (!FHandle) CreateHandle();
        std::vector<TWinControl*> Children = FWinControls;
        for (TWinControl* C : Children)
            C->UpdateShowing();
    }
    if (FHandle && FShowing != ShowControl) {
        FShowing = ShowControl;
        try {
            Perform(CM_SHOWINGCHANGED, 0, 0);
        } catch (...) {
            FShowing = !ShowControl;
            throw;
        }
    }
}

void TWinControl::UpdateControlState() {
    TWinControl* Control = this;
    while (Control->FParent) {
        Control = Control->FParent;
        if (!Control->GetShowing()) return;
    }
    if (dynamic_cast<TCustomForm*>(Control) || Control->FParentWindow) UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& M) {
    if (!FVisible && FParent) RemoveFocus(false);
    if (!IsDesigning()) UpdateControlState();
    (void)M;
}

void TWinControl::CMEnabledChanged(TMessage& M) {
    if (!GetEnabled() && FParent) RemoveFocus(false);
    if (FHandle && !IsDesigning()) EnableWindow(FHandle, GetEnabled());
    TControl::CMEnabledChanged(M);
}

void TWinControl::CMColorChanged(TMessage& M) {
    TControl::CMColorChanged(M);
    FBrush->SetColor(FColor);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& M) {
    TControl::CMFontChanged(M);
    if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont->GetHandle()), 0);
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage& M) {
    // A change reaches the children through CM_CTL3DCHANGED.
    TControl::CMParentCtl3DChanged(M);
}

void TWinControl::CMShowHintChanged(TMessage&) {
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMBiDiModeChanged(TMessage&) {
    NotifyControls(CM_PARENTBIDIMODECHANGED);
    Invalidate();
}

void TWinControl::CMCtl3DChanged(TMessage&) {
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::WMSysColorChange(TMessage& M) {
    Perform(CM_SYSCOLORCHANGE, 0, 0);
    DefaultHandler(M);
}

void TWinControl::WMWinIniChange(TMessage& M) {
    DefaultHandler(M);
    Perform(CM_WININICHANGE, M.WParam, M.LParam);
}

void TWinControl::CMSysColorChange(TMessage& M) {
    Broadcast(M);
}

void TWinControl::CMWinIniChange(TMessage& M) {
    Broadcast(M);
}

void TWinControl::CMTextChanged(TMessage& M) {
    TControl::CMTextChanged(M);
}

void TWinControl::SetParentBackground(bool Value) {
    TControl::SetParentBackground(Value);
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

// --- painting
void TWinControl::Invalidate() {
    if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::WMPaint(TMessage& M) {
    if (!FDoubleBuffered || M.WParam != 0) {
        PaintHandler(M);
        return;
    }
    // Double buffering: erase and paint into a bitmap, then copy it.
    PAINTSTRUCT PS;
    HDC DC = BeginPaint(FHandle, &PS);
    TRect R = GetClientRect();
    HDC MemDC = CreateCompatibleDC(DC);
    HBITMAP MemBitmap = CreateCompatibleBitmap(DC, std::max(1, R.Right), std::max(1, R.Bottom));
    HGDIOBJ Old = SelectObject(MemDC, MemBitmap);
    try {
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(MemDC), reinterpret_cast<LPARAM>(MemDC));
        Perform(WM_PAINT, reinterpret_cast<WPARAM>(MemDC), 0);
        BitBlt(DC, 0, 0, R.Right, R.Bottom, MemDC, 0, 0, SRCCOPY);
    } catch (...) {
        SelectObject(MemDC, Old);
        DeleteDC(MemDC);
        DeleteObject(MemBitmap);
        EndPaint(FHandle, &PS);
        throw;
    }
    SelectObject(MemDC, Old);
    DeleteDC(MemDC);
    DeleteObject(MemBitmap);
    EndPaint(FHandle, &PS);
}

void TWinControl::PaintHandler(TMessage& M) {
    PAINTSTRUCT PS{};
    HDC DC = reinterpret_cast<HDC>(M.WParam);
    bool Own = DC == nullptr;
    if (Own) DC = BeginPaint(FHandle, &PS);
    try {
        if (FControls.empty())
            PaintWindow(DC);
        else {
            int Saved = SaveDC(DC);
            // Opaque graphic children draw every pixel of theirs themselves.
            for (TControl* C : FControls)
                if (C->GetVisible() && C->GetControlStyle().Contains(csOpaque)) {
                    TRect R = C->GetBoundsRect();
                    ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
                }
            PaintWindow(DC);
            RestoreDC(DC, Saved);
            PaintControls(DC, nullptr);
        }
    } catch (...) {
        if (Own) EndPaint(FHandle, &PS);
        throw;
    }
    if (Own) EndPaint(FHandle, &PS);
}

void TWinControl::PaintWindow(HDC DC) {
    TMessage M;
    M.Msg = WM_PAINT;
    M.WParam = reinterpret_cast<WPARAM>(DC);
    DefaultHandler(M);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto It = FControls.begin();
    if (First) {
        It = std::find(FControls.begin(), FControls.end(), First);
        if (It == FControls.end()) It = FControls.begin();
    }
    TRect Clip;
    GetClipBox(DC, &Clip);
    std::vector<TControl*> List(It, FControls.end());
    for (TControl* C : List) {
        if (!(C->GetVisible() || (C->IsDesigning() && !C->GetControlStyle().Contains(csNoDesignVisible))))
            continue;
        TRect R = C->GetBoundsRect();
        if (R.Right <= Clip.Left || R.Left >= Clip.Right || R.Bottom <= Clip.Top || R.Top >= Clip.Bottom)
            continue;
        int Saved = SaveDC(DC);
        TPoint Org;
        GetWindowOrgEx(DC, &Org);
        SetWindowOrgEx(DC, Org.x - R.Left, Org.y - R.Top, nullptr);
        IntersectClipRect(DC, 0, 0, C->GetWidth(), C->GetHeight());
        C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, Saved);
    }
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
    int Saved = SaveDC(DC);
    TPoint Org;
    GetWindowOrgEx(DC, &Org);
    SetWindowOrgEx(DC, Org.x - X, Org.y - Y, nullptr);
    IntersectClipRect(DC, 0, 0, FWidth, FHeight);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, Saved);
    for (TWinControl* C : FWinControls)
        if (C->GetVisible()) C->PaintTo(DC, X + C->GetLeft(), Y + C->GetTop());
}

void TWinControl::WMEraseBkgnd(TMessage& M) {
    HDC DC = reinterpret_cast<HDC>(M.WParam);
    if (!FControlStyle.Contains(csOpaque) || !FControls.empty()) {
        TRect R = GetClientRect();
        ::FillRect(DC, &R, FBrush->GetHandle());
    }
    M.Result = 1;
}

// --- focus
void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    if (FHandle) {
        LONG_PTR S = GetWindowLongPtr(FHandle, GWL_STYLE);
        SetWindowLongPtr(FHandle, GWL_STYLE,
                         Value ? (S | WS_TABSTOP) : (S & ~static_cast<LONG_PTR>(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

Integer TWinControl::GetTabOrder() const {
    if (!FParent) return -1;
    auto It = std::find(FParent->FTabList.begin(), FParent->FTabList.end(), this);
    return It == FParent->FTabList.end() ? -1 : static_cast<Integer>(It - FParent->FTabList.begin());
}

void TWinControl::SetTabOrder(Integer Value) {
    if (!FParent) return;
    auto& L = FParent->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    if (It == L.end()) return;
    L.erase(It);
    if (Value < 0 || Value >= static_cast<Integer>(L.size()) + 1) Value = static_cast<Integer>(L.size());
    L.insert(L.begin() + Value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    for (TWinControl* C : FTabList) {
        List.push_back(C);
        C->GetTabOrderList(List);
    }
}

bool TWinControl::CanFocus() {
    TCustomForm* Form = GetParentForm(this);
    if (!Form) return FVisible && GetEnabled();
    TControl* C = this;
    while (C && C != Form) {
        if (!(C->GetVisible() && C->GetEnabled())) return false;
        C = C->GetParent();
    }
    return true;
}

bool TWinControl::Focused() {
    return FHandle && GetFocus() == FHandle;
}

void TWinControl::SetFocus() {
    TCustomForm* Form = GetParentForm(this);
    if (Form)
        Form->FocusControl(this);
    else if (FParentWindow)
        ::SetFocus(GetHandle());
    else
        ::SetFocus(GetHandle());
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    if (List.empty()) return nullptr;
    int N = static_cast<int>(List.size());
    auto It = std::find(List.begin(), List.end(), CurControl);
    int Start = It == List.end() ? (GoForward ? N - 1 : 0) : static_cast<int>(It - List.begin());
    int I = Start;
    do {
        if (GoForward) {
            if (++I == N) I = 0;
        } else {
            if (I == 0) I = N;
            --I;
        }
        TWinControl* C = List[static_cast<std::size_t>(I)];
        if (C != CurControl && C->CanFocus() && (!CheckTabStop || C->GetTabStop()) &&
            (!CheckParent || C->GetParent() == this))
            return C;
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    TWinControl* C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
    if (C) C->SetFocus();
}

void TWinControl::SelectFirst() {
    TCustomForm* Form = GetParentForm(this);
    if (!Form) return;
    TWinControl* C = FindNextControl(nullptr, true, true, false);
    if (!C) C = FindNextControl(nullptr, true, false, false);
    if (C) C->SetFocus();
}

void TWinControl::RemoveFocus(bool Removing) {
    TCustomForm* Form = GetParentForm(this);
    if (Form) Form->DefocusControl(this, Removing);
}

void TWinControl::WMSetFocus(TMessage& M) {
    DefaultHandler(M);
}
void TWinControl::WMKillFocus(TMessage& M) {
    DefaultHandler(M);
}

void TWinControl::CMEnter(TMessage&) {
    DoEnter();
}
void TWinControl::CMExit(TMessage&) {
    DoExit();
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::CMFocusChanged(TMessage& M) {
    Broadcast(M);
}

// --- keyboard
bool TWinControl::IsMenuKey(TMessage& M) {
    if (IsDesigning()) return false;
    Word Key = static_cast<Word>(M.WParam);
    TShiftState Shift = KeyDataToShiftState(M.LParam);
    // The pop-up menus of the control and its parents, then the form.
    for (TControl* C = this; C; C = C->GetParent())
        if (TPopupMenu* P = C->GetPopupMenu())
            if (P->IsShortCut(Key, Shift)) return true;
    TCustomForm* Form = GetParentForm(this);
    return Form && Form->IsShortCut(M);
}

void TWinControl::CNKeyDown(TMessage& M) {
    M.Result = 1;
    if (IsMenuKey(M)) return;
    if (!IsDesigning()) {
        if (Perform(CM_CHILDKEY, M.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
        LRESULT Mask = 0;
        switch (M.WParam) {
        case VK_TAB:
            Mask = DLGC_WANTTAB;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            Mask = DLGC_WANTARROWS;
            break;
        case VK_RETURN:
        case 0x2B: // execute
        case VK_ESCAPE:
        case VK_CANCEL:
            Mask = DLGC_WANTALLKEYS;
            break;
        }
        if (Mask != 0 && Perform(CM_WANTSPECIALKEY, M.WParam, 0) == 0 &&
            (Perform(WM_GETDLGCODE, 0, 0) & Mask) == 0) {
            TCustomForm* Form = GetParentForm(this);
            if (Form && Form->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0) return;
        }
    }
    M.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& M) {
    M.Result = 0;
}

void TWinControl::CNChar(TMessage& M) {
    M.Result = 0;
    if (!IsDesigning()) {
        if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
            TCustomForm* Form = GetParentForm(this);
            if (Form && Form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0) M.Result = 1;
        }
    }
}

void TWinControl::CNSysChar(TMessage& M) {
    // Alt+letter: the accelerators of the form's controls, also when the
    // focused control takes characters itself.
    M.Result = 0;
    if (IsDesigning() || M.WParam == VK_SPACE) return;
    if (TCustomForm* Form = GetParentForm(this)) M.Result = Form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam);
}

void TWinControl::CMDialogKey(TMessage& M) {
    Broadcast(M);
}
void TWinControl::CMDialogChar(TMessage& M) {
    Broadcast(M);
}

// Shared by DoKeyDown and DoKeyUp: a previewing form sees the key first (FormHandler), then Handler
// may change it or consume it by setting it to 0.
bool TWinControl::DoKeyEvent(TMessage& M, bool (TWinControl::*FormHandler)(TMessage&),
                             void (TWinControl::*Handler)(Word&, TShiftState)) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form != this && Form->GetKeyPreview() && (Form->*FormHandler)(M)) return true;
    Word Key = static_cast<Word>(M.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        (this->*Handler)(Key, KeyDataToShiftState(M.LParam));
        M.WParam = Key;
        if (Key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyDown(TMessage& M) {
    return DoKeyEvent(M, &TWinControl::DoKeyDown, &TWinControl::KeyDown);
}

bool TWinControl::DoKeyUp(TMessage& M) {
    return DoKeyEvent(M, &TWinControl::DoKeyUp, &TWinControl::KeyUp);
}

bool TWinControl::DoKeyPress(TMessage& M) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form != this && Form->GetKeyPreview() && Form->DoKeyPress(M)) return true;
    char Ch = static_cast<char>(M.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyPress(Ch);
        M.WParam = static_cast<Byte>(Ch);
        if (Ch == 0) return true;
    }
    return false;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::WMKeyDown(TMessage& M) {
    if (!DoKeyDown(M)) DefaultHandler(M);
}

void TWinControl::WMSysKeyDown(TMessage& M) {
    if (!DoKeyDown(M)) DefaultHandler(M);
}

void TWinControl::WMKeyUp(TMessage& M) {
    if (!DoKeyUp(M)) DefaultHandler(M);
}

void TWinControl::WMChar(TMessage& M) {
    if (!DoKeyPress(M)) DefaultHandler(M);
}

void TWinControl::WMGetDlgCode(TMessage& M) {
    DefaultHandler(M);
}

void TWinControl::WMSetCursor(TMessage& M) {
    // In the client area the screen's cursor wins, then the cursor of the
    // graphic child under the mouse, then the control's own.
    if (reinterpret_cast<HWND>(M.WParam) == FHandle && static_cast<SHORT>(LOWORD(M.LParam)) == HTCLIENT &&
        Screen) {
        TCursor Cursor = Screen->GetCursor();
        if (Cursor == crDefault) {
            TPoint P{0, 0};
            ::GetCursorPos(&P);
            if (TControl* C = ControlAtPos(ScreenToClient(P), false)) Cursor = C->GetCursor();
            if (Cursor == crDefault) Cursor = GetCursor();
        }
        if (Cursor != crDefault) {
            ::SetCursor(Screen->GetCursors(Cursor));
            M.Result = 1;
            return;
        }
    }
    DefaultHandler(M);
}

void TWinControl::WMCommand(TMessage& M) {
    // Notifications go back to the control that sent them (CN_*).
    HWND From = nullptr;
    switch (M.Msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        From = reinterpret_cast<HWND>(M.LParam);
        break;
    case WM_NOTIFY:
        From = M.LParam ? *reinterpret_cast<HWND*>(M.LParam) : nullptr;
        break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        // The item structures carry the control id; ids are the handles.
        TWinControl* Child = nullptr;
        for (TWinControl* C : FWinControls)
            if (C->FHandle && static_cast<WPARAM>(GetDlgCtrlID(C->FHandle)) == M.WParam) Child = C;
        if (Child) {
            M.Result = Child->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
            return;
        }
        break;
    }
    default:
        From = reinterpret_cast<HWND>(M.LParam);
        break;
    }
    if (TWinControl* C = From ? FindControl(From) : nullptr) {
        if (C != this) {
            M.Result = C->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
            return;
        }
    }
    DefaultHandler(M);
}

void TWinControl::WMNotifyReflect(TMessage& M) {
    WMCommand(M);
}

void TWinControl::WMMouseLeave(TMessage& M) {
    if (MouseControl && (MouseControl == this || ContainsControl(MouseControl))) UpdateMouseControl(nullptr);
    DefaultHandler(M);
}

// ------------------------------------------------------------------ canvases
TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* Value) {
    if (FControl == Value) return;
    FreeHandle();
    FControl = Value;
}

void TControlCanvas::FreeHandle() {
    if (!FDeviceContext) return;
    SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
}

void TControlCanvas::CreateHandle() {
    if (!FControl) return;
    if (!FDeviceContext) {
        if (auto* W = dynamic_cast<TWinControl*>(FControl)) {
            FWindowHandle = W->GetHandle();
            FDeviceContext = GetDC(FWindowHandle);
        } else if (FControl->GetParent()) {
            FWindowHandle = FControl->GetParent()->GetHandle();
            FDeviceContext = GetDC(FWindowHandle);
            SetWindowOrgEx(FDeviceContext, -FControl->GetLeft(), -FControl->GetTop(), nullptr);
            IntersectClipRect(FDeviceContext, 0, 0, FControl->GetWidth(), FControl->GetHeight());
        }
    }
    SetHandle(FDeviceContext);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas) {
    static_cast<TControlCanvas*>(FCanvas)->SetControl(this);
}

TCustomControl::~TCustomControl() {
    delete FCanvas;
}

void TCustomControl::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomControl::PaintWindow(HDC DC) {
    PaintOnCanvas(FCanvas, DC, [this] { Paint(); });
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TControlCanvas) {
    static_cast<TControlCanvas*>(FCanvas)->SetControl(this);
}

TGraphicControl::~TGraphicControl() {
    delete FCanvas;
}

void TGraphicControl::Dispatch(TMessage& M) {
    if (M.Msg == WM_PAINT) {
        if (M.WParam == 0) return;
        PaintOnCanvas(FCanvas, reinterpret_cast<HDC>(M.WParam), [this] { Paint(); });
        return;
    }
    TControl::Dispatch(M);
}

// ------------------------------------------------------------------ hint window
THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    SetColor(clInfoBk);
    // The text is measured and drawn in the canvas's font.
    if (Screen) {
        SetFont(Screen->GetHintFont());
        FCanvas->SetFont(Screen->GetHintFont());
    }
    FCanvas->GetBrush()->SetStyle(bsClear);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = nullptr;
    Params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
}

void THintWindow::Dispatch(TMessage& M) {
    if (M.Msg == WM_NCHITTEST) {
        // The mouse passes through to what lies below.
        M.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::Dispatch(M);
}

namespace {
UINT HintTextFlags(const THintWindow* W) {
    UINT Flags = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;
    if (W->UseRightToLeftReading()) Flags |= DT_RTLREADING;
    return Flags;
}
} // namespace

void THintWindow::Paint() {
    // The frame is the window's border; the text sits 2 pixels inside it.
    TRect R = GetClientRect();
    R.Left += 2;
    R.Top += 2;
    FCanvas->GetFont()->SetColor(clInfoText);
    FCanvas->GetBrush()->SetStyle(bsClear);
    AnsiString Text = GetText();
    FCanvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
    DrawTextA(FCanvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &R, HintTextFlags(this));
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const AnsiString& AHint, void*) {
    TRect R{0, 0, MaxWidth, 0};
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, FCanvas->GetFont()->GetHandle());
    DrawTextA(DC, AHint.c_str(), static_cast<int>(AHint.size()), &R, DT_CALCRECT | HintTextFlags(this));
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    // Frame and margins: 1 + 2 on each side across, 1 above and below here,
    // and 4 more down when the window is placed.
    R.Right += 6;
    R.Bottom += 2;
    return R;
}

void THintWindow::ActivateHint(TRect Rect, const AnsiString& AHint) {
    SetCaption(AHint);
    Rect.Bottom += 4;
    int W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    TRect Desk = Screen ? Screen->GetDesktopRect()
                        : TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (Rect.Top + H > Desk.Bottom) Rect.Top = Desk.Bottom - H;
    if (Rect.Left + W > Desk.Right) Rect.Left = Desk.Right - W;
    if (Rect.Left < Desk.Left) Rect.Left = Desk.Left;
    if (Rect.Top < Desk.Top) Rect.Top = Desk.Top;
    SetWindowPos(GetHandle(), HWND_TOPMOST, Rect.Left, Rect.Top, W, H, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::ActivateHintData(TRect Rect, const AnsiString& AHint, void*) {
    ActivateHint(Rect, AHint);
}

bool THintWindow::IsHintMsg(const MSG& Msg) {
    UINT M = Msg.message;
    return (M >= WM_KEYFIRST && M <= WM_KEYLAST) || M == CM_ACTIVATE || M == CM_DEACTIVATE ||
           M == CM_APPKEYDOWN || M == CM_APPSYSCOMMAND || M == WM_COMMAND ||
           (M > WM_MOUSEMOVE && M <= WM_MOUSELAST) || M == WM_NCMOUSEMOVE;
}

// ------------------------------------------------------------------ mouse
namespace {
TMouse MouseInstance;
}
TMouse* Mouse = &MouseInstance;

TPoint TMouse::GetCursorPos() const {
    TPoint P{0, 0};
    ::GetCursorPos(&P);
    return P;
}

void TMouse::SetCursorPos(TPoint P) {
    ::SetCursorPos(P.x, P.y);
}

Integer TMouse::GetWheelScrollLines() const {
    UINT Lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    return static_cast<Integer>(Lines);
}

bool TMouse::IsDragging() const {
    return DragActive;
}

HWND TMouse::GetCapture() const {
    return ::GetCapture();
}

void TMouse::SetCapture(HWND Value) {
    if (Value)
        ::SetCapture(Value);
    else
        ::ReleaseCapture();
}

/*
 * Puts icons in the Windows notification area and turns what the shell reports about them into
 * events. The icons share one hidden window, kept with the list of live icons in GHandler; the
 * shell posts to it, the id in WParam picks the icon, and HandleTrayMessage raises the events.
 * Requests to the shell go through Notify, which builds its record afresh from the fields, so a
 * setter stores its value first and then asks for a modify. Timers supply what the shell does not
 * tell, and hooks on the application window and the owner form handle minimising, restoring and a
 * recreated taskbar.
 */
#include "support/CoolTrayIcon.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/SystemTray.h"
#include "platform/win/Windows.h"
#include "support/JvWndProcHook.h"
#include "support/SimpleTimer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Users counts the constructed icons and Live points to them without owning them. Both change only
// in the icon's constructor and destructor, and the last icon to go frees the whole record.
struct TTrayIconHandler {
    Integer Users = 0;
    HWND Handle = nullptr;
    std::vector<TCoolTrayIcon*> Live;
};

TTrayIconHandler* GHandler = nullptr;
// Each new icon takes the next number, so a late message for a destroyed icon does not match a
// newer one until the counter wraps.
UINT GNextId = 1;

// Needs a non-null GHandler. The window goes first, because its handle is stored in the record
// deleted next; the null tells later destructors that nothing is left to release.
void FreeHandler() {
    DeallocateHWnd(GHandler->Handle);
    delete GHandler;
    GHandler = nullptr;
}

// The unit's end frees a handler that icons never freed left behind. It is
// made after the window system's own state, so it ends before that state.
struct TTrayUnit {
    ~TTrayUnit() {
        if (GHandler) FreeHandler();
    }
};

// The shell broadcasts this message when it creates the taskbar anew. Its number is known only at
// run time, so it cannot be a case label and HookAppProc compares it after its switch.
UINT TaskbarCreatedMessage() {
    static const UINT Msg = RegisterWindowMessageA("TaskbarCreated");
    return Msg;
}

// The tray's callback carries no key state, so the modifier keys are asked for directly. The top
// bit of the result means that the key is down, which makes the value negative.
TShiftState CurrentShift() {
    TShiftState S;
    if (GetAsyncKeyState(VK_SHIFT) < 0) S.Include(ssShift);
    if (GetAsyncKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
    if (GetAsyncKeyState(VK_MENU) < 0) S.Include(ssAlt);
    return S;
}

} // namespace

LRESULT TrayHandlerWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    // Answered here because DefWindowProcA would react to WM_CLOSE by destroying the window that
    // all icons share. The 1 also agrees to WM_QUERYENDSESSION, so the hidden window does not hold
    // up a logoff.
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_QUIT:
    case WM_ENDSESSION:
    case WM_NCDESTROY:
        return 1;
    case WM_TRAYNOTIFY: {
        if (!GHandler) return 0;
        // The id is looked up among the live icons, never taken as an address.
        auto& L = GHandler->Live;
        auto It = std::find_if(L.begin(), L.end(), [&](TCoolTrayIcon* I) { return I->FIconId == WParam; });
        // A message can still be queued when its icon is destroyed; the id is then no longer found
        // and the message is dropped.
        if (It == L.end()) return 0;
        try {
            (*It)->HandleTrayMessage(LParam);
        } catch (...) {
            // Event handlers run inside a window procedure, so what they throw goes to the
            // application's handler if one is set, and otherwise on to the caller.
            if (!ApplicationHandleException) throw;
            ApplicationHandleException(nullptr);
        }
        return 0;
    }
    default:
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
}

HWND TrayIconHandlerWindow() {
    return GHandler ? GHandler->Handle : nullptr;
}

TCoolTrayIcon::TCoolTrayIcon(TComponent* AOwner)
    : TComponent(AOwner), FIconId(GNextId++), FIcon(new TIcon()) {
    // The first icon makes the shared window, before anything below can call Notify. The static is
    // built once per process even if the handler is later freed and made again, so its destructor
    // has to cope with a null GHandler.
    if (!GHandler) {
        GHandler = new TTrayIconHandler();
        GHandler->Handle = AllocateHWnd(&TrayHandlerWndProc);
        static TTrayUnit Unit;
    }
    ++GHandler->Users;
    GHandler->Live.push_back(this);
    FIcon->SetOnChange(TNotifyEvent(this, &TCoolTrayIcon::IconChanged));
    // The cycle and click intervals are set again where those timers are switched on. The 20 ms of
    // the exit timer stays, and decides how soon MouseExit can follow the cursor.
    FCycleTimer = std::make_unique<TSimpleTimer>(1000, TNotifyEvent(this, &TCoolTrayIcon::CycleTimerTick));
    FClickTimer = std::make_unique<TSimpleTimer>(1000, TNotifyEvent(this, &TCoolTrayIcon::ClickTimerTick));
    FExitTimer = std::make_unique<TSimpleTimer>(20, TNotifyEvent(this, &TCoolTrayIcon::ExitTimerTick));
    SetDesignPreview(FDesignPreview);
    if (!IsDesigning()) {
        if (Application) {
            Application->GetHandle(); // the window that hears "TaskbarCreated"
            Application->HookMainWindow(TWindowHook(this, &TCoolTrayIcon::HookAppProc));
            FAppHooked = true;
        }
        // Through the hook registry, so that other watchers of the form keep their place.
        if (TWinControl* Owner = OwnerControl())
            FOwnerHooked = RegisterWndProcHook(Owner, TJvControlHook(this, &TCoolTrayIcon::HookFormProc),
                                               hpBeforeMessage);
    }
}

// The order matters: removing the icon needs FIcon and the shared window, so both are released
// only afterwards. While designing, HideIcon returns early and SetDesignPreview(false) removes the
// preview instead.
TCoolTrayIcon::~TCoolTrayIcon() {
    HideIcon();
    SetDesignPreview(false);
    FCycleTimer.reset();
    FClickTimer.reset();
    FExitTimer.reset();
    FIcon->Free();
    if (FAppHooked && Application)
        Application->UnhookMainWindow(TWindowHook(this, &TCoolTrayIcon::HookAppProc));
    if (FOwnerHooked)
        UnregisterWndProcHook(OwnerControl(), TJvControlHook(this, &TCoolTrayIcon::HookFormProc),
                              hpBeforeMessage);
    // Null when the icon outlives the static TTrayUnit at the end of the program.
    if (GHandler) {
        auto& L = GHandler->Live;
        L.erase(std::remove(L.begin(), L.end(), this), L.end());
        if (--GHandler->Users <= 0) FreeHandler();
    }
}

void TCoolTrayIcon::Published(TPublisher& P) {
    using T = TCoolTrayIcon;
    // The defaults here repeat the initial values of the fields in the class; when one changes,
    // the other has to follow.
    P.Prop("DesignPreview", &T::GetDesignPreview, &T::SetDesignPreview).Default(false);
    P.Prop("IconList", &T::GetIconList, &T::SetIconList);
    P.Prop("CycleIcons", &T::GetCycleIcons, &T::SetCycleIcons).Default(false);
    P.Prop("CycleInterval", &T::GetCycleInterval, &T::SetCycleInterval).Default(0);
    P.Prop("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
    P.Prop("Hint", &T::GetHint, &T::SetHint);
    P.Prop("ShowHint", &T::GetShowHint, &T::SetShowHint).Default(true);
    P.Prop("Icon", &T::GetIcon, &T::SetIcon);
    P.Prop("IconVisible", &T::GetIconVisible, &T::SetIconVisible).Default(false);
    P.Prop("IconIndex", &T::GetIconIndex, &T::SetIconIndex).Default(0);
    P.Prop("PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
    P.Prop("LeftPopup", &T::GetLeftPopup, &T::SetLeftPopup).Default(false);
    P.Prop("WantEnterExitEvents", &T::GetWantEnterExitEvents, &T::SetWantEnterExitEvents).Default(false);
    P.Prop("MinimizeToTray", &T::GetMinimizeToTray, &T::SetMinimizeToTray).Default(false);
    P.Prop("OnClick", &T::OnClick, &T::OnClick);
    P.Prop("OnDblClick", &T::OnDblClick, &T::OnDblClick);
    P.Prop("OnMouseDown", &T::OnMouseDown, &T::OnMouseDown);
    P.Prop("OnMouseUp", &T::OnMouseUp, &T::OnMouseUp);
    P.Prop("OnMouseMove", &T::OnMouseMove, &T::OnMouseMove);
    P.Prop("OnMouseEnter", &T::OnMouseEnter, &T::OnMouseEnter);
    P.Prop("OnMouseExit", &T::OnMouseExit, &T::OnMouseExit);
    P.Prop("OnCycle", &T::OnCycle, &T::OnCycle);
    P.Prop("OnBalloonHintShow", &T::OnBalloonHintShow, &T::OnBalloonHintShow);
    P.Prop("OnBalloonHintHide", &T::OnBalloonHintHide, &T::OnBalloonHintHide);
    P.Prop("OnBalloonHintTimeout", &T::OnBalloonHintTimeout, &T::OnBalloonHintTimeout);
    P.Prop("OnBalloonHintClick", &T::OnBalloonHintClick, &T::OnBalloonHintClick);
    P.Prop("OnMinimizeToTray", &T::OnMinimizeToTray, &T::OnMinimizeToTray);
    P.Prop("OnStartup", &T::OnStartup, &T::OnStartup);
}

// Null when there is no owner or the owner is not a windowed control. No form is hooked then, and
// the main window is neither shown nor hidden.
TWinControl* TCoolTrayIcon::OwnerControl() const {
    return dynamic_cast<TWinControl*>(const_cast<TCoolTrayIcon*>(this)->GetOwner());
}

// --- the tray calls ---

bool TCoolTrayIcon::Notify(DWORD Message) {
    if (IsDesigning() && !FSettingPreview && !FDesignPreview) return false;
    // The shell knows an icon by its window and id together, so a modify or delete must carry the
    // same pair as the add did. The result is false when the shell refuses, for instance a modify
    // of an icon that is not there.
    NOTIFYICONDATAA D;
    D.cbSize = sizeof(D);
    D.hWnd = GHandler ? GHandler->Handle : nullptr;
    D.uID = FIconId;
    D.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    D.uCallbackMessage = WM_TRAYNOTIFY;
    try {
        // An icon that is empty or cannot be read is still sent, without a picture, so that its id
        // and events keep working.
        D.hIcon = FIcon->GetEmpty() ? nullptr : FIcon->GetHandle();
    } catch (const EReadError&) {
        D.hIcon = nullptr;
    }
    if (!FHint.empty() && FShowHint) {
        const size_t N = std::min<size_t>(FHint.size(), sizeof(D.szTip) - 1); // 127 characters
        std::memcpy(D.szTip, FHint.data(), N);
    }
    // FBehaviour 1 asks for the shell's version 3 messages, any other value for the original ones.
    // It takes effect only with NIM_SETVERSION.
    D.uVersion = FBehaviour == 1 ? 3 : 0;
    return Shell_NotifyIconA(Message, &D) != FALSE;
}

// While designing, only the preview adds and removes the icon, and it
// leaves IconVisible as the form has it.
bool TCoolTrayIcon::ShowIcon() {
    // Records the wish, not the result: it stays true when the add fails, so HookAppProc tries
    // again once a taskbar is created.
    if (!FSettingPreview) FIconVisible = true;
    if (IsDesigning() && !FSettingPreview) return false;
    return Notify(NIM_ADD);
}

bool TCoolTrayIcon::HideIcon() {
    if (!FSettingPreview) FIconVisible = false;
    if (IsDesigning() && !FSettingPreview) return false;
    return Notify(NIM_DELETE);
}

// Outside the designer this only stores the flag. FSettingPreview lets ShowIcon, HideIcon and
// Notify through while designing, and the guard resets it on return as well as on an exception.
void TCoolTrayIcon::SetDesignPreview(bool Value) {
    FDesignPreview = Value;
    FSettingPreview = true;
    ScopeGuard Done([this] { FSettingPreview = false; });
    if (!IsDesigning()) return;
    // A derived class that returns false from LoadDefaultIcon keeps an empty icon empty.
    if (FIcon->GetEmpty() && LoadDefaultIcon())
        FIcon->SetHandle(LoadIconA(nullptr, MakeIntResource(IDI_WINLOGO)));
    if (FDesignPreview)
        ShowIcon();
    else
        HideIcon();
}

// False when the tray does not have the icon. The setters ignore that, since a later add sends the
// same fields; DoMinimizeToTray uses it as a test.
bool TCoolTrayIcon::ModifyIcon() {
    return Notify(NIM_MODIFY);
}

void TCoolTrayIcon::SetIconVisible(bool Value) {
    if (Value)
        ShowIcon();
    else
        HideIcon();
}

void TCoolTrayIcon::IconChanged(TObject*) {
    ModifyIcon();
}

// The change handler is taken off during Assign, so that the copy leads to the one ModifyIcon at
// the end and not to another from IconChanged.
void TCoolTrayIcon::SetIcon(TIcon* Value) {
    FIcon->SetOnChange(TNotifyEvent());
    FIcon->Assign(Value);
    FIcon->SetOnChange(TNotifyEvent(this, &TCoolTrayIcon::IconChanged));
    ModifyIcon();
}

void TCoolTrayIcon::SetHint(const AnsiString& Value) {
    FHint = Value;
    ModifyIcon();
}

void TCoolTrayIcon::SetShowHint(bool Value) {
    FShowHint = Value;
    ModifyIcon();
}

// With 4 images, 9 is clamped to 3 and -2 to 0. Without a list, or with an empty one, the index
// becomes 0 and FIcon keeps the picture it has.
void TCoolTrayIcon::SetIconIndex(Integer Value) {
    if (FIconList && FIconList->GetCount() > 0) {
        FIconIndex = std::clamp(Value, 0, FIconList->GetCount() - 1);
        FIconList->GetIcon(FIconIndex, FIcon);
    } else {
        FIconIndex = 0;
    }
    ModifyIcon();
}

// The free notification moves from the old list to the new one, so that Notification hears when
// the list is destroyed. The index restarts at 0, as the old one may not exist in the new list.
void TCoolTrayIcon::SetIconList(TCustomImageList* Value) {
    if (FIconList) FIconList->RemoveFreeNotification(this);
    FIconList = Value;
    if (FIconList) FIconList->FreeNotification(this);
    SetIconIndex(0);
}

void TCoolTrayIcon::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

// Clears the pointer to a list or menu that is being destroyed; later timer ticks and clicks would
// otherwise follow it.
void TCoolTrayIcon::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (FIconList && AComponent == static_cast<TComponent*>(FIconList)) {
        FIconList = nullptr;
        FIconIndex = 0;
    }
    if (FPopupMenu && AComponent == static_cast<TComponent*>(FPopupMenu)) FPopupMenu = nullptr;
}

// Switching on, even when already on, begins again at the first image and takes over the current
// interval.
void TCoolTrayIcon::SetCycleIcons(bool Value) {
    FCycleIcons = Value;
    if (Value) {
        SetIconIndex(0);
        FCycleTimer->SetInterval(FCycleInterval);
        FCycleTimer->SetEnabled(true);
    } else {
        FCycleTimer->SetEnabled(false);
    }
}

// Passing through SetCycleIcons makes the interval count at once, but also sends a running cycle
// back to image 0.
void TCoolTrayIcon::SetCycleInterval(Cardinal Value) {
    FCycleInterval = Value;
    SetCycleIcons(FCycleIcons);
}

void TCoolTrayIcon::SetWantEnterExitEvents(bool Value) {
    FWantEnterExitEvents = Value;
    FExitTimer->SetEnabled(Value);
}

// Besides the messages the shell sends, this decides which of them raises the right button's
// MouseUp in HandleTrayMessage.
void TCoolTrayIcon::SetBehaviour(Integer Value) {
    FBehaviour = Value;
    Notify(NIM_SETVERSION);
}

// OnStartup is asked before the icon is shown. The stored values then go through their setters,
// which also start the timers, and the version comes last because the shell takes it only for an
// icon already added.
void TCoolTrayIcon::Loaded() {
    TComponent::Loaded();
    if (OwnerControl() && !IsDesigning()) {
        bool Show = true;
        if (OnStartup) OnStartup(this, Show);
        if (!Show) {
            if (Application) Application->SetShowMainForm(false);
            HideMainForm();
        }
    }
    ModifyIcon();
    SetIconVisible(FIconVisible);
    SetCycleIcons(FCycleIcons);
    SetWantEnterExitEvents(FWantEnterExitEvents);
    Notify(NIM_SETVERSION);
}

// --- events ---

void TCoolTrayIcon::Click() {
    if (OnClick) OnClick(this);
}
void TCoolTrayIcon::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TCoolTrayIcon::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TCoolTrayIcon::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TCoolTrayIcon::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TCoolTrayIcon::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}
void TCoolTrayIcon::MouseExit() {
    if (OnMouseExit) OnMouseExit(this);
}

// Announces the index that CycleTimerTick sets next: with 3 images, index 0 gives 1 and index 2
// gives 0.
void TCoolTrayIcon::DoCycle() {
    if (!OnCycle) return;
    Integer Next = 0;
    if (FIconList && FIconIndex + 1 < FIconList->GetCount()) Next = FIconIndex + 1;
    OnCycle(this, Next);
}

// Shows the current image and then moves the index on, so after a tick FIconIndex is one ahead of
// the picture. DoCycle runs in between, while the index still names the image shown.
void TCoolTrayIcon::CycleTimerTick(TObject*) {
    if (!FIconList || FIconList->GetCount() == 0) return;
    FIconList->GetIcon(FIconIndex, FIcon);
    DoCycle();
    FIconIndex = FIconIndex + 1 < FIconList->GetCount() ? FIconIndex + 1 : 0;
}

// Fires once, a double-click time after the press. A release without a double click in that time
// raises the Click held back by WM_LBUTTONUP.
void TCoolTrayIcon::ClickTimerTick(TObject*) {
    FClickTimer->SetEnabled(false);
    if (!FDblClicked && FClickReady) {
        FClickReady = false;
        Click();
    }
    FDblClicked = false;
}

// The shell does not report the cursor leaving, so its position is polled. If it differs from that
// of the last WM_MOUSEMOVE, the cursor has moved on without the icon hearing of it. FDidExit
// limits this to one event per visit.
void TCoolTrayIcon::ExitTimerTick(TObject*) {
    if (FDidExit) return;
    TPoint P;
    if (!GetCursorPos(&P)) return;
    if (P.X != FLastMove.X || P.Y != FLastMove.Y) {
        FDidExit = true;
        MouseExit();
    }
}

void TCoolTrayIcon::HandleTrayMessage(LPARAM Notification) {
    switch (static_cast<UINT>(Notification)) {
    case NIN_BALLOONSHOW:
        if (OnBalloonHintShow) OnBalloonHintShow(this);
        return;
    case NIN_BALLOONHIDE:
        if (OnBalloonHintHide) OnBalloonHintHide(this);
        return;
    case NIN_BALLOONTIMEOUT:
        if (OnBalloonHintTimeout) OnBalloonHintTimeout(this);
        return;
    case NIN_BALLOONUSERCLICK:
        if (OnBalloonHintClick) OnBalloonHintClick(this);
        return;
    default:
        break;
    }
    // The balloon events above are raised even for a disabled icon; mouse and menu messages stop
    // here.
    if (!FEnabled) return;
    const TShiftState Shift = CurrentShift();
    TPoint P;
    GetCursorPos(&P);
    auto With = [&](TShiftStateFlag F) {
        TShiftState S = Shift;
        S.Include(F);
        return S;
    };
    switch (static_cast<UINT>(Notification)) {
    case WM_MOUSEMOVE:
        // FDidExit starts as true, so the first move over the icon counts as entering and
        // MouseEnter comes before MouseMove.
        if (FWantEnterExitEvents && FDidExit) {
            MouseEnter();
            FDidExit = false;
        }
        MouseMove(Shift, P.X, P.Y);
        FLastMove = P;
        break;
    case WM_LBUTTONDOWN:
        // A single click is delayed only when somebody listens for double clicks; otherwise the
        // timer stays off and the release raises Click directly.
        if (OnDblClick) {
            FClickTimer->SetInterval(GetDoubleClickTime());
            FClickTimer->SetEnabled(true);
        }
        MouseDown(mbLeft, With(ssLeft), P.X, P.Y);
        FClickStart = true;
        if (FLeftPopup) PopupAtCursor();
        break;
    case WM_LBUTTONUP:
        if (FClickStart) FClickReady = true;
        // The timer is off when no double click is awaited, or when the button was held longer
        // than the double-click time. Click is then raised now; otherwise ClickTimerTick decides.
        if (FClickStart && !FClickTimer->GetEnabled()) {
            FClickStart = false;
            FClickReady = false;
            Click();
        }
        FClickStart = false;
        MouseUp(mbLeft, With(ssLeft), P.X, P.Y);
        break;
    case WM_LBUTTONDBLCLK:
        // Withdraws the click that the first release prepared. The release still to come finds
        // FClickStart false and prepares no other.
        FClickReady = false;
        FDblClicked = true;
        DblClick();
        // With FLeftPopup the first press has already asked for the menu, so the default item is
        // not run as well.
        if (FPopupMenu && FPopupMenu->GetAutoPopup() && !FLeftPopup) {
            TMenuItem* Items = FPopupMenu->GetItems();
            for (Integer I = 0; Items && I < Items->GetCount(); ++I)
                if (Items->GetItem(I)->GetDefault()) {
                    Items->GetItem(I)->Click();
                    break;
                }
        }
        break;
    case WM_RBUTTONDOWN:
        MouseDown(mbRight, With(ssRight), P.X, P.Y);
        PopupAtCursor();
        break;
    case WM_RBUTTONUP:
        // In mode 1 a right click also brings WM_CONTEXTMENU, which raises MouseUp below; the test
        // here prevents a second one.
        if (FBehaviour == 0) MouseUp(mbRight, With(ssRight), P.X, P.Y);
        break;
    case WM_MBUTTONDOWN:
        MouseDown(mbMiddle, With(ssMiddle), P.X, P.Y);
        break;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, With(ssMiddle), P.X, P.Y);
        break;
    case WM_CONTEXTMENU:
    case NIN_SELECT:
    case NIN_KEYSELECT:
        if (FBehaviour == 1) MouseUp(mbRight, With(ssRight), P.X, P.Y);
        break;
    default:
        break;
    }
}

// --- the main window ---

void TCoolTrayIcon::ShowMainForm() {
    if (!OwnerControl() || !Application || !Application->GetMainForm()) return;
    TCustomForm* Main = Application->GetMainForm();
    Application->Restore();
    if (Main->GetWindowState() == wsMinimized) Main->SetWindowState(wsNormal);
    Main->SetVisible(true);
    SetForegroundWindow(Application->GetHandle());
}

// The application's own window is hidden too, because it can hold a taskbar button of its own.
void TCoolTrayIcon::HideMainForm() {
    if (!OwnerControl() || !Application || !Application->GetMainForm()) return;
    Application->GetMainForm()->SetVisible(false);
    HWND App = Application->GetHandle();
    if (IsWindowVisible(App)) ShowWindow(App, SW_HIDE);
}

// The modify succeeds only if the tray really has the icon. When it fails, say after the tray was
// restarted, ShowIcon tries to add it, and if that fails too the main window stays.
void TCoolTrayIcon::DoMinimizeToTray() {
    // The window goes away only when the icon is there to bring it back.
    const bool InTray = (FIconVisible && ModifyIcon()) || ShowIcon();
    if (InTray) HideMainForm();
}

void TCoolTrayIcon::PopupAtCursor() {
    TPoint P;
    if (!FPopupMenu || !FPopupMenu->GetAutoPopup() || !GetCursorPos(&P)) return;
    if (Application) {
        // A tray menu closes on a click elsewhere only if its program is in the foreground. The
        // WM_NULL posted afterwards belongs to the same known requirement of TrackPopupMenu.
        SetForegroundWindow(Application->GetHandle());
        Application->ProcessMessages();
    }
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(P.X, P.Y);
    if (TWinControl* Owner = OwnerControl())
        if (Owner->HandleAllocated()) PostMessageA(Owner->GetHandle(), WM_NULL, 0, 0);
}

// Only watches: it returns false in every case, so the application still handles each message
// itself.
bool TCoolTrayIcon::HookAppProc(TMessage& Msg) {
    switch (Msg.Msg) {
    case WM_SIZE:
        if (Msg.WParam == SIZE_MINIMIZED && FMinimizeToTray) DoMinimizeToTray();
        break;
    case WM_WINDOWPOSCHANGED:
        if (FStartupMdi && Application && Application->GetMainForm()) {
            // Cleared first: hiding the window moves it again, and the
            // question is asked once.
            FStartupMdi = false;
            if (Application->GetMainForm()->GetFormStyle() == fsMDIForm) {
                bool Show = true;
                if (OnStartup) OnStartup(this, Show);
                if (!Show && IsWindowVisible(Application->GetHandle()))
                    ShowWindow(Application->GetHandle(), SW_HIDE);
            }
        }
        break;
    case WM_SYSCOMMAND:
        // The form may have been made invisible by HideMainForm, and restoring the application
        // alone would not undo that.
        if (Msg.WParam == SC_RESTORE && Application && Application->GetMainForm())
            Application->GetMainForm()->SetVisible(true);
        break;
    default:
        break;
    }
    // A new taskbar starts without the icons added earlier, so a wanted icon has to be added
    // again.
    if (Msg.Msg == TaskbarCreatedMessage() && FIconVisible) ShowIcon();
    return false;
}

bool TCoolTrayIcon::HookFormProc(TMessage& Msg) {
    TWinControl* Owner = OwnerControl();
    // An LParam of 0 means a direct call to show the window, not a change of its parent. The form
    // is brought forward last, so that it ends up in front.
    if (Msg.Msg == WM_SHOWWINDOW && Msg.WParam == 1 && Msg.LParam == 0) {
        if (Application) SetForegroundWindow(Application->GetHandle());
        if (Owner && Owner->HandleAllocated()) SetForegroundWindow(Owner->GetHandle());
    } else if ((Msg.Msg == WM_SHOWWINDOW && Msg.WParam == 0 && Msg.LParam == SW_PARENTCLOSING &&
                !(Application && Application->GetTerminated())) ||
               (Msg.Msg == WM_SYSCOMMAND && Msg.WParam == SC_MINIMIZE)) {
        // Both the option and a handler are needed here; otherwise the message goes on to the
        // form. The event comes before the attempt to hide, whether or not that succeeds.
        if (FMinimizeToTray && OnMinimizeToTray) {
            OnMinimizeToTray(this);
            DoMinimizeToTray();
            Msg.Result = 1;
            return true; // the form does not see it
        }
    }
    return false;
}

// The notification-area icon: one icon in the tray, kept there (also when
// the tray restarts), the tray's callback messages turned into events, a
// pop-up menu at the cursor, and the main window hidden to the tray and
// brought back. All icons share one hidden message window; the callback's
// WParam is the icon's id, looked up among the live icons before use.
// Without a tray the icon cannot be added, and minimising to the tray then
// leaves the main window where the user can reach it.
#pragma once

#include "platform/vcl/Controls.h"
#include "support/JvComponent.h"

#include <memory>

class TCustomImageList;
class TIcon;
class TPopupMenu;
class TSimpleTimer;

using TCycleEvent = TMethodPtr<void(TObject* Sender, Integer NextIndex)>;
using TStartupEvent = TMethodPtr<void(TObject* Sender, bool& ShowMainForm)>;

// The callback message of the tray icons.
constexpr UINT WM_TRAYNOTIFY = 0x0800;

class TCoolTrayIcon : public TComponent {
    K_CLASS(TCoolTrayIcon, TComponent)
public:
    explicit TCoolTrayIcon(TComponent* AOwner = nullptr);
    ~TCoolTrayIcon() override;

    void Loaded() override;

    virtual bool ShowIcon();
    virtual bool HideIcon();
    virtual bool ModifyIcon();
    void ShowMainForm();
    void HideMainForm();
    void PopupAtCursor();

    bool GetDesignPreview() const { return FDesignPreview; }
    // While designing, the icon is previewed in the tray (an empty icon
    // first gets the stock application icon) or taken out of it.
    void SetDesignPreview(bool Value);
    TCustomImageList* GetIconList() const { return FIconList; }
    void SetIconList(TCustomImageList* Value);
    bool GetCycleIcons() const { return FCycleIcons; }
    void SetCycleIcons(bool Value);
    Cardinal GetCycleInterval() const { return FCycleInterval; }
    void SetCycleInterval(Cardinal Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    const AnsiString& GetHint() const { return FHint; }
    void SetHint(const AnsiString& Value);
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    TIcon* GetIcon() const { return FIcon; }
    void SetIcon(TIcon* Value);
    bool GetIconVisible() const { return FIconVisible; }
    void SetIconVisible(bool Value);
    Integer GetIconIndex() const { return FIconIndex; }
    void SetIconIndex(Integer Value);
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    bool GetLeftPopup() const { return FLeftPopup; }
    void SetLeftPopup(bool Value) { FLeftPopup = Value; }
    bool GetWantEnterExitEvents() const { return FWantEnterExitEvents; }
    void SetWantEnterExitEvents(bool Value);
    bool GetMinimizeToTray() const { return FMinimizeToTray; }
    void SetMinimizeToTray(bool Value) { FMinimizeToTray = Value; }
    Integer GetBehaviour() const { return FBehaviour; }
    void SetBehaviour(Integer Value);
    // The icon's id in the tray.
    UINT GetIconId() const { return FIconId; }

    TNotifyEvent OnClick, OnDblClick, OnMouseEnter, OnMouseExit;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TCycleEvent OnCycle;
    TNotifyEvent OnBalloonHintShow, OnBalloonHintHide, OnBalloonHintTimeout, OnBalloonHintClick;
    TNotifyEvent OnMinimizeToTray;
    TStartupEvent OnStartup;

    static void Published(TPublisher& P);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual bool LoadDefaultIcon() { return true; }
    virtual void Click();
    virtual void DblClick();
    virtual void DoCycle();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseEnter();
    virtual void MouseExit();
    virtual void DoMinimizeToTray();

private:
    friend LRESULT TrayHandlerWndProc(HWND, UINT, WPARAM, LPARAM);
    // Fills the record and calls the tray; while designing only for a
    // preview.
    bool Notify(DWORD Message);
    void HandleTrayMessage(LPARAM Notification);
    void ClickTimerTick(TObject* Sender);
    void CycleTimerTick(TObject* Sender);
    void ExitTimerTick(TObject* Sender);
    void IconChanged(TObject* Sender);
    bool HookAppProc(TMessage& Msg);
    bool HookFormProc(TMessage& Msg);
    TWinControl* OwnerControl() const;

    UINT FIconId;
    bool FDesignPreview = false;
    // Set while DesignPreview is applied: the designer's own show and hide.
    bool FSettingPreview = false;
    TCustomImageList* FIconList = nullptr;
    bool FCycleIcons = false;
    Cardinal FCycleInterval = 0;
    bool FEnabled = true;
    AnsiString FHint;
    bool FShowHint = true;
    TIcon* FIcon;
    bool FIconVisible = false;
    Integer FIconIndex = 0;
    TPopupMenu* FPopupMenu = nullptr;
    bool FLeftPopup = false;
    bool FWantEnterExitEvents = false;
    bool FMinimizeToTray = false;
    Integer FBehaviour = 0;
    bool FClickStart = false, FClickReady = false, FDblClicked = false;
    bool FDidExit = true;
    TPoint FLastMove;
    bool FStartupMdi = true;
    std::unique_ptr<TSimpleTimer> FCycleTimer, FClickTimer, FExitTimer;
    bool FOwnerHooked = false;
    bool FAppHooked = false;
};

// The shared hidden window (null while no icon exists): for tests.
HWND TrayIconHandlerWindow();

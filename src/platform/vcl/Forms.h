// Forms, the application and the screen.
//
// A form is a top-level windowed control. Its life: the constructor (the
// program's forms build their children in code under the rtl loading
// protocol), AfterConstruction (OnCreate; Application->CreateForm calls it),
// Show (OnShow, then activation: CM_ACTIVATE/OnActivate, focus to the
// active control: CM_ENTER/OnEnter), Close (OnCloseQuery, OnClose with its
// action), and Free (OnDestroy). ShowModal runs a message loop of its own
// until ModalResult is set.
//
// The application runs the main loop (Run), the nested loops
// (ProcessMessages, HandleMessage), key preprocessing (CN_KEYDOWN and dialog
// keys), idle processing (mouse enter/leave, Application.Hint, OnIdle, the
// actions' update pass) and the default exception handling, which shows the
// message in a message box.
//
// Hints: a mouse move onto a control that shows hints starts a timer on the
// application window, HintPause long (HintShortPause once a hint has shown;
// a move elsewhere starts it over, so the mouse must rest). When it fires,
// the control gets CM_HINTSHOW with a THintInfo it may change or refuse,
// OnShowHint may too, and the hint window shows the short part of the hint
// below the cursor until HideTimeout passes, the mouse leaves the cursor
// rectangle, or a key, click or activation cancels it.
#pragma once

#include "platform/vcl/Controls.h"

#include <atomic>
#include <vector>

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
K_ENUM_INFO(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
K_ENUM_INFO(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon, 4>;
K_SET_INFO(TBorderIcons)
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
K_ENUM_INFO(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
            poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
K_ENUM_INFO(TWindowState, wsNormal, wsMinimized, wsMaximized)
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag, 6>;

using TModalResult = Integer;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

using TCloseEvent = TMethodPtr<void(TObject* Sender, TCloseAction& Action)>;
using TShortCutEvent = TMethodPtr<void(TMessage& Msg, bool& Handled)>;
using TCloseQueryEvent = TMethodPtr<void(TObject* Sender, bool& CanClose)>;

class TMainMenu;
class TMenuBar;

class TCustomForm : public TWinControl {
    K_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* AOwner = nullptr);
    // A form without a stored design (the children are made in code).
    static TCustomForm* CreateNew(TComponent* AOwner) { return new TCustomForm(AOwner); }
    ~TCustomForm() override;
    static void Published(TPublisher& P);
    // Runs OnCreate; Application->CreateForm calls it, code that creates a
    // form itself calls it after the constructor.
    virtual void AfterConstruction();
    void BeforeDestruction() override;
    // Written with the form: its controls, then what else it owns that no
    // other component writes (menus, timers, data sources).
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

    void Show();
    void Hide();
    void Close();
    // Frees the form once the messages being handled are done (CM_RELEASE).
    void Release();
    virtual bool CloseQuery();
    // Whether Escape ends the form's modal run (a dialog's Cancel), so that
    // a close request from outside ends it by that key; a form that Escape
    // does not end is ended by its close box alone, where the key would only
    // undo what its focused box holds.
    virtual bool EndsByEscape() const { return true; }
    // Raises EInvalidOperation "Cannot make a visible window modal" for a
    // visible, disabled or already modal form.
    virtual Integer ShowModal();
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    TFormState GetFormState() const { return FFormState; }

    TWinControl* GetActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    void FocusControl(TWinControl* Control);
    void DefocusControl(TWinControl* Control, bool Removing);
    // Moves the focus bookkeeping to Control: CM_EXIT up from the old,
    // CM_ENTER down to the new, CM_FOCUSCHANGED; false when a handler moved
    // the focus elsewhere meanwhile.
    virtual bool SetFocusedControl(TWinControl* Control);
    // An inactive form takes the focus into its active control (or itself).
    void SetFocus() override;
    bool GetActive() const { return FActive; }

    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TFormStyle GetFormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    // An MDI frame (fsMDIForm) holds its MDI children (fsMDIChild) in a
    // client window that fills its client area; a child's window is a child
    // of the main form's client window.
    HWND GetClientHandle() const { return FClientHandle; }
    Integer GetMDIChildCount();
    TCustomForm* GetMDIChildren(Integer Index);
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TWindowState GetWindowState() const;
    void SetWindowState(TWindowState Value);
    bool GetKeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    bool GetAlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool Value) { FAlphaBlend = Value; }
    Byte GetAlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(Byte Value) { FAlphaBlendValue = Value; }
    bool GetTransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool Value) { FTransparentColor = Value; }
    TColor GetTransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor Value) { FTransparentColorValue = Value; }
    TPicture* GetIcon() const { return FIcon; }

    TRect GetClientRect() override;

    TNotifyEvent OnCreate, OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy, OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent GetOnCreate() const { return OnCreate; }
    void SetOnCreate(const TNotifyEvent& V) { OnCreate = V; }
    TNotifyEvent GetOnShow() const { return OnShow; }
    void SetOnShow(const TNotifyEvent& V) { OnShow = V; }

    TCanvas* GetCanvas() const { return FCanvas; }

    // The idle update of the actions: the form's own, then those of every
    // visible action client on it (csActionClient), depth first.
    virtual void UpdateActions();
    // A key (CN_KEYDOWN's WParam and key data in M) as a shortcut: OnShortCut,
    // then the action lists the form owns; true when taken.
    virtual bool IsShortCut(TMessage& M);
    TShortCutEvent OnShortCut;

    // The main menu shown as the form's menu bar along its top (null: no
    // bar). Alt with a top-level item's accelerator opens its drop-down.
    TMainMenu* GetMenu() const;
    void SetMenu(TMainMenu* Value);
    TMenuBar* GetMenuBar() const { return FMenuBar; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Resize() override;
    void PaintWindow(HDC DC) override;
    virtual void Paint();
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    void Dispatch(TMessage& M) override;
    void CMShowingChanged(TMessage& M) override;
    void CMDialogKey(TMessage& M) override;
    virtual void CMActivate(TMessage& M);
    virtual void CMDeactivate(TMessage& M);
    virtual void CMRelease(TMessage& M);
    // An action looks for a target: the active control, the form, then every
    // showing control (LParam: the action); Result 1 when one took it.
    virtual void CMActionExecute(TMessage& M);
    virtual void CMActionUpdate(TMessage& M);
    virtual void WMActivate(TMessage& M);
    void WMActivateApp(TMessage& M);
    virtual void WMClose(TMessage& M);
    void WMSetFocus(TMessage& M) override;
    void SetActive(bool Value);
    void SetWindowFocus();
    void CloseModal();

    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    TCanvas* FCanvas;

private:
    void PlaceOnScreen();
    TMenuBar* FMenuBar = nullptr;
    TBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    HWND FClientHandle = nullptr;
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    TModalResult FModalResult = mrNone;
    TFormState FFormState;
    bool FActive = false;
    bool FKeyPreview = false;
    bool FAlphaBlend = false;
    Byte FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = clBlack;
    bool FPlaced = false;
    TPicture* FIcon;
};

class TForm : public TCustomForm {
    K_CLASS(TForm, TCustomForm)
public:
    using TCustomForm::TCustomForm;
};
using TFormClass = const TComponentMeta*;

// ------------------------------------------------------------------ screen
class TScreen : public TComponent {
    K_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner = nullptr);
    ~TScreen() override;

    TCursor GetCursor() const { return FCursor; }
    // Shows the cursor at once; crDefault gives each control its own again.
    void SetCursor(TCursor Value);
    // The cursor of an index: a custom one set for it, else the stock cursor
    // (crHourGlass, crHandPoint ...; the arrow for an unknown index).
    HCURSOR GetCursors(Integer Index);
    // Takes over Handle (made by LoadCursorFromResourceName, say) for the
    // index, destroying the one it replaces; null restores the stock cursor.
    void SetCursors(Integer Index, HCURSOR Handle);
    Integer GetFormCount() const { return static_cast<Integer>(FForms.size()); }
    TCustomForm* GetForms(Integer Index) const;
    TCustomForm* GetActiveForm() const { return FActiveForm; }
    TWinControl* GetActiveControl() const { return FActiveControl; }
    TCustomForm* GetFocusedForm() const { return FFocusedForm; }
    Integer GetWidth() const;
    Integer GetHeight() const;
    TRect GetWorkAreaRect() const;
    TRect GetDesktopRect() const;
    Integer GetMonitorCount() const { return 1; }
    Integer GetPixelsPerInch() const { return 96; }
    // The font of the hint windows.
    TFont* GetHintFont() const { return FHintFont; }
    void SetHintFont(TFont* Value) { FHintFont->Assign(Value); }
    // The installed font families, sorted.
    const std::vector<AnsiString>& GetFonts();

    // The form bookkeeping (forms register themselves).
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    TCustomForm* FFocusedForm = nullptr;
    TCustomForm* FActiveForm = nullptr;
    TWinControl* FActiveControl = nullptr;
    std::vector<TCustomForm*> FSaveFocusedList;

private:
    TCursor FCursor = crDefault;
    TFont* FHintFont;
    std::vector<TCustomForm*> FForms;
    std::vector<std::pair<Integer, HCURSOR>> FCursorList;
    std::vector<AnsiString> FFonts;
};

// ------------------------------------------------------------------ application
using TIdleEvent = TMethodPtr<void(TObject* Sender, bool& Done)>;
using TMessageEvent = TMethodPtr<void(MSG& Msg, bool& Handled)>;
using TExceptionEvent = TMethodPtr<void(TObject* Sender, Exception& E)>;
using TWindowHook = TMethodPtr<bool(TMessage& Message)>;
using TShowHintEvent = TMethodPtr<void(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo)>;

// The class of the application's hint window (THintWindow by default).
extern THintWindowClass HintWindowClass;

// True when Str's accelerator (the character after a single '&') is the key VK.
bool IsAccel(Word VK, const AnsiString& Str);

class TApplication : public TComponent {
    K_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner = nullptr);
    ~TApplication() override;

    void Initialize();
    // Creates a form owned by the application; the first becomes the main form.
    template <class T> void CreateForm(T*& Reference) {
        T* Form = new T(this);
        Reference = Form;
        FormCreated(Form);
    }
    void CreateForm(TFormClass FormClass, TCustomForm*& Reference);
    void Run();
    void ProcessMessages();
    // Handles one message, or idles (and waits) when there is none.
    void HandleMessage();
    void Terminate();
    bool GetTerminated() const { return FTerminate; }

    // --- closing on a request from outside (a signal, the display going away)
    // Asks, from any thread, that the main form close as its close box would
    // close it. The loop that runs the application or a modal form takes the
    // request up (ProcessMessages, which handlers call, does not): a modal
    // form running then ends first, innermost first, as Escape would end it
    // (by its close box alone when Escape does not: EndsByEscape), and is
    // asked once per request; then the main form closes once. A close the
    // main form refuses is not repeated; requests that arrive while the close
    // runs, or after the application ended, change nothing. Force (the display is gone, nobody
    // could see an error): a close that raises ends the application all the
    // same, after the error has been handled.
    void RequestClose(bool Force = false);
    // The close taken up for a request raised an error.
    bool GetCloseOnRequestFailed() const { return FCloseOnRequestFailed; }
    // Forgets the requests not yet taken up, and a failed close of an
    // earlier one: what watches for requests from now on starts afresh.
    void DropCloseRequests();
    // For ShowModal: the modal forms running, innermost last.
    void ModalStarted(TCustomForm* Form);
    void ModalEnded(TCustomForm* Form);
    // The default exception handling: OnException, else ShowException; the
    // silent EAbort is swallowed.
    void HandleException(TObject* Sender);
    void ShowException(const Exception& E);
    // A message box through the dialog layer (scripted answers headless).
    Integer MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags = 0);
    // Minimizes / restores the main form (once), then OnMinimize / OnRestore;
    // a restore gives the focus back to the screen's active control.
    void Minimize();
    void Restore();
    TNotifyEvent OnMinimize, OnRestore;
    void BringToFront();
    bool GetActive() const { return FActive; }
    void HookMainWindow(const TWindowHook& Hook);
    void UnhookMainWindow(const TWindowHook& Hook);

    TCustomForm* GetMainForm() const { return FMainForm; }
    bool GetShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value) { FShowMainForm = Value; }
    AnsiString GetTitle() const;
    void SetTitle(const AnsiString& Value) { FTitle = Value; }
    const AnsiString& GetHelpFile() const { return FHelpFile; }
    void SetHelpFile(const AnsiString& Value) { FHelpFile = Value; }
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    TColor GetHintColor() const { return FHintColor; }
    // Also recolours a shown hint.
    void SetHintColor(TColor Value);
    Integer GetHintPause() const { return FHintPause; }
    void SetHintPause(Integer Value) { FHintPause = Value; }
    Integer GetHintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
    Integer GetHintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(Integer Value) { FHintShortPause = Value; }
    bool GetShowHint() const { return FShowHint; }
    // Turning hints off cancels the one shown and frees the hint window.
    void SetShowHint(bool Value);
    bool GetHintShortCuts() const { return FHintShortCuts; }
    void SetHintShortCuts(bool Value) { FHintShortCuts = Value; }

    // --- hints
    // The long part of the hint of the control under the mouse (idle pass);
    // setting it runs OnHint.
    const AnsiString& GetHint() const { return FHint; }
    void SetHint(const AnsiString& Value);
    // Builds the hint of the hint control at the screen point and shows it:
    // CM_HINTSHOW to the control, then OnShowHint, then the hint window.
    void ActivateHint(TPoint CursorPos);
    // Hides the hint and forgets the hint control (the pause starts over).
    void CancelHint();
    // Hides the hint window only (the control keeps the quick re-show).
    void HideHint();
    // A mouse move over Control (client coordinates in the message): starts
    // the pause when the mouse reached another control with a hint.
    void HintMouseMessage(TControl* Control, TMessage& Message);
    // Cancels a shown hint on a message that ends it; false (the message goes on).
    bool IsHintMsg(MSG& Msg);
    TControl* GetHintControl() const { return FHintControl; }
    // The window of the hint (null before the first hint).
    THintWindow* GetHintWindow() const { return FHintWindow; }
    bool GetHintActive() const { return FHintActive; }

    // --- actions
    // OnActionExecute / OnActionUpdate; true when a handler took the action.
    bool ExecuteAction(TBasicAction* Action);
    bool UpdateAction(TBasicAction* Action);
    // Offers the action (CM_ACTIONEXECUTE or CM_ACTIONUPDATE) to the active
    // form, then the main form; an action nobody took is disabled when it
    // asks for that and has no OnExecute.
    bool DispatchAction(UINT Msg, TBasicAction* Action);
    // The idle update of every visible, enabled form's actions.
    void DoActionIdle();
    // The control under the mouse: enter and leave notices; returns it.
    TControl* DoMouseIdle();
    // Posted-message window of the application (never shown).
    HWND GetHandle();
    // Whether a change of the regional settings reaches the program's
    // formats (on by default).
    bool GetUpdateFormatSettings() const { return FUpdateFormatSettings; }
    void SetUpdateFormatSettings(bool Value) { FUpdateFormatSettings = Value; }

    TIdleEvent OnIdle;
    TMessageEvent OnMessage;
    TNotifyEvent OnHint;
    TShowHintEvent OnShowHint;
    TActionEvent OnActionExecute, OnActionUpdate;
    TExceptionEvent OnException;
    TNotifyEvent OnActivate, OnDeactivate;

    bool ProcessMessage(MSG& Msg);
    bool IsKeyMsg(MSG& Msg);
    void Idle(const MSG& Msg);
    // For the forms: the first form created becomes the main form.
    void FormCreated(TCustomForm* Form);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    enum THintTimerMode { tmShow, tmHide };
    // Takes up a pending close request; true when it did something.
    bool ServeCloseRequest();
    // Delivers one message as the loop does: OnMessage, hints, key
    // handling, translation and dispatch.
    void DeliverMessage(MSG& Msg);
    void EndModalAsEscape(TCustomForm* Form);
    static LRESULT AppWndProc(HWND, UINT, WPARAM, LPARAM);
    // The program gained or lost the activation: OnActivate / OnDeactivate
    // once per change.
    void WMActivateApp(TMessage& M);
    void StartHintTimer(Integer Value, THintTimerMode TimerMode);
    void StopHintTimer();
    void HintTimerExpired();
    TCustomForm* FMainForm = nullptr;
    bool FTerminate = false;
    bool FShowMainForm = true;
    bool FUpdateFormatSettings = true;
    bool FActive = true;
    bool FRunning = false;
    AnsiString FTitle;
    AnsiString FHelpFile;
    Integer FHelpContext = 0;
    TColor FHintColor = clInfoBk;
    Integer FHintPause = 500;
    Integer FHintHidePause = 2500;
    Integer FHintShortPause = 50;
    bool FShowHint = true;
    bool FHintShortCuts = true;
    AnsiString FHint;
    TControl* FHintControl = nullptr;
    THintWindow* FHintWindow = nullptr;
    bool FHintActive = false;
    TRect FHintCursorRect{0, 0, 0, 0};
    THintTimerMode FTimerMode = tmShow;
    bool FHintTimerRunning = false;
    HWND FHandle = nullptr;
    std::vector<TWindowHook> FWindowHooks;
    struct TModalEntry {
        TCustomForm* Form;
        Cardinal Serial;
    };
    std::vector<TModalEntry> FModals;
    Cardinal FModalSerial = 0;
    // Requests counted on any thread; the rest is the GUI thread's.
    std::atomic<Cardinal> FCloseRequests{0};
    std::atomic<bool> FForceClose{false};
    Cardinal FCloseRequestsServed = 0;
    // The modal form last asked to end, and the request it was asked for.
    Cardinal FAskedModal = 0;
    Cardinal FAskedAtRequest = 0;
    bool FClosingOnRequest = false;
    bool FCloseOnRequestFailed = false;
    // The forms showing when DoActionIdle last looked, and the showing
    // stamp then.
    std::vector<TCustomForm*> FIdleForms;
    UInt64 FIdleFormsStamp = 0;
    bool FIdleFormsKnown = false;
};

extern TApplication* Application;
extern TScreen* Screen;

// Creates Application and Screen when they are missing (the program's start
// and each test); DoneApplication frees both, with every form they own.
// While Screen exists, the global component lookup (Filer.h) finds its forms
// by name (any case): references such as "frmMain.tbBm" reach another form.
void InitApplication();
void DoneApplication();

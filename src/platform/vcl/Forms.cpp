/*
 * Runs the windows of a program: forms, the screen's list of them, and the application's message
 * loop with its hints, actions and error reports. Run repeats HandleMessage, which passes one
 * message through ProcessMessage and DeliverMessage or, when the queue is empty, calls Idle to
 * refresh hints and actions and then wait. ShowModal nests a loop of its own on the same
 * HandleMessage. Forms enter themselves in Screen when constructed and leave it when destroyed,
 * and share the focus bookkeeping with it. InitApplication must therefore come before the first
 * form, and DoneApplication destroys the forms before the screen.
 */
#include "platform/vcl/Forms.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/ComponentsStamp.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/MenuBar.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

// Made by InitApplication and deleted by DoneApplication. Forms may exist without them, hence the
// null tests throughout.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;
// The class ActivateHint uses when the hint information names none; a program may put its own
// here.
THintWindowClass HintWindowClass = THintWindow::ClassRef();

// In "Save && E&xit" the pair is skipped and 'x' is compared, without regard to case, with the
// key. The first single '&' decides. The loop stops one short of the end, so a trailing '&' marks
// nothing and an empty string is false.
bool IsAccel(Word VK, const AnsiString& Str) {
    // The accelerator is the character after a single '&'; "&&" is a plain '&'.
    for (std::size_t I = 0; I + 1 < Str.size(); ++I) {
        if (Str[I] != '&') continue;
        if (Str[I + 1] == '&') {
            ++I;
            continue;
        }
        return AnsiUpperCase(Str.substr(I + 1, 1)) ==
               AnsiUpperCase(AnsiString(1, static_cast<char>(VK & 0xFF)));
    }
    return false;
}

namespace {
// The focus bookkeeping counts focus changes, so that a handler of CM_EXIT
// or CM_ENTER that moves the focus elsewhere stops the rest of the chain.
int FocusCount = 0;

// Returns false when the handler moved the focus. If the count was 7 and a nested
// SetFocusedControl made it 8, the caller must stop, since the nested call has already completed
// the newer change.
bool SendFocusMessage(TWinControl* Control, UINT Msg) {
    int Count = FocusCount;
    Control->Perform(Msg, 0, 0);
    return FocusCount == Count;
}

// The hint timer's id on the application window.
constexpr UINT_PTR HintTimerId = 0x4B48;
// The hint sits below the arrow cursor, whose drawn part is about 20 pixels high.
constexpr int HintCursorMargin = 20;

// The control whose hint shows: the first up the parent chain that shows hints.
TControl* HintControlOf(TControl* Control) {
    while (Control && !Control->GetShowHint())
        Control = Control->GetParent();
    if (Control && Control->IsDesigning()) return nullptr;
    return Control;
}

// The hint text: the first non-empty hint up the parent chain.
AnsiString HintOf(TControl* Control) {
    for (; Control; Control = Control->GetParent())
        if (!Control->GetHint().empty()) return Control->GetHint();
    return "";
}

// Must be called from inside a catch block: both branches rethrow the exception being handled,
// HandleException in order to sort it by type.
void HandleWindowException(TObject* Sender) {
    if (Application)
        Application->HandleException(Sender);
    else
        throw;
}
} // namespace

// ------------------------------------------------------------------ TCustomForm
TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(new TControlCanvas), FIcon(new TPicture) {
    static_cast<TControlCanvas*>(FCanvas)->SetControl(this);
    FControlStyle =
        TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // A new form stays hidden until Show, while the fields below are written directly, without the
    // setters and their effects on a window.
    FVisible = false;
    FParentColor = false;
    FParentFont = false;
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
    FLeft = FTop = 0;
    FWidth = 320;
    FHeight = 240;
    if (Screen) Screen->AddForm(this);
}

namespace {
// The action lists among a form's components, in their order, as the last
// walk found them, and the components' stamp then.
struct TShortCutLists {
    UInt64 Stamp = 0;
    std::vector<TCustomActionList*> Lists;
};
// Keyed by the form's address. The destructor removes the entry, or a later form at the same
// address would find the lists of the dead one.
std::unordered_map<const TCustomForm*, TShortCutLists>& KeptShortCutLists() {
    static std::unordered_map<const TCustomForm*, TShortCutLists> Kept;
    return Kept;
}

// Returns a copy, so that the caller can go on with its loop while an action changes the
// components and the kept lists are rebuilt. The stamp is not tied to one form: when it has moved,
// this form's components are walked again, whatever it was that changed.
std::vector<TCustomActionList*> ShortCutListsOf(TCustomForm* Form) {
    auto [It, New] = KeptShortCutLists().try_emplace(Form);
    TShortCutLists& K = It->second;
    if (New || K.Stamp != GetComponentsStamp()) {
        K.Lists.clear();
        for (Integer I = 0; I < Form->GetComponentCount(); ++I)
            if (auto* L = dynamic_cast<TCustomActionList*>(Form->GetComponent(I))) K.Lists.push_back(L);
        K.Stamp = GetComponentsStamp();
    }
    return K.Lists;
}
} // namespace

TCustomForm::~TCustomForm() {
    KeptShortCutLists().erase(this);
    if (Screen) Screen->RemoveForm(this);
    // The window goes before the canvas and the icon, as destroying it still sends messages to the
    // form.
    DestroyHandle();
    delete FCanvas;
    delete FIcon;
}

void TCustomForm::Published(TPublisher& P) {
    P.Prop("BorderStyle", &TCustomForm::GetBorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    P.Prop("BorderIcons", &TCustomForm::GetBorderIcons, &TCustomForm::SetBorderIcons).Default(0x7);
    P.Prop("FormStyle", &TCustomForm::GetFormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    P.Prop("KeyPreview", &TCustomForm::GetKeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    P.Prop("Position", &TCustomForm::GetPosition, &TCustomForm::SetPosition).Default(poDesigned);
    P.Prop("WindowState", &TCustomForm::GetWindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    P.Prop("OnCreate", &TCustomForm::GetOnCreate, &TCustomForm::SetOnCreate);
    P.Prop("OnShow", &TCustomForm::GetOnShow, &TCustomForm::SetOnShow);
}

// FormCreated calls this after the form variable and the main form are set, so an OnCreate handler
// can use both.
void TCustomForm::AfterConstruction() {
    DoCreate();
}

// The base class hands over the child controls. The root adds the components that are neither
// controls nor held by a parent, such as timers; those with a parent are left to that parent.
void TCustomForm::GetChildren(TGetChildProc Proc, TComponent* Root) {
    TWinControl::GetChildren(Proc, Root);
    if (Root != this) return;
    for (Integer I = 0; I < GetComponentCount(); ++I) {
        TComponent* C = GetComponent(I);
        if (!dynamic_cast<TControl*>(C) && !C->HasParent()) Proc(C);
    }
}

// OnDestroy runs here, while the form is still whole. Afterwards the screen's pointers to the form
// are dropped, including the entries saved by modal runs, which would otherwise be given back as
// the focused form later.
void TCustomForm::BeforeDestruction() {
    if (!IsDestroying()) DoDestroy();
    if (Screen) {
        if (Screen->FFocusedForm == this) Screen->FFocusedForm = nullptr;
        if (Screen->FActiveForm == this) Screen->FActiveForm = nullptr;
        auto& L = Screen->FSaveFocusedList;
        L.erase(std::remove(L.begin(), L.end(), this), L.end());
    }
    // Passing null clears the main form.
    if (Application && Application->GetMainForm() == this) Application->FormCreated(nullptr);
    inherited::BeforeDestruction();
}

void TCustomForm::DoCreate() {
    if (!OnCreate) return;
    // An error in OnCreate ends that handler only: it is shown like any
    // other, and the form is still made (and the main window still opens).
    try {
        OnCreate(this);
    } catch (...) {
        if (!Application) throw;
        Application->HandleException(this);
    }
}

void TCustomForm::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

// Replaces the style the base class chose, as a form is a top-level window unless it is an MDI
// child. GetClientRect also calls this without making a window, merely to learn the styles, so the
// result must depend on nothing but the current properties.
void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    Params.ExStyle = 0;
    Params.WndParent = nullptr;
    switch (FBorderStyle) {
    case bsNone:
        Params.Style |= WS_POPUP;
        break;
    case bsSingle:
    case bsToolWindow:
        Params.Style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
    case bsSizeToolWin:
        Params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    }
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
    if (FBorderStyle != bsNone) {
        if (FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
        // Dialogs and tool windows get a system menu but no minimise or maximise box, whatever the
        // border icons say.
        if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
            if (FBorderIcons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
            if (FBorderIcons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
    if (FFormStyle == fsMDIChild) {
        TCustomForm* Frame = Application ? Application->GetMainForm() : nullptr;
        if (!Frame || Frame == this || Frame->GetFormStyle() != fsMDIForm)
            throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        // The frame's client window is made in its CreateWnd, so the frame's window must exist
        // before its client handle is asked for.
        Frame->HandleNeeded();
        Params.WndParent = Frame->GetClientHandle();
        // A window cannot be both popup and child, and the border style may have set the first.
        Params.Style = (Params.Style & ~WS_POPUP) | WS_CHILD;
    }
    if (!GetEnabled()) Params.Style |= WS_DISABLED;
    // Assigned rather than added, so class styles from the base class are dropped.
    Params.WindowClass.style = CS_DBLCLKS;
}

void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    if (!FText.empty()) SetWindowTextA(FHandle, FText.c_str());
    // An MDI frame gets a client window that fills it. The children are created inside that
    // window, and Resize keeps it at the frame's size.
    if (FFormStyle == fsMDIForm) {
        const TRect R = TWinControl::GetClientRect();
        FClientHandle = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", "",
                                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                        R.Width(), R.Height(), FHandle, nullptr, nullptr, nullptr);
    }
}

void TCustomForm::DestroyWnd() {
    // The client window goes with the frame's.
    FClientHandle = nullptr;
    TWinControl::DestroyWnd();
}

void TCustomForm::Resize() {
    if (FClientHandle) {
        const TRect R = TWinControl::GetClientRect();
        SetWindowPos(FClientHandle, nullptr, 0, 0, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    TWinControl::Resize();
}

// Counts the forms whose window really sits in this frame's client window. A form that is no frame
// has no client handle, so the loop does not start and the answer is 0.
Integer TCustomForm::GetMDIChildCount() {
    Integer N = 0;
    for (Integer I = 0; FClientHandle && Screen && I < Screen->GetFormCount(); ++I) {
        TCustomForm* F = Screen->GetForms(I);
        if (F->GetFormStyle() == fsMDIChild && F->HandleAllocated() &&
            ::GetParent(F->GetHandle()) == FClientHandle)
            ++N;
    }
    return N;
}

// The index is counted down by matching children alone, because the test comes last in the
// condition. With index 1 the first match leaves 0 and the second is returned; an index past the
// last child gives null.
TCustomForm* TCustomForm::GetMDIChildren(Integer Index) {
    for (Integer I = 0; FClientHandle && Screen && I < Screen->GetFormCount(); ++I) {
        TCustomForm* F = Screen->GetForms(I);
        if (F->GetFormStyle() == fsMDIChild && F->HandleAllocated() &&
            ::GetParent(F->GetHandle()) == FClientHandle && Index-- == 0)
            return F;
    }
    return nullptr;
}

TRect TCustomForm::GetClientRect() {
    if (FHandle) return TWinControl::GetClientRect();
    // Without a window: the size less the frame the window will have.
    TCreateParams P;
    CreateParams(P);
    TRect Frame{0, 0, 0, 0};
    // Widening an empty rectangle yields the frame alone. If it came out as {-4, -23, 4, 4}, a
    // form of 320 by 240 would have a client area of 312 by 213. A form smaller than its frame
    // gives 0, not a negative size.
    AdjustWindowRectEx(&Frame, P.Style, FALSE, P.ExStyle);
    return TRect{0, 0, std::max(0, FWidth - (Frame.Right - Frame.Left)),
                 std::max(0, FHeight - (Frame.Bottom - Frame.Top))};
}

void TCustomForm::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value) return;
    FBorderIcons = Value;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (FFormStyle == Value) return;
    const bool Mdi =
        FFormStyle == fsMDIForm || FFormStyle == fsMDIChild || Value == fsMDIForm || Value == fsMDIChild;
    FFormStyle = Value;
    if (Mdi) {
        // The window's kind and parent change with it.
        if (FHandle) RecreateWnd();
        return;
    }
    // Being topmost is a matter of window order, which SetWindowPos can change without making the
    // window again.
    if (FHandle)
        SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The user may have minimised or maximised the window since the field was set, so an existing
// window is asked. The field counts while there is none.
TWindowState TCustomForm::GetWindowState() const {
    if (FHandle) {
        if (IsIconic(FHandle)) return wsMinimized;
        if (IsZoomed(FHandle)) return wsMaximized;
        return wsNormal;
    }
    return FWindowState;
}

// For a form not yet showing the value is just kept; CMShowingChanged applies it.
void TCustomForm::SetWindowState(TWindowState Value) {
    FWindowState = Value;
    if (FHandle && FShowing) {
        static const int Cmds[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        ShowWindow(FHandle, Cmds[Value]);
    }
}

// Centres the form the first time it shows. FPlaced is set at once, so a form hidden and shown
// again stays where the user left it.
void TCustomForm::PlaceOnScreen() {
    if (FPlaced) return;
    FPlaced = true;
    TRect Area;
    if (FPosition == poScreenCenter || FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) {
        TCustomForm* Center = nullptr;
        if (FPosition == poMainFormCenter && Application) Center = Application->GetMainForm();
        if (FPosition == poOwnerFormCenter) Center = dynamic_cast<TCustomForm*>(Owner());
        // A form cannot be centred on itself, and the main form or owner may be missing; the
        // screen takes their place.
        if (Center && Center != this)
            Area = Center->GetBoundsRect();
        else
            Area = TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    } else if (FPosition == poDesktopCenter)
        Area = Screen ? Screen->GetDesktopRect()
                      : TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    else
        return;
    // On a screen of 1024 by 768 a form of 320 by 240 lands at (1024 - 320) / 2 = 352 and (768 -
    // 240) / 2 = 264. The area's own origin is added, which matters when centring on another form.
    SetBounds(Area.Left + (Area.Right - Area.Left - FWidth) / 2,
              Area.Top + (Area.Bottom - Area.Top - FHeight) / 2, FWidth, FHeight);
}

// OnShow runs before the form is placed and its window shown, so a size set by the handler counts
// for the centring and the user does not see the change.
void TCustomForm::CMShowingChanged(TMessage&) {
    if (FShowing) {
        FFormState.Include(fsShowing);
        {
            // A guard, so that the flag is cleared also when OnShow raises.
            ScopeGuard Done([this] { FFormState.Exclude(fsShowing); });
            DoShow();
        }
        PlaceOnScreen();
        static const int Cmds[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        ShowWindow(FHandle, Cmds[FWindowState]);
        if (FFormStyle == fsStayOnTop)
            SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        DoHide();
        if (Screen && Screen->FActiveForm == this) Screen->FActiveForm = nullptr;
        ShowWindow(FHandle, SW_HIDE);
    }
}

// Also raises and activates a form that is already visible.
void TCustomForm::Show() {
    SetVisible(true);
    if (FHandle) {
        BringWindowToTop(FHandle);
        SetActiveWindow(FHandle);
    }
}

void TCustomForm::Hide() {
    SetVisible(false);
}

bool TCustomForm::CloseQuery() {
    bool CanClose = true;
    if (OnCloseQuery) OnCloseQuery(this, CanClose);
    return CanClose;
}

// A modal form just gets a result here; the loop in ShowModal notices it and asks the close query
// through CloseModal. For the others the query and OnClose come first, and caNone keeps the form
// open. Closing the main form ends the application whichever other action was chosen.
void TCustomForm::Close() {
    if (FFormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction Action = caHide;
    DoClose(Action);
    if (Action == caNone) return;
    if (Application && Application->GetMainForm() == this)
        Application->Terminate();
    else if (Action == caHide)
        Hide();
    else if (Action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

void TCustomForm::Release() {
    // Posted, not freed on the spot: the caller may be a handler of this very form, which must
    // return before the object goes.
    PostMessageA(GetHandle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) {
    Free();
}

// ShowModal calls this once a result is set. A refused query leaves the action at caNone, which
// puts the result back to mrNone and so keeps the loop going. With caFree the release is posted,
// as ShowModal still uses the form after this returns.
void TCustomForm::CloseModal() {
    TCloseAction Action = caNone;
    if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
    }
    switch (Action) {
    case caNone:
        FModalResult = mrNone;
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

// Needs a form that is hidden, enabled, not already modal and not an MDI child. It changes shared
// state (focus, cursor, enabled windows), runs its own message loop until a result is set, and
// puts the state back through Restore both on return and on an exception.
Integer TCustomForm::ShowModal() {
    if (FVisible || !GetEnabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // A drag or menu that holds the mouse would keep taking the input, so it is told to stop
    // first.
    if (HWND C = GetCapture()) SendMessageA(C, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    FFormState.Include(fsModal);
    if (Application) Application->ModalStarted(this);
    HWND ActiveWindow = GetActiveWindow();
    if (Screen) {
        // The list works as a stack with its top at the front, so nested modal runs give the
        // focused form back in reverse order.
        Screen->FSaveFocusedList.insert(Screen->FSaveFocusedList.begin(), Screen->FFocusedForm);
        // With the form already noted as focused, SetFocusedControl sends it no CM_ACTIVATE; this
        // method sends that message itself once the form shows.
        Screen->FFocusedForm = this;
    }
    TCursor SaveCursor = Screen ? Screen->GetCursor() : crDefault;
    if (Screen) Screen->SetCursor(crDefault);
    // Every other top-level window is disabled while the form runs.
    std::vector<HWND> Disabled;
    if (Screen)
        for (Integer I = 0; I < Screen->GetFormCount(); ++I) {
            TCustomForm* F = Screen->GetForms(I);
            // Windows found disabled are not noted. A nested run therefore leaves alone what the
            // enclosing run disabled.
            if (F != this && F->HandleAllocated() && IsWindowEnabled(F->GetHandle())) {
                EnableWindow(F->GetHandle(), FALSE);
                Disabled.push_back(F->GetHandle());
            }
        }
    // The form takes the input of its own run, even when an enclosing run
    // disabled it while it was hidden (a window made once and shown again,
    // such as a progress window with its Cancel button); it is disabled
    // again afterwards, for the enclosing run to enable with the rest.
    const HWND Own = HandleAllocated() && !IsWindowEnabled(FHandle) ? FHandle : nullptr;
    if (Own) EnableWindow(Own, TRUE);
    auto Restore = [&] {
        if (Own && IsWindow(Own)) EnableWindow(Own, FALSE);
        // The other windows are enabled before the former one is made active, as a disabled window
        // could not take the input. Handlers may have destroyed some of them, hence the IsWindow
        // tests.
        for (HWND W : Disabled)
            if (IsWindow(W)) EnableWindow(W, TRUE);
        if (Screen) {
            if (!Screen->FSaveFocusedList.empty()) {
                Screen->FFocusedForm = Screen->FSaveFocusedList.front();
                Screen->FSaveFocusedList.erase(Screen->FSaveFocusedList.begin());
            }
            Screen->SetCursor(SaveCursor);
        }
        if (ActiveWindow && IsWindow(ActiveWindow)) SetActiveWindow(ActiveWindow);
        FFormState.Exclude(fsModal);
        if (Application) Application->ModalEnded(this);
    };
    Integer Result = mrNone;
    // Hide and Restore run the form's and the application's events, which may
    // raise: a scope guard's destructor must not, so these stay catch blocks.
    try {
        Show();
        try {
            SendMessageA(FHandle, CM_ACTIVATE, 0, 0);
            // Clears what an earlier run left behind. A result set in OnShow or OnActivate is
            // dropped too, since both have run by now.
            FModalResult = mrNone;
            do {
                Application->HandleMessage();
                // Termination cancels the run without asking the close query. Otherwise CloseModal
                // may refuse and reset the result, and the loop goes on.
                if (Application->GetTerminated())
                    FModalResult = mrCancel;
                else if (FModalResult != mrNone)
                    CloseModal();
            } while (FModalResult == mrNone);
            // Taken before the deactivation and Hide, whose handlers could change the field.
            Result = FModalResult;
            SendMessageA(FHandle, CM_DEACTIVATE, 0, 0);
        } catch (...) {
            Hide();
            throw;
        }
        Hide();
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
    return Result;
}

// --- focus
void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    // The control must be inside this form and able to take the focus; null is allowed and means
    // the form itself.
    if (Control && (Control == this || GetParentForm(Control) != this || !Control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    FActiveControl = Control;
    // In an inactive form the choice is just remembered, and SetActive applies it when the form is
    // activated.
    if (!IsLoading() && FActive) SetWindowFocus();
}

// In an active form SetActiveControl moves the focus; in an inactive one SetFocus does so
// afterwards and thereby activates the form.
void TCustomForm::FocusControl(TWinControl* Control) {
    bool WasActive = FActive;
    SetActiveControl(Control);
    if (!WasActive) SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    // The chain of entered controls must not end in a control that is being removed, so it is
    // shortened to the parent.
    if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->GetParent();
    if (Control->ContainsControl(FActiveControl)) SetActiveControl(nullptr);
}

void TCustomForm::SetFocus() {
    if (FActive) return;
    if (!(GetVisible() && GetEnabled()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
    TWinControl* Focus = FActiveControl ? FActiveControl : this;
    ::SetFocus(Focus->GetHandle());
}

void TCustomForm::SetActive(bool Value) {
    FActive = Value;
    if (Value) {
        // On first activation, with no control chosen, the first one the search finds takes the
        // focus.
        if (!FActiveControl && !IsDesigning()) FActiveControl = FindNextControl(nullptr, true, true, false);
        SetWindowFocus();
    }
}

// Brings the form and the screen in line with Control having the focus, and sends the activate,
// exit and enter messages that follow from it. Returns false when a handler moved the focus
// meanwhile: the nested call has then done the bookkeeping, and going on here would overwrite it.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    // A form going away (an owned window it frees hands the focus back)
    // must not become the screen's active form again.
    if (IsDestroying()) return false;
    ++FocusCount;
    FActiveControl = Control != this ? Control : nullptr;
    if (Screen) {
        Screen->FActiveControl = Control;
        Screen->FActiveForm = this;
    }
    // The flag marks a control whose change is still being worked through, so that messages sent
    // below cannot start the same change again. The guard clears it on each way out.
    if (Control->GetControlState().Contains(csFocusing)) return false;
    TControlState State = Control->GetControlState();
    Control->SetControlState(State + TControlState{csFocusing});
    ScopeGuard Done([Control] {
        TControlState S = Control->GetControlState();
        S.Exclude(csFocusing);
        Control->SetControlState(S);
    });
    // The form that had the focus hears of its loss before this one is activated. Its pointer is
    // cleared first, so a handler does not find the old form still noted as focused.
    if (Screen && Screen->FFocusedForm != this) {
        if (TCustomForm* Old = Screen->FFocusedForm) {
            Screen->FFocusedForm = nullptr;
            if (!SendFocusMessage(Old, CM_DEACTIVATE)) return false;
        }
        Screen->FFocusedForm = this;
        if (!SendFocusMessage(this, CM_ACTIVATE)) return false;
    }
    if (!FFocusedControl) FFocusedControl = this;
    if (FFocusedControl != Control) {
        // Leaves controls upwards until one contains the new control. From Edit1 in Panel1 to
        // Edit2 in Panel2, Edit1 and then Panel1 get CM_EXIT, and the walk stops at the form. The
        // field moves on before the message is sent, so a nested change starts from the right
        // place.
        while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
            TWinControl* Leaving = FFocusedControl;
            FFocusedControl = FFocusedControl->GetParent();
            if (!SendFocusMessage(Leaving, CM_EXIT)) return false;
        }
        // Enters downwards: the inner loop climbs from the target to the child directly below the
        // current level. In the same example Panel2 gets CM_ENTER first, then Edit2.
        while (FFocusedControl != Control) {
            TWinControl* Temp = Control;
            while (Temp->GetParent() != FFocusedControl)
                Temp = Temp->GetParent();
            FFocusedControl = Temp;
            if (!SendFocusMessage(Temp, CM_ENTER)) return false;
        }
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    }
    return true;
}

// --- messages
void TCustomForm::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_ACTIVATE:
        CMActivate(M);
        break;
    case CM_DEACTIVATE:
        CMDeactivate(M);
        break;
    case CM_RELEASE:
        CMRelease(M);
        break;
    case CM_ACTIONEXECUTE:
        CMActionExecute(M);
        break;
    case CM_ACTIONUPDATE:
        CMActionUpdate(M);
        break;
    case WM_ACTIVATE:
        WMActivate(M);
        break;
    case WM_ACTIVATEAPP:
        WMActivateApp(M);
        break;
    case WM_CLOSE:
        WMClose(M);
        break;
    case WM_SYSCOMMAND:
        // The main form's minimise is the application's, so that the
        // application's window hears it (the notification-area icon waits
        // for that), whoever asked: the user, the program or the window
        // manager.
        if ((M.WParam & 0xFFF0) == SC_MINIMIZE && Application && Application->GetMainForm() == this) {
            Application->Minimize();
            M.Result = 0;
            break;
        }
        TWinControl::Dispatch(M);
        break;
    default:
        TWinControl::Dispatch(M);
        break;
    }
}

void TCustomForm::WMActivateApp(TMessage& M) {
    // Every top-level form hears it: the application's window keeps the one
    // state and fires the events once per change.
    if (Application && (M.WParam != 0) != Application->GetActive())
        SendMessageA(Application->GetHandle(), WM_ACTIVATEAPP, M.WParam, M.LParam);
    TWinControl::Dispatch(M);
}

void TCustomForm::CMActivate(TMessage&) {
    Activate();
}
void TCustomForm::CMDeactivate(TMessage&) {
    Deactivate();
}

void TCustomForm::WMActivate(TMessage& M) {
    SetActive(LOWORD(M.WParam) != WA_INACTIVE);
}

void TCustomForm::WMClose(TMessage&) {
    Close();
}

void TCustomForm::WMSetFocus(TMessage& M) {
    // The form itself got the focus: pass it on to the active control.
    DefaultHandler(M);
    // Not while the form itself is being focused, when the focus is meant to stay on it.
    if (FActiveControl && FActiveControl != this && FActiveControl->HandleAllocated() &&
        !FControlState.Contains(csFocusing))
        SetWindowFocus();
}

void TCustomForm::CMDialogKey(TMessage& M) {
    // GetKeyState is negative while a key is down, so this means Alt is up; the tests below read
    // Ctrl and Shift in the same way.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (M.WParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                // Tab walks the whole form by tab stops, backwards with Shift. Ctrl+Tab goes on to
                // the base class.
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                M.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (FActiveControl) {
                TWinControl* P = FActiveControl->GetParent();
                // The arrow keys move among the controls of the active control's parent and,
                // unlike Tab, do not ask for a tab stop.
                if (P) P->SelectNext(FActiveControl, M.WParam == VK_RIGHT || M.WParam == VK_DOWN, false);
                M.Result = 1;
            }
            return;
        }
    }
    TWinControl::CMDialogKey(M);
}

// --- actions and shortcuts
void TCustomForm::UpdateActions() {
    if (IsDesigning() || !FShowing) return;
    InitiateAction();
    // Only a client with an action link has anything to update. The form's
    // menus and controls are walked only when such a client may be among
    // them: this runs after every message, on caches the wait has cooled,
    // and most forms have hundreds of controls and no action at all.
    bool Menus = false, Controls = false;
    // A control counts only when it lies inside this form, so links in other forms do not cause a
    // walk here. Menu items are not checked for their form.
    for (TObject* Client : TBasicActionLink::LinkedClients()) {
        if (dynamic_cast<TMenuItem*>(Client))
            Menus = true;
        else if (auto* C = dynamic_cast<TControl*>(Client); C && C != this && ContainsControl(C))
            Controls = true;
    }
    if (Menus) InitiateMenuActions(this);
    if (!Controls) return;
    // Depth first over the showing containers; a copy of each child list,
    // since an update may add or remove controls.
    std::function<void(TWinControl*)> Traverse = [&](TWinControl* Container) {
        if (!Container->GetShowing()) return;
        std::vector<TControl*> Children;
        for (Integer I = 0; I < Container->GetControlCount(); ++I)
            Children.push_back(Container->GetControl(I));
        for (TControl* C : Children) {
            if (!Container->ContainsControl(C)) continue;
            if (C->GetControlStyle().Contains(csActionClient) && C->GetVisible()) C->InitiateAction();
            if (auto* W = dynamic_cast<TWinControl*>(C); W && W->GetControlCount() > 0) Traverse(W);
        }
    };
    Traverse(this);
}

namespace {
// Offers an action to the form's controls: the active control, the form,
// then every visible control of the showing containers, depth first.
bool OfferAction(TCustomForm* Form, TBasicAction* Action, bool (TControl::*Offer)(TBasicAction*)) {
    // The first taker ends the search. The member pointer lets the same walk serve both executing
    // and updating. The walk starts with the form's children, as the form has just been asked
    // itself.
    if (TWinControl* Active = Form->GetActiveControl())
        if ((Active->*Offer)(Action)) return true;
    if ((Form->*Offer)(Action)) return true;
    std::function<bool(TWinControl*)> Traverse = [&](TWinControl* Container) {
        if (!Container->GetShowing()) return false;
        for (Integer I = 0; I < Container->GetControlCount(); ++I) {
            TControl* C = Container->GetControl(I);
            if (C->GetVisible() && (C->*Offer)(Action)) return true;
            if (auto* W = dynamic_cast<TWinControl*>(C); W && Traverse(W)) return true;
        }
        return false;
    };
    return Traverse(Form);
}
} // namespace

// The action travels in LParam. A result of 1 tells DispatchAction that it was taken, and a form
// that is not showing leaves the result alone.
void TCustomForm::CMActionExecute(TMessage& M) {
    if (IsDesigning() || !FShowing) return;
    if (OfferAction(this, reinterpret_cast<TBasicAction*>(M.LParam), &TControl::ExecuteAction)) M.Result = 1;
}

void TCustomForm::CMActionUpdate(TMessage& M) {
    if (IsDesigning() || !FShowing) return;
    if (OfferAction(this, reinterpret_cast<TBasicAction*>(M.LParam), &TControl::UpdateAction)) M.Result = 1;
}

// Asks in order the OnShortCut event, the action lists and the menu bar, and stops at the first
// that takes the key.
bool TCustomForm::IsShortCut(TMessage& M) {
    bool Handled = false;
    if (OnShortCut) OnShortCut(M, Handled);
    if (Handled) return true;
    TShortCut SC = ShortCut(static_cast<Word>(M.WParam), KeyDataToShiftState(M.LParam));
    // Every key typed comes here: the action lists among the components are
    // kept from one walk to the next while the components stay as they are.
    std::vector<TCustomActionList*> Asked;
    for (bool Again = true; Again;) {
        Again = false;
        // Read before the lists are fetched, so a change made by a list that did not take the key
        // is noticed below. If the first of three lists adds a component, the outer loop fetches
        // the lists again and skips the one in Asked. The pointers kept there are compared, not
        // followed.
        const UInt64 Stamp = GetComponentsStamp();
        for (TCustomActionList* L : ShortCutListsOf(this)) {
            if (std::find(Asked.begin(), Asked.end(), L) != Asked.end()) continue;
            Asked.push_back(L);
            if (L->IsShortCut(SC)) return true;
            // An action that changed the components: the lists not yet asked,
            // as they are now.
            if (GetComponentsStamp() != Stamp) {
                Again = true;
                break;
            }
        }
    }
    return FMenuBar && FMenuBar->IsAcceleratorKey(static_cast<Word>(M.WParam), KeyDataToShiftState(M.LParam));
}

TMainMenu* TCustomForm::GetMenu() const {
    return FMenuBar ? FMenuBar->GetMenu() : nullptr;
}

// The bar is made on first use and owned by the form. Null empties and hides it but keeps it for
// the next menu.
void TCustomForm::SetMenu(TMainMenu* Value) {
    if (!Value) {
        if (FMenuBar) FMenuBar->SetMenu(nullptr);
        if (FMenuBar) FMenuBar->SetVisible(false);
        return;
    }
    if (!FMenuBar) {
        FMenuBar = new TMenuBar(this);
        FMenuBar->SetName("MenuBar");
        // Above every other bar along the top.
        FMenuBar->SetBounds(0, -FMenuBar->GetHeight(), GetClientWidth(), FMenuBar->GetHeight());
        FMenuBar->SetAlign(alTop);
        FMenuBar->SetParent(this);
    }
    FMenuBar->SetMenu(Value);
    FMenuBar->SetVisible(true);
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC) {
    PaintOnCanvas(FCanvas, DC, [this] { Paint(); });
}

// ------------------------------------------------------------------ screen
TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner), FHintFont(new TFont) {}

TScreen::~TScreen() {
    for (auto& Entry : FCursorList)
        DestroyIcon(Entry.second);
    delete FHintFont;
}

void TScreen::AddForm(TCustomForm* Form) {
    FForms.push_back(Form);
}

// Called from the form's destructor: no pointer to the form, or to a control inside it, may stay
// in the screen's fields.
void TScreen::RemoveForm(TCustomForm* Form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    // The idle pass must not keep it among the forms it updates.
    TWinControl::NoteShowingChanged();
    if (FFocusedForm == Form) FFocusedForm = nullptr;
    if (FActiveForm == Form) FActiveForm = nullptr;
    if (FActiveControl && GetParentForm(FActiveControl) == Form) FActiveControl = nullptr;
}

TCustomForm* TScreen::GetForms(Integer Index) const {
    if (Index < 0 || Index >= GetFormCount()) throw EListError("List index out of bounds (%d)", {Index});
    return FForms[static_cast<std::size_t>(Index)];
}

// Cursors set by the program are looked up first, so they can also take the place of a stock one.
HCURSOR TScreen::GetCursors(Integer Index) {
    for (auto& [Id, H] : FCursorList)
        if (Id == Index) return H;
    // The stock cursors; crNone has none, and an unknown index shows the arrow.
    switch (Index) {
    case crNone:
        return nullptr;
    case crIBeam:
        return LoadCursorA(nullptr, IDC_IBEAM);
    case crHourGlass:
    case crSQLWait:
        return LoadCursorA(nullptr, IDC_WAIT);
    case crAppStart:
        return LoadCursorA(nullptr, IDC_APPSTARTING);
    case crCross:
        return LoadCursorA(nullptr, IDC_CROSS);
    case crSizeNWSE:
        return LoadCursorA(nullptr, IDC_SIZENWSE);
    case crSizeNESW:
        return LoadCursorA(nullptr, IDC_SIZENESW);
    case crSizeWE:
    case crHSplit:
        return LoadCursorA(nullptr, IDC_SIZEWE);
    case crSizeNS:
    case crVSplit:
        return LoadCursorA(nullptr, IDC_SIZENS);
    case crSizeAll:
        return LoadCursorA(nullptr, IDC_SIZEALL);
    case crUpArrow:
        return LoadCursorA(nullptr, IDC_UPARROW);
    case crNo:
    case crNoDrop:
        return LoadCursorA(nullptr, IDC_NO);
    case crHandPoint:
        return LoadCursorA(nullptr, IDC_HAND);
    case crHelp:
        return LoadCursorA(nullptr, IDC_HELP);
    default:
        return LoadCursorA(nullptr, IDC_ARROW);
    }
}

void TScreen::SetCursors(Integer Index, HCURSOR Handle) {
    // The screen owns what it is given: a replaced cursor is destroyed, and
    // null gives the index its stock cursor back.
    for (auto It = FCursorList.begin(); It != FCursorList.end(); ++It)
        if (It->first == Index) {
            // Setting the same handle again must not destroy it, as the lines below would.
            if (It->second == Handle) return;
            DestroyIcon(It->second);
            if (Handle)
                It->second = Handle;
            else
                FCursorList.erase(It);
            // Leaves at once, because the erase has made the iterator unusable.
            return;
        }
    if (Handle) FCursorList.push_back({Index, Handle});
}

void TScreen::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    if (Value == crDefault) {
        // Each control's own cursor again: the window under the mouse sets it.
        TPoint P{0, 0};
        GetCursorPos(&P);
        if (HWND W = WindowFromPoint(P)) {
            // Asks the window which part of it lies under the mouse and passes the answer on in
            // WM_SETCURSOR, as a real mouse move would. Without this the old cursor would stay
            // until the mouse moved. With no window there, the code falls through to the arrow.
            LRESULT Code =
                SendMessageA(W, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(P.x), static_cast<WORD>(P.y)));
            SendMessageA(W, WM_SETCURSOR, reinterpret_cast<WPARAM>(W),
                         MAKELPARAM(static_cast<WORD>(Code), WM_MOUSEMOVE));
            return;
        }
    }
    ::SetCursor(GetCursors(Value));
}

Integer TScreen::GetWidth() const {
    return GetSystemMetrics(SM_CXSCREEN);
}
Integer TScreen::GetHeight() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

TRect TScreen::GetWorkAreaRect() const {
    // Filled with the whole screen first, so this is what remains if the system call fails.
    TRect R{0, 0, GetWidth(), GetHeight()};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &R, 0);
    return R;
}

TRect TScreen::GetDesktopRect() const {
    return TRect{0, 0, GetWidth(), GetHeight()};
}

const std::vector<AnsiString>& TScreen::GetFonts() {
    if (FFonts.empty()) {
        for (const char* F :
             {"Arial", "Courier New", "MS Sans Serif", "Tahoma", "Times New Roman", "Verdana"})
            FFonts.push_back(F);
    }
    return FFonts;
}

// ------------------------------------------------------------------ application
TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
    // Routes errors raised in window procedures and timers to this object's HandleException.
    ApplicationHandleException = HandleWindowException;
}

TApplication::~TApplication() {
    // The forms go first (they are owned), then the hidden window.
    CancelHint();
    DestroyComponents();
    StopHintTimer();
    if (FHandle) DeallocateHWnd(FHandle);
    // Another handler installed in the meantime is left in place.
    if (ApplicationHandleException == HandleWindowException) ApplicationHandleException = nullptr;
}

// Window procedure of the hidden application window. Hooks see a message first, and one that
// returns true ends it with its own result. The catch below reports errors here, instead of
// letting them unwind through the system's call.
LRESULT TApplication::AppWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Application) {
        TMessage M;
        M.Msg = Msg;
        M.WParam = WParam;
        M.LParam = LParam;
        // A copy: a hook may unhook itself.
        std::vector<TWindowHook> Hooks = Application->FWindowHooks;
        for (auto& Hook : Hooks)
            if (Hook(M)) return M.Result;
        try {
            switch (Msg) {
            case WM_TIMER:
                if (WParam == HintTimerId) {
                    Application->HintTimerExpired();
                    return 0;
                }
                break;
            case WM_ACTIVATEAPP:
                Application->WMActivateApp(M);
                return 0;
            case CM_ACTIONEXECUTE:
            case CM_ACTIONUPDATE:
                return Application->DispatchAction(Msg, reinterpret_cast<TBasicAction*>(LParam)) ? 1 : 0;
            default:
                break;
            }
        } catch (...) {
            Application->HandleException(Application);
            return 0;
        }
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// Each top-level form forwards the message, so repeats of the known state are ignored and the
// events fire once per change.
void TApplication::WMActivateApp(TMessage& M) {
    bool Active = M.WParam != 0;
    if (Active == FActive) return;
    FActive = Active;
    if (!Active) CancelHint();
    TNotifyEvent& Event = Active ? OnActivate : OnDeactivate;
    if (Event) Event(this);
}

HWND TApplication::GetHandle() {
    // Made on first use; hints, hooks and the forms' activation notices then share this one
    // window.
    if (!FHandle) FHandle = AllocateHWnd(AppWndProc);
    return FHandle;
}

void TApplication::HookMainWindow(const TWindowHook& Hook) {
    FWindowHooks.push_back(Hook);
}

void TApplication::UnhookMainWindow(const TWindowHook& Hook) {
    auto It = std::find(FWindowHooks.begin(), FWindowHooks.end(), Hook);
    if (It != FWindowHooks.end()) FWindowHooks.erase(It);
}

void TApplication::Initialize() {}

AnsiString TApplication::GetTitle() const {
    if (!FTitle.empty()) return FTitle;
    // The program's name without directory and extension.
    AnsiString Name = ExtractFileName(ParamStr(0));
    AnsiString Ext = ExtractFileExt(Name);
    // The extension includes its dot: "Backup.exe" has 10 characters, less 4 leaves "Backup".
    return Name.substr(0, Name.size() - Ext.size());
}

// The first form created becomes the main form, and later ones do not replace it. It is set before
// AfterConstruction, so OnCreate can already see it.
void TApplication::FormCreated(TCustomForm* Form) {
    if (!Form) {
        FMainForm = nullptr;
        return;
    }
    if (!FMainForm) FMainForm = Form;
    Form->AfterConstruction();
}

void TApplication::CreateForm(TFormClass FormClass, TCustomForm*& Reference) {
    TComponent* C = FormClass->Create(this);
    // Set before FormCreated runs OnCreate, whose handler may use the form's variable. A class
    // that is no form leaves null here, and its object is freed.
    Reference = dynamic_cast<TCustomForm*>(C);
    if (!Reference) {
        if (C) C->Free();
        throw EInvalidOperation("Cannot create form");
    }
    FormCreated(Reference);
}

// An error ends the message that raised it, not the loop. Without a main form, the run ends once
// the screen has no forms left.
void TApplication::Run() {
    FRunning = true;
    if (FMainForm && FShowMainForm) FMainForm->Show();
    while (!FTerminate) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
        if (!FMainForm && FRunning && Screen && Screen->GetFormCount() == 0) break;
    }
    FRunning = false;
}

void TApplication::Terminate() {
    // The flag ends the loops that test it; the quit message wakes one that is waiting for input.
    FTerminate = true;
    PostQuitMessage(0);
}

// Offers a key to the control that should get it, as a CN_ message, before it is translated. A
// nonzero answer means the key is used up. Keys for windows that are not ours take the normal way.
bool TApplication::IsKeyMsg(MSG& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_ESCAPE && GetDragObject()) {
        // Esc ends a drag without a drop; the focused control never sees it.
        CancelDrag();
        return true;
    }
    HWND Wnd = GetCapture();
    // The window holding the mouse capture comes first, as during a drag.
    if (!Wnd) Wnd = Msg.hwnd;
    if (!FindControl(Wnd)) return false;
    return SendMessageA(Wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

// True means that a message was taken from the queue, quit included; false means the queue was
// empty, which is when HandleMessage goes idle.
bool TApplication::ProcessMessage(MSG& Msg) {
    if (!PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        FTerminate = true;
        return true;
    }
    DeliverMessage(Msg);
    return true;
}

void TApplication::DeliverMessage(MSG& Msg) {
    bool Handled = false;
    if (OnMessage) OnMessage(Msg, Handled);
    // Runs even when OnMessage has handled the message, so that a hint still goes away.
    IsHintMsg(Msg);
    if (!Handled && !IsKeyMsg(Msg)) {
        // Translation is what makes the character messages, so a key taken by IsKeyMsg produces no
        // character.
        TranslateMessage(&Msg);
        DispatchMessageA(&Msg);
    }
}

TControl* TApplication::DoMouseIdle() {
    // The control under the mouse: enter and leave notices.
    TPoint P{0, 0};
    GetCursorPos(&P);
    // Only a window of ours directly under the mouse counts, so the window
    // search is done once rather than again for the drag target.
    TControl* Control = nullptr;
    if (TWinControl* Win = FindControl(WindowFromPoint(P))) {
        // A windowless control at the point comes before the window that holds it.
        Control = Win->ControlAtPos(Win->ScreenToClient(P), true);
        if (!Control) Control = Win;
    }
    if (Control && Control->IsDesigning()) Control = nullptr;
    UpdateMouseControl(Control);
    return Control;
}

// Runs when the queue is empty: mouse enter and leave, the long hint, OnIdle, the actions, calls
// queued by other threads, then sleep. A handler that clears Done skips the action update and the
// wait, so it is called again at once while no messages come.
void TApplication::Idle(const MSG&) {
    TControl* Control = DoMouseIdle();
    if (FShowHint && !GetMouseControl()) CancelHint();
    SetHint(GetLongHint(HintOf(Control)));
    bool Done = true;
    try {
        if (OnIdle) OnIdle(this, Done);
        if (Done) DoActionIdle();
    } catch (...) {
        HandleException(this);
    }
    CheckSynchronize();
    // No wait after Terminate, or the loop might not get to test its flag.
    if (Done && !FTerminate) WaitMessage();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FHintWindow) FHintWindow = nullptr;
}

// --- hints
void TApplication::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    if (!Value) {
        CancelHint();
        FreeAndNil(FHintWindow);
    }
}

void TApplication::SetHintColor(TColor Value) {
    FHintColor = Value;
    if (FHintWindow) FHintWindow->SetColor(Value);
}

void TApplication::SetHint(const AnsiString& Value) {
    if (FHint == Value) return;
    FHint = Value;
    if (OnHint) OnHint(this);
}

// Both modes use the one timer id, so starting one replaces the other, and FTimerMode tells the
// expiry what to do. Without a timer the hint is given up.
void TApplication::StartHintTimer(Integer Value, THintTimerMode TimerMode) {
    StopHintTimer();
    if (SetTimer(GetHandle(), HintTimerId, static_cast<UINT>(std::max(0, Value)), nullptr) == 0) {
        CancelHint();
        return;
    }
    FTimerMode = TimerMode;
    FHintTimerRunning = true;
}

void TApplication::StopHintTimer() {
    if (!FHintTimerRunning) return;
    FHintTimerRunning = false;
    if (FHandle) KillTimer(FHandle, HintTimerId);
}

void TApplication::HintTimerExpired() {
    // System timers repeat; stopping it first makes this one fire once.
    StopHintTimer();
    if (FTimerMode == tmHide) {
        HideHint();
        return;
    }
    TPoint P{0, 0};
    GetCursorPos(&P);
    ActivateHint(P);
}

void TApplication::HideHint() {
    if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->GetHandle()))
        ShowWindow(FHintWindow->GetHandle(), SW_HIDE);
}

// FHintControl marks a hint that is shown or pending, and without one there is nothing to undo.
// Clearing FHintActive makes the next hint wait the full pause.
void TApplication::CancelHint() {
    if (!FHintControl) return;
    HideHint();
    FHintControl = nullptr;
    FHintActive = false;
    FHintCursorRect = TRect{0, 0, 0, 0};
    StopHintTimer();
}

// Starts the countdown for a control's hint; HintTimerExpired later leads to ActivateHint. Moves
// within the rectangle of the current hint change nothing.
void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    // A windowless control off every parent has no place on the screen.
    if (!Control || (!Control->GetParent() && !dynamic_cast<TWinControl*>(Control))) return;
    TPoint P = Control->ClientToScreen(SmallPointToPoint(Message.LParam));
    TControl* NewHintControl = HintControlOf(FindDragTarget(P, true));
    if (!NewHintControl) {
        CancelHint();
        return;
    }
    if (NewHintControl == FHintControl && PtInRect(&FHintCursorRect, P)) return;
    // Once a hint has shown, the next one follows after the short pause.
    bool WasHintActive = FHintActive;
    Integer Pause = WasHintActive ? FHintShortPause : FHintPause;
    // The control gets a pointer to the pause and may change it.
    NewHintControl->Perform(CM_HINTSHOWPAUSE, WasHintActive ? 1 : 0, reinterpret_cast<LPARAM>(&Pause));
    CancelHint();
    // CancelHint has just cleared this, but ActivateHint or the next move still has to know that
    // hints were showing.
    FHintActive = WasHintActive;
    FHintControl = NewHintControl;
    StartHintTimer(Pause, tmShow);
}

void TApplication::ActivateHint(TPoint CursorPos) {
    FHintActive = false;
    // The mouse may have moved on while the timer ran, so the control under it is looked up again.
    if (!FShowHint || !FHintControl || FHintControl != HintControlOf(FindDragTarget(CursorPos, false))) {
        CancelHint();
        return;
    }
    TControl* Control = FHintControl;
    THintInfo HintInfo;
    HintInfo.HintControl = Control;
    HintInfo.HintPos = TPoint{CursorPos.x, CursorPos.y + HintCursorMargin};
    HintInfo.HintMaxWidth = Screen ? Screen->GetWidth() : GetSystemMetrics(SM_CXSCREEN);
    HintInfo.HintColor = FHintColor;
    // The whole control, in its client coordinates.
    TPoint ClientOrigin = Control->GetClientOrigin();
    TPoint ParentOrigin = Control->GetParent() ? Control->GetParent()->GetClientOrigin() : TPoint{0, 0};
    HintInfo.CursorRect = Control->GetBoundsRect();
    // The bounds are in the parent's coordinates. With the parent's origin at (10, 10) and a
    // borderless control at (5, 5), the control's origin is (15, 15), and the shift of -5 brings
    // its corner to (0, 0).
    OffsetRect(&HintInfo.CursorRect, ParentOrigin.x - ClientOrigin.x, ParentOrigin.y - ClientOrigin.y);
    HintInfo.CursorPos = Control->ScreenToClient(CursorPos);
    HintInfo.HintStr = GetShortHint(HintOf(Control));
    HintInfo.ReshowTimeout = 0;
    HintInfo.HideTimeout = FHintHidePause;
    HintInfo.HintWindowClass = HintWindowClass;
    HintInfo.HintData = nullptr;
    // A control answers 0 to allow the hint and may change the fields through the pointer;
    // OnShowHint then has the last word.
    bool CanShow = Control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&HintInfo)) == 0;
    if (CanShow && OnShowHint) OnShowHint(HintInfo.HintStr, CanShow, HintInfo);
    // A handler may have freed or moved the control meanwhile.
    if (FHintControl != Control) return;
    // The mouse may move inside the cursor rectangle without a new hint.
    TPoint TL = Control->ClientToScreen(TPoint{HintInfo.CursorRect.Left, HintInfo.CursorRect.Top});
    TPoint BR = Control->ClientToScreen(TPoint{HintInfo.CursorRect.Right, HintInfo.CursorRect.Bottom});
    FHintCursorRect = TRect{TL.x, TL.y, BR.x, BR.y};
    FHintActive = CanShow;
    if (FHintActive && !HintInfo.HintStr.empty()) {
        THintWindowClass Class = HintInfo.HintWindowClass ? HintInfo.HintWindowClass : HintWindowClass;
        // The window is reused from hint to hint and replaced when another class is asked for. A
        // class that is no hint window is freed, and the plain one is used.
        if (!FHintWindow || FHintWindow->ClassType() != Class) {
            FreeAndNil(FHintWindow);
            TComponent* C = Class->Create(this);
            FHintWindow = dynamic_cast<THintWindow*>(C);
            if (!FHintWindow) {
                if (C) C->Free();
                FHintWindow = new THintWindow(this);
            }
            // The window goes with the application's components; it says so.
            FHintWindow->FreeNotification(this);
        }
        FHintWindow->SetBiDiMode(Control->GetBiDiMode());
        TRect R = FHintWindow->CalcHintRect(HintInfo.HintMaxWidth, HintInfo.HintStr, HintInfo.HintData);
        OffsetRect(&R, HintInfo.HintPos.x, HintInfo.HintPos.y);
        FHintWindow->SetColor(HintInfo.HintColor);
        FHintWindow->ActivateHintData(R, HintInfo.HintStr, HintInfo.HintData);
        // A reshow time wins over the hide time, as there is a single timer for both.
        if (HintInfo.ReshowTimeout > 0)
            StartHintTimer(HintInfo.ReshowTimeout, tmShow);
        else if (HintInfo.HideTimeout > 0)
            StartHintTimer(HintInfo.HideTimeout, tmHide);
        return;
    }
    HideHint();
    if (HintInfo.ReshowTimeout > 0) StartHintTimer(HintInfo.ReshowTimeout, tmShow);
}

// False on each path: the message may end the hint but still goes on to its window.
bool TApplication::IsHintMsg(MSG& Msg) {
    if (FHintWindow && FHintWindow->IsHintMsg(Msg)) CancelHint();
    return false;
}

// --- actions
bool TApplication::ExecuteAction(TBasicAction* Action) {
    bool Handled = false;
    if (OnActionExecute) OnActionExecute(Action, Handled);
    return Handled;
}

bool TApplication::UpdateAction(TBasicAction* Action) {
    bool Handled = false;
    if (OnActionUpdate) OnActionUpdate(Action, Handled);
    return Handled;
}

// Offers the action to the active form, then to the main form if that is another one.
bool TApplication::DispatchAction(UINT Msg, TBasicAction* Action) {
    if (!Action) return false;
    TCustomForm* Form = Screen ? Screen->GetActiveForm() : nullptr;
    LPARAM LP = reinterpret_cast<LPARAM>(Action);
    bool Result = (Form && Form->Perform(Msg, 0, LP) == 1) ||
                  (FMainForm && FMainForm != Form && FMainForm->Perform(Msg, 0, LP) == 1);
    if (!Result)
        if (auto* A = dynamic_cast<TCustomAction*>(Action))
            if (A->GetEnabled() && A->GetDisableIfNoHandler()) A->SetEnabled(A->GetOnExecute().Assigned());
    return Result;
}

void TApplication::DoActionIdle() {
    if (!Screen) return;
    // This runs each time the program goes idle, on caches the wait has
    // cooled, and asking each form whether it shows touches each form: the
    // forms are asked again only when one came, went, showed or hid.
    if (!FIdleFormsKnown || FIdleFormsStamp != TWinControl::GetShowingStamp()) {
        FIdleForms.clear();
        for (Integer I = 0; I < Screen->GetFormCount(); ++I)
            if (TCustomForm* F = Screen->GetForms(I); F->GetShowing()) FIdleForms.push_back(F);
        FIdleFormsStamp = TWinControl::GetShowingStamp();
        FIdleFormsKnown = true;
    }
    const UInt64 Stamp = FIdleFormsStamp;
    // By index, and each form read again: an update may run a nested pass
    // that finds the forms anew.
    for (size_t I = 0; I < FIdleForms.size(); ++I) {
        TCustomForm* F = FIdleForms[I];
        // An update may free or hide a form: once one has changed anything,
        // only the forms still on the screen and showing count.
        if (TWinControl::GetShowingStamp() != Stamp) {
            bool Alive = false;
            // Just compares the pointer: a freed form must not be touched until the screen has
            // confirmed that it still exists.
            for (Integer J = 0; J < Screen->GetFormCount() && !Alive; ++J)
                Alive = Screen->GetForms(J) == F;
            if (!Alive || !F->GetShowing()) continue;
        }
        // Forms disabled behind a modal one are not updated.
        if (F->HandleAllocated() && IsWindowVisible(F->GetHandle()) && IsWindowEnabled(F->GetHandle()))
            F->UpdateActions();
    }
}

void TApplication::HandleMessage() {
    // Serving a close request counts as the whole step, and the caller's loop tests its flags
    // before the next message.
    if (ServeCloseRequest()) return;
    MSG Msg;
    if (!ProcessMessage(Msg)) Idle(Msg);
}

// Empties the queue without going idle, so a long task can call it and not be held in the wait.
void TApplication::ProcessMessages() {
    MSG Msg;
    while (ProcessMessage(Msg)) {
        if (Msg.message == WM_QUIT) {
            // The quit belongs to the loop that runs the application.
            PostQuitMessage(static_cast<int>(Msg.wParam));
            break;
        }
    }
}

// Rethrows the current exception to sort it by type, so it works only inside a catch block. The
// special kinds stand before the general ones, as the first match wins. A thrown value of another
// kind passes through to the caller.
void TApplication::HandleException(TObject* Sender) {
    try {
        throw;
    } catch (EUnansweredDialog&) {
        // A dialog without a scripted answer must fail the run, not be shown.
        throw;
    } catch (EAbort&) {
        // A silent exception: it ends what raised it and shows nothing.
    } catch (Exception& E) {
        if (OnException)
            OnException(Sender, E);
        else
            ShowException(E);
    } catch (std::exception& E) {
        Exception Wrapped(E.what());
        if (OnException)
            OnException(Sender, Wrapped);
        else
            ShowException(Wrapped);
    }
}

void TApplication::ShowException(const Exception& E) {
    AnsiString Msg = E.GetMessage();
    // Letters and digits sort above '.', so "File not found" gets a full stop, while texts ending
    // in '.' or '!' stay as they are. The unsigned cast keeps bytes from 0x80 up on the upper side
    // too.
    if (!Msg.empty() && static_cast<unsigned char>(Msg.back()) > '.') Msg += '.';
    MessageBox(Msg, GetTitle(), MB_OK | MB_ICONSTOP);
}

Integer TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
    return MessageBoxText(Text, Caption, Flags);
}

// Minimising tells the application's window too (WM_SIZE, SIZE_MINIMIZED),
// as its hooks expect; the main form's own SC_MINIMIZE command comes here.
void TApplication::Minimize() {
    // Already minimised means nothing to do, so the message and the event come once per change.
    if (!FMainForm || !FMainForm->HandleAllocated() || IsIconic(FMainForm->GetHandle())) return;
    ShowWindow(FMainForm->GetHandle(), SW_MINIMIZE);
    SendMessageA(GetHandle(), WM_SIZE, SIZE_MINIMIZED, 0);
    if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
    if (!FMainForm || !FMainForm->HandleAllocated() || !IsIconic(FMainForm->GetHandle())) return;
    ShowWindow(FMainForm->GetHandle(), SW_RESTORE);
    // The control that last had the focus gets it back before OnRestore runs.
    if (Screen && Screen->GetActiveControl() && Screen->GetActiveControl()->HandleAllocated())
        ::SetFocus(Screen->GetActiveControl()->GetHandle());
    if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
    if (FMainForm && FMainForm->HandleAllocated()) SetForegroundWindow(FMainForm->GetHandle());
}

namespace {
// Registered as a finder of global components, so that a form can be found by its name, without
// regard to case.
TComponent* FindScreenForm(const AnsiString& Name) {
    if (!Screen || Name.empty()) return nullptr;
    for (Integer I = 0; I < Screen->GetFormCount(); ++I)
        if (TCustomForm* Form = Screen->GetForms(I); SameText(Form->GetName(), Name)) return Form;
    return nullptr;
}
} // namespace

// May be called again: what already exists is kept, and the finder is registered together with the
// screen.
void InitApplication() {
    if (!Screen) {
        Screen = new TScreen(nullptr);
        RegisterFindGlobalComponentProc(&FindScreenForm);
    }
    if (!Application) Application = new TApplication(nullptr);
}

void DoneApplication() {
    TApplication* A = Application;
    Application = nullptr;
    if (A) {
        Application = A;
        // The forms go while Application and Screen are still set, because their destructors use
        // both. The screen is deleted last.
        A->DestroyComponents();
        Application = nullptr;
        delete A;
    }
    TScreen* S = Screen;
    if (S) UnregisterFindGlobalComponentProc(&FindScreenForm);
    Screen = nullptr;
    delete S;
}

/*
 * Saves a form's position, size, window state and active control in an application storage,
 * restores them when the form is first shown, and enforces size limits or a resize lock. Loaded
 * puts the component in front of the form's OnShow, OnCloseQuery and OnDestroy, and these handlers
 * lead to RestoreLayout and SaveLayout, which use the free routines StoreWindowPlacement and
 * LoadWindowPlacement. FRestored and FSaved keep the handlers from repeating work. Separately,
 * changes to the limits or the lock go through UpdateHook, which hooks the form's window procedure
 * only while WndMessage has something to enforce.
 */
#include "support/JvFormPlacement.h"

#include "corelib/JvCommonUtils.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "support/JvAppStorage.h"
#include "support/JvControlUtils.h"
#include "support/JvWndProcHook.h"

#include <algorithm>

// --- the plain routines ---

namespace {

// Tells SetWindowPlacement to honour ptMinPosition, which it otherwise ignores.
constexpr UINT WPF_SETMINPOSITION = 1;

// Gives "(1920x1080)" on a screen of that size, so that each resolution keeps its own stored
// position. Without a Screen object it gives "(0x0)".
AnsiString ScreenSuffix() {
    return Format("(%dx%d)", {Screen ? Screen->GetWidth() : 0, Screen ? Screen->GetHeight() : 0});
}

Integer ScreenPixelsPerInch() {
    return Screen ? Screen->GetPixelsPerInch() : 96;
}

// Field N (1-based) of a position text, words separated by commas or blanks.
Integer PosField(const AnsiString& Text, Integer N, Integer Default) {
    // With "100,50,500,350", field 3 gives 500. A field that is missing or not a number gives
    // Default.
    Integer V;
    return TryStrToInt(ExtractWordFromText(N, Text, CharSetOf(", ")), V) ? V : Default;
}

// Also true while no main form is known yet, so a form restored that early is treated as the main
// one.
bool IsMainForm(TCustomForm* Form) {
    return !Application || !Application->GetMainForm() || Application->GetMainForm() == Form;
}

} // namespace

// Options holding nothing but fpActiveControl have no window data to save; the active control is
// written by WriteLayoutValues.
void StoreWindowPlacement(TCustomForm* Form, TJvCustomAppStorage* Store, const AnsiString& Path,
                          TPlacementOptions Options) {
    if (!Form || !Store || Options == TPlacementOptions{fpActiveControl}) return;
    WINDOWPLACEMENT P{};
    // GetWindowPlacement requires the length to be filled in beforehand.
    P.length = sizeof(P);
    GetWindowPlacement(Form->GetHandle(), &P);
    // Minimizing the application need not minimize the main form's own window, so the placement
    // alone would not report it.
    if (Application && Application->GetMainForm() == Form && IsApplicationMinimized())
        P.showCmd = SW_SHOWMINIMIZED;
    if (Form->GetFormStyle() == fsMDIChild && Form->GetWindowState() == wsMinimized)
        P.flags |= WPF_SETMINPOSITION;
    if (Options.Contains(fpState)) Store->WriteInteger(JoinStoragePaths({Path, "ShowCmd"}), P.showCmd);
    if (Options.Contains(fpSize) || Options.Contains(fpLocation)) {
        Store->WriteInteger(JoinStoragePaths({Path, "Flags"}), P.flags);
        Store->WriteInteger(JoinStoragePaths({Path, "PixelsPerInch"}), ScreenPixelsPerInch());
        const AnsiString MinMax = Format(
            "%d,%d,%d,%d", {P.ptMinPosition.X, P.ptMinPosition.Y, P.ptMaxPosition.X, P.ptMaxPosition.Y});
        const TRect& R = P.rcNormalPosition;
        const AnsiString Norm = Format("%d,%d,%d,%d", {R.Left, R.Top, R.Right, R.Bottom});
        // Written twice: under the key of the present resolution, and under the plain key that
        // LoadWindowPlacement falls back to on a resolution without its own entry.
        for (const AnsiString& Suffix : {ScreenSuffix(), AnsiString()}) {
            Store->WriteString(JoinStoragePaths({Path, "MinMaxPos" + Suffix}), MinMax);
            Store->WriteString(JoinStoragePaths({Path, "NormPos" + Suffix}), Norm);
        }
    }
}

// Starts from the window's present placement and overwrites only the parts that Options names and
// the storage holds. The position and size come first, the window state last.
void LoadWindowPlacement(TCustomForm* Form, TJvCustomAppStorage* Store, const AnsiString& Path,
                         TPlacementOptions Options) {
    if (!Form || !Store || Options == TPlacementOptions{fpActiveControl}) return;
    WINDOWPLACEMENT P{};
    P.length = sizeof(P);
    GetWindowPlacement(Form->GetHandle(), &P);
    // Keeps SetWindowPlacement from showing a form that is still hidden.
    if (!IsWindowVisible(Form->GetHandle())) P.showCmd = SW_HIDE;
    const bool Size = Options.Contains(fpSize), Location = Options.Contains(fpLocation);
    if (Size || Location) {
        P.flags = static_cast<UINT>(
            Store->ReadInteger(JoinStoragePaths({Path, "Flags"}), static_cast<Integer>(P.flags)));
        // Prefers the entry saved at this resolution and falls back to the plain one.
        auto Key = [&](const AnsiString& Name) {
            const AnsiString Suffixed = JoinStoragePaths({Path, Name + ScreenSuffix()});
            return Store->ValueStored(Suffixed) ? Suffixed : JoinStoragePaths({Path, Name});
        };
        const AnsiString MinMaxKey = Key("MinMaxPos"), NormKey = Key("NormPos");
        const bool HasMinMax = Store->ValueStored(MinMaxKey), HasNorm = Store->ValueStored(NormKey);
        if (HasMinMax) {
            const AnsiString T = Store->ReadString(MinMaxKey, "");
            // The text holds the minimized position in fields 1 and 2, which belongs to the
            // location, and the maximized position in fields 3 and 4, which goes with the size.
            if (Location) P.ptMinPosition = Point(PosField(T, 1, 0), PosField(T, 2, 0));
            if (Size) P.ptMaxPosition = Point(PosField(T, 3, 0), PosField(T, 4, 0));
        }
        if (HasNorm) {
            const AnsiString T = Store->ReadString(NormKey, "");
            TRect& R = P.rcNormalPosition;
            const Integer L = Form->GetLeft(), Tp = Form->GetTop();
            // The stored corners are turned into a width and height, so that size and location can
            // be restored separately. With "100,50,500,350" and a form at (10,20), restoring the
            // size alone gives (10,20)-(410,320). Restoring the location alone puts the form at
            // (100,50) with its present size.
            R.Left = Location ? PosField(T, 1, L) : L;
            R.Top = Location ? PosField(T, 2, Tp) : Tp;
            if (Size) {
                R.Right = R.Left + (PosField(T, 3, Form->GetWidth()) - PosField(T, 1, L));
                R.Bottom = R.Top + (PosField(T, 4, Form->GetHeight()) - PosField(T, 2, Tp));
            } else {
                R.Right = R.Left + Form->GetWidth();
                R.Bottom = R.Top + Form->GetHeight();
            }
        }
        // A placement saved at another pixel density is skipped, because its pixel sizes would not
        // fit. If no density is stored, the present one is assumed and the test passes.
        const Integer Ppi =
            Store->ReadInteger(JoinStoragePaths({Path, "PixelsPerInch"}), ScreenPixelsPerInch());
        if ((HasMinMax || HasNorm) && Ppi == ScreenPixelsPerInch() &&
            P.rcNormalPosition.Left < P.rcNormalPosition.Right) {
            if (!Form->IsDesigning()) {
                // Flagged as designing, so that changing the position moves nothing.
                Form->SetComponentStateFlag(csDesigning, true);
                TPosition Pos = Form->GetPosition();
                // The form's Position must not undo what was restored. With both parts restored it
                // becomes poDesigned. With the location alone, poDefault becomes
                // poDefaultSizeOnly, leaving the size to Windows, and other values become
                // poDesigned. With the size alone, poDefault becomes poDefaultPosOnly and other
                // values stay.
                if (Size && Location)
                    Pos = poDesigned;
                else if (Location)
                    Pos = Pos == poDefault ? poDefaultSizeOnly : (Pos == poDesigned ? Pos : poDesigned);
                else if (Pos == poDefault)
                    Pos = poDefaultPosOnly;
                Form->SetPosition(Pos);
                Form->SetComponentStateFlag(csDesigning, false);
            }
            SetWindowPlacement(Form->GetHandle(), &P);
            // A window in its normal state (hidden ones too) stands at its
            // normal rectangle; the form's bounds say so at once.
            if (!IsIconic(Form->GetHandle()) && !IsZoomed(Form->GetHandle())) {
                const TRect& R = P.rcNormalPosition;
                Form->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
            }
        }
    }
    if (Options.Contains(fpState)) {
        const bool Main = IsMainForm(Form);
        // The state used when no usable command is stored: a main form starts maximized if it is
        // an MDI form, or a normal form whose Position is poDefault; other forms start normal.
        TWindowState State = Main && (Form->GetFormStyle() == fsMDIForm ||
                                      (Form->GetFormStyle() == fsNormal && Form->GetPosition() == poDefault))
                                 ? wsMaximized
                                 : wsNormal;
        // The stored values are Win32 SW_ show commands: 1, 5 and 9 show or restore, 2, 6 and 7
        // minimize, 3 maximizes. Others, including the default 0 for a missing entry, keep the
        // state chosen above.
        switch (Store->ReadInteger(JoinStoragePaths({Path, "ShowCmd"}), 0)) {
        case 1:
        case 5:
        case 9:
            State = wsNormal;
            break;
        case 2:
        case 6:
        case 7:
            State = wsMinimized;
            break;
        case 3:
            State = wsMaximized;
            break;
        default:
            break;
        }
        // A minimized main form means a minimized application, so the form itself is set to normal
        // and the application window receives the command. The form then comes back in its normal
        // state.
        if (State == wsMinimized && Main) {
            Form->SetWindowState(wsNormal);
            if (Application) SendMessageA(Application->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return;
        }
        Form->SetWindowState(State);
    }
    // Paints what is pending at once instead of waiting for the message loop.
    if (Form->HandleAllocated()) UpdateWindow(Form->GetHandle());
}

// --- limits ---

void TJvWinMinMaxInfo::Published(TPublisher& P) {
    using M = TJvWinMinMaxInfo;
    // Zero means that a limit is not set, and as the declared default it is not streamed.
    P.Prop("MaxPosLeft", &M::GetMaxPosLeft, &M::SetMaxPosLeft).Default(0);
    P.Prop("MaxPosTop", &M::GetMaxPosTop, &M::SetMaxPosTop).Default(0);
    P.Prop("MaxSizeHeight", &M::GetMaxSizeHeight, &M::SetMaxSizeHeight).Default(0);
    P.Prop("MaxSizeWidth", &M::GetMaxSizeWidth, &M::SetMaxSizeWidth).Default(0);
    P.Prop("MaxTrackHeight", &M::GetMaxTrackHeight, &M::SetMaxTrackHeight).Default(0);
    P.Prop("MaxTrackWidth", &M::GetMaxTrackWidth, &M::SetMaxTrackWidth).Default(0);
    P.Prop("MinTrackHeight", &M::GetMinTrackHeight, &M::SetMinTrackHeight).Default(0);
    P.Prop("MinTrackWidth", &M::GetMinTrackWidth, &M::SetMinTrackWidth).Default(0);
}

// Copies the values directly rather than through SetValue, so the owner is told once and not for
// each limit. A source of another type is left to the base class.
void TJvWinMinMaxInfo::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TJvWinMinMaxInfo*>(Source)) {
        std::copy(std::begin(S->FValues), std::end(S->FValues), std::begin(FValues));
        if (FOwner) FOwner->LimitsChanged();
        return;
    }
    TPersistent::Assign(Source);
}

// True when no limit is set. The window hook and the offset of the maximized frame both depend on
// this.
bool TJvWinMinMaxInfo::DefaultMinMaxInfo() const {
    return std::all_of(std::begin(FValues), std::end(FValues), [](Integer V) { return V == 0; });
}

// An unchanged value returns early, which spares the owner a new window placement and a hook
// update.
void TJvWinMinMaxInfo::SetValue(int Index, Integer Value) {
    if (FValues[Index] == Value) return;
    FValues[Index] = Value;
    if (FOwner) FOwner->LimitsChanged();
}

// --- the placement ---

TJvFormPlacement::TJvFormPlacement(TComponent* AOwner)
    : TJvComponent(AOwner), FMinMaxInfo(std::make_unique<TJvWinMinMaxInfo>(this)),
      FWinHook(new TJvWindowHook(nullptr)) {
    // Only a TForm as owner switches on saving of state, size and location.
    if (dynamic_cast<TForm*>(AOwner)) FOptions = {fpState, fpSize, fpLocation};
    FWinHook->SetAfterMessage(TJvHookMessageEvent(this, &TJvFormPlacement::WndMessage));
}

// The hook goes first, so no window message can reach WndMessage while the rest is taken down. The
// form gets its handlers back only if Loaded took them and the form is not itself being destroyed.
TJvFormPlacement::~TJvFormPlacement() {
    FWinHook->Free();
    TCustomForm* Form = GetForm();
    if (!IsDesigning() && FHandlersTaken && Form && !Form->IsDestroying()) {
        Form->OnShow = FSaveFormShow;
        Form->OnCloseQuery = FSaveFormCloseQuery;
        Form->OnDestroy = FSaveFormDestroy;
    }
    if (FAppStorage) FAppStorage->RemoveFreeNotification(this);
}

void TJvFormPlacement::Published(TPublisher& P) {
    using F = TJvFormPlacement;
    // Streaming leaves out a value equal to its declared default, so each default must match what
    // a new object starts with.
    P.Prop("Active", &F::GetActive, &F::SetActive).Default(true);
    P.Prop("AppStorage", &F::GetAppStorage, &F::SetAppStorage);
    P.Prop("AppStoragePath", &F::GetAppStoragePath, &F::SetAppStoragePath);
    P.Prop("MinMaxInfo", &F::GetMinMaxInfo, &F::SetMinMaxInfo);
    P.Prop("Options", &F::GetOptions, &F::SetOptions);
    P.Prop("PreventResize", &F::GetPreventResize, &F::SetPreventResize).Default(false);
    P.Prop("Version", &F::GetVersion, &F::SetVersion).Default(0);
    P.Prop("VersionCheck", &F::GetVersionCheck, &F::SetVersionCheck).Default(fpvcCheckGreaterEqual);
    P.Prop("BeforeSavePlacement", &F::GetBeforeSavePlacement, &F::SetBeforeSavePlacement);
    P.Prop("OnSavePlacement", &F::GetOnSavePlacement, &F::SetOnSavePlacement);
    P.Prop("AfterSavePlacement", &F::GetAfterSavePlacement, &F::SetAfterSavePlacement);
    P.Prop("BeforeRestorePlacement", &F::GetBeforeRestorePlacement, &F::SetBeforeRestorePlacement);
    P.Prop("OnRestorePlacement", &F::GetOnRestorePlacement, &F::SetOnRestorePlacement);
    P.Prop("AfterRestorePlacement", &F::GetAfterRestorePlacement, &F::SetAfterRestorePlacement);
}

// Null when the owner is not a form, so callers have to test the result.
TCustomForm* TJvFormPlacement::GetForm() const {
    return dynamic_cast<TCustomForm*>(const_cast<TJvFormPlacement*>(this)->GetOwner());
}

bool TJvFormPlacement::GetHooked() const {
    return FWinHook->GetActive() && FWinHook->GetControl();
}

// The storage is not owned. The free notification moves along with the pointer, so that
// Notification can clear it when the storage is destroyed.
void TJvFormPlacement::SetAppStorage(TJvCustomAppStorage* Value) {
    if (Value == FAppStorage) return;
    if (FAppStorage) FAppStorage->RemoveFreeNotification(this);
    FAppStorage = Value;
    if (FAppStorage) FAppStorage->FreeNotification(this);
}

// A non-empty path ends in a backslash: "Main" becomes "Main\", while an empty path stays empty.
// During loading the macro is left alone, and Loaded expands it afterwards.
void TJvFormPlacement::SetAppStoragePath(const AnsiString& Value) {
    FAppStoragePath = Value;
    if (!FAppStoragePath.empty() && FAppStoragePath.back() != '\\') FAppStoragePath += '\\';
    if (!IsLoading()) ExpandFormNameMacro();
}

// Found in any letter case, one occurrence a call: for a form named MainForm, "App\%form_name%\"
// becomes "App\MainForm\". The search runs on an upper-case copy and the replacement on the
// original, so the rest of the path keeps its case. Without a form the macro stays.
void TJvFormPlacement::ExpandFormNameMacro() {
    static const AnsiString Macro = "%FORM_NAME%";
    TCustomForm* Form = GetForm();
    if (!Form) return;
    const AnsiString Upper = UpperCase(FAppStoragePath);
    const size_t At = Upper.find(Macro);
    if (At != AnsiString::npos) FAppStoragePath.replace(At, Macro.size(), Form->GetName());
}

void TJvFormPlacement::Notification(TComponent* AComponent, TOperation Operation) {
    TJvComponent::Notification(AComponent, Operation);
    // From here on the null checks treat the component as having no storage, and reads return
    // their defaults.
    if (Operation == opRemove && FAppStorage && AComponent == static_cast<TComponent*>(FAppStorage))
        FAppStorage = nullptr;
}

void TJvFormPlacement::Loaded() {
    // Read before the inherited call, which ends the loading state. The form's handlers are taken
    // only when this component was being streamed in.
    const bool WasLoading = IsLoading();
    TJvComponent::Loaded();
    if (IsDesigning()) return;
    ExpandFormNameMacro();
    TCustomForm* Form = GetForm();
    if (WasLoading && Form) {
        // By now the streamed handlers of the form are in place, so these copies are the ones to
        // call on and to give back in the destructor.
        FSaveFormShow = Form->OnShow;
        FSaveFormCloseQuery = Form->OnCloseQuery;
        FSaveFormDestroy = Form->OnDestroy;
        Form->OnShow = TNotifyEvent(this, &TJvFormPlacement::FormShow);
        Form->OnCloseQuery = TMethodPtr<void(TObject*, bool&)>(this, &TJvFormPlacement::FormCloseQuery);
        Form->OnDestroy = TNotifyEvent(this, &TJvFormPlacement::FormDestroy);
        FHandlersTaken = true;
        FDefMaximize = Form->GetBorderIcons().Contains(biMaximize);
        if (FPreventResize) ApplyResizeLock();
    }
    UpdateHook();
}

namespace {

// Errors of saving and restoring go to the application and stop nothing.
template <class F> void Guarded(TObject* Sender, F&& Fn) {
    try {
        Fn();
    } catch (const Exception&) {
        // Without an application object there is nobody to report to, so the exception goes on to
        // the caller.
        if (Application)
            Application->HandleException(Sender);
        else
            throw;
    }
}

} // namespace

// Restores before the form's own handler runs, so that handler sees the restored layout. FRestored
// limits this to the first showing, so hiding and showing the form again does not move it.
void TJvFormPlacement::FormShow(TObject* Sender) {
    if (FActive && FAppStorage && !FRestored) Guarded(this, [this] { RestoreLayout(); });
    if (FSaveFormShow) FSaveFormShow(Sender);
}

// The form's own handler decides first, and a refused close saves nothing.
void TJvFormPlacement::FormCloseQuery(TObject* Sender, bool& CanClose) {
    if (FSaveFormCloseQuery) FSaveFormCloseQuery(Sender, CanClose);
    if (CanClose && FActive && FAppStorage) Guarded(this, [this] { SaveLayout(); });
}

void TJvFormPlacement::FormDestroy(TObject* Sender) {
    // Catches forms destroyed without a close query. FSaved prevents a second save after
    // FormCloseQuery has already made one.
    if (FActive && FAppStorage && !FSaved) {
        FDestroying = true;
        Guarded(this, [this] { SaveLayout(); });
        FDestroying = false;
    }
    if (FSaveFormDestroy) FSaveFormDestroy(Sender);
}

// Uses FAppStorage without a test, so callers must check it first. The storage may map the name
// differently for reading and writing, hence the flag.
AnsiString TJvFormPlacement::StorePath(const AnsiString& Name, bool Reading) {
    return JoinStoragePaths({FAppStoragePath, FAppStorage->TranslatePropertyName(this, Name, Reading)});
}

// Without a storage, or with an empty name, a read returns its default and a write does nothing.
// The typed variants below keep the same rule.
AnsiString TJvFormPlacement::ReadString(const AnsiString& Name, const AnsiString& Default) {
    return FAppStorage && !Name.empty() ? FAppStorage->ReadString(StorePath(Name, true), Default) : Default;
}
void TJvFormPlacement::WriteString(const AnsiString& Name, const AnsiString& Value) {
    if (FAppStorage && !Name.empty()) FAppStorage->WriteString(StorePath(Name, false), Value);
}
Integer TJvFormPlacement::ReadInteger(const AnsiString& Name, Integer Default) {
    return FAppStorage && !Name.empty() ? FAppStorage->ReadInteger(StorePath(Name, true), Default) : Default;
}
void TJvFormPlacement::WriteInteger(const AnsiString& Name, Integer Value) {
    if (FAppStorage && !Name.empty()) FAppStorage->WriteInteger(StorePath(Name, false), Value);
}
Extended TJvFormPlacement::ReadFloat(const AnsiString& Name, Extended Default) {
    return FAppStorage && !Name.empty() ? FAppStorage->ReadFloat(StorePath(Name, true), Default) : Default;
}
void TJvFormPlacement::WriteFloat(const AnsiString& Name, Extended Value) {
    if (FAppStorage && !Name.empty()) FAppStorage->WriteFloat(StorePath(Name, false), Value);
}
TDateTime TJvFormPlacement::ReadDateTime(const AnsiString& Name, TDateTime Default) {
    return FAppStorage && !Name.empty() ? FAppStorage->ReadDateTime(StorePath(Name, true), Default) : Default;
}
void TJvFormPlacement::WriteDateTime(const AnsiString& Name, TDateTime Value) {
    if (FAppStorage && !Name.empty()) FAppStorage->WriteDateTime(StorePath(Name, false), Value);
}
bool TJvFormPlacement::ReadBoolean(const AnsiString& Name, bool Default) {
    return FAppStorage && !Name.empty() ? FAppStorage->ReadBoolean(StorePath(Name, true), Default) : Default;
}
void TJvFormPlacement::WriteBoolean(const AnsiString& Name, bool Value) {
    if (FAppStorage && !Name.empty()) FAppStorage->WriteBoolean(StorePath(Name, false), Value);
}

AnsiString TJvFormPlacement::JoinLayoutPaths(std::initializer_list<AnsiString> Pieces) {
    return FAppStorage ? JoinStoragePaths(Pieces) : AnsiString();
}

// Does not look at FActive, so a direct call saves even when the component is inactive. FSaved is
// set last: if a handler throws on the way, FormDestroy still tries again.
void TJvFormPlacement::SaveLayout() {
    if (!FAppStorage) return;
    ExpandFormNameMacro();
    if (BeforeSavePlacement) BeforeSavePlacement(this);
    // With fpvcNocheck no version is written, and one stored earlier stays as it is.
    if (FVersionCheck != fpvcNocheck) WriteInteger("FormVersion", FVersion);
    if (OnSavePlacement) OnSavePlacement(this);
    WriteLayoutValues();
    if (AfterSavePlacement) AfterSavePlacement(this);
    FSaved = true;
}

void TJvFormPlacement::WriteLayoutValues() {
    TCustomForm* Form = GetForm();
    if (Form && FOptions != TPlacementOptions{fpActiveControl})
        StoreWindowPlacement(Form, FAppStorage, FAppStoragePath, FOptions);
    // Stored by name, since RestoreLayout looks the control up among the form's components. With
    // no active control the earlier entry is kept.
    if (Form && FOptions.Contains(fpActiveControl) && Form->GetActiveControl())
        FAppStorage->WriteString(JoinStoragePaths({FAppStoragePath, "ActiveControl"}),
                                 Form->GetActiveControl()->GetName());
}

void TJvFormPlacement::ReadLayoutValues() {
    if (TCustomForm* Form = GetForm()) LoadWindowPlacement(Form, FAppStorage, FAppStoragePath, FOptions);
}

// Marks the layout as restored even if there is no storage or the version is refused, so the first
// showing does not try again.
void TJvFormPlacement::RestoreLayout() {
    if (FAppStorage) {
        ExpandFormNameMacro();
        FSaved = false;
        const Integer Stored = ReadInteger("FormVersion", 0);
        // With FVersion 2, a stored 1 fails both checks, 2 passes both, and 3 passes only
        // fpvcCheckGreaterEqual. A missing version reads as 0, which a component at version 0
        // accepts.
        const bool Accepted = FVersionCheck == fpvcNocheck ||
                              (FVersionCheck == fpvcCheckGreaterEqual && Stored >= FVersion) ||
                              (FVersionCheck == fpvcCheckEqual && Stored == FVersion);
        if (Accepted) {
            if (BeforeRestorePlacement) BeforeRestorePlacement(this);
            ReadLayoutValues();
            // Set before the event, so a handler that makes the form show does not start another
            // restore.
            FRestored = true;
            if (OnRestorePlacement) OnRestorePlacement(this);
            TCustomForm* Form = GetForm();
            if (Form && FOptions.Contains(fpActiveControl)) {
                const AnsiString Name =
                    FAppStorage->ReadString(JoinStoragePaths({FAppStoragePath, "ActiveControl"}), "");
                auto* C = dynamic_cast<TWinControl*>(Name.empty() ? nullptr : Form->FindComponent(Name));
                // The name may belong to a control that is gone, hidden or disabled by now; the
                // form then keeps its present active control.
                if (C && C->CanFocus()) Form->SetActiveControl(C);
            }
            if (AfterRestorePlacement) AfterRestorePlacement(this);
        }
    }
    FRestored = true;
    OffsetMaximizedFrame();
}

// Moves the maximized position out by the thickness of the frame, so that the borders lie beyond
// the screen edge: a frame of 4 by 4 pixels gives (-4,-4), a borderless form (0,0). Left alone
// when limits or the resize lock are in force, since these govern the maximized window themselves.
void TJvFormPlacement::OffsetMaximizedFrame() {
    TCustomForm* Form = GetForm();
    if (!Form || !Form->HandleAllocated() || IsLoading() || FPreventResize ||
        !FMinMaxInfo->DefaultMinMaxInfo())
        return;
    WINDOWPLACEMENT P{};
    P.length = sizeof(P);
    GetWindowPlacement(Form->GetHandle(), &P);
    // As in LoadWindowPlacement, a hidden form must not appear because its placement is set.
    if (!IsWindowVisible(Form->GetHandle())) P.showCmd = SW_HIDE;
    int X = 0, Y = 0;
    switch (Form->GetBorderStyle()) {
    case bsSingle:
    case bsToolWindow:
        X = GetSystemMetrics(SM_CXBORDER);
        Y = GetSystemMetrics(SM_CYBORDER);
        break;
    case bsSizeable:
    case bsSizeToolWin:
        X = GetSystemMetrics(SM_CXFRAME);
        Y = GetSystemMetrics(SM_CYFRAME);
        break;
    case bsDialog:
        X = GetSystemMetrics(SM_CXDLGFRAME);
        Y = GetSystemMetrics(SM_CYDLGFRAME);
        break;
    default:
        break;
    }
    P.ptMaxPosition = Point(-X, -Y);
    SetWindowPlacement(Form->GetHandle(), &P);
}

// Hooks the form only at run time and only while a limit or the lock is in force. The control is
// set before the hook is switched on, and released after it is switched off.
void TJvFormPlacement::UpdateHook() {
    TCustomForm* Form = GetForm();
    const bool Want = !IsDesigning() && Form && !Form->IsDestroying() &&
                      (!FMinMaxInfo->DefaultMinMaxInfo() || FPreventResize);
    if (Want) {
        FWinHook->SetControl(Form);
        FWinHook->SetActive(true);
    } else {
        FWinHook->SetActive(false);
        FWinHook->SetControl(nullptr);
    }
}

// While loading, neither step takes effect: OffsetMaximizedFrame returns by itself, and Loaded
// updates the hook once at the end.
void TJvFormPlacement::LimitsChanged() {
    OffsetMaximizedFrame();
    if (!IsLoading()) UpdateHook();
}

void TJvFormPlacement::SetPreventResize(bool Value) {
    // Without a form the value is not even stored.
    if (!GetForm() || Value == FPreventResize) return;
    FPreventResize = Value;
    OffsetMaximizedFrame();
    ApplyResizeLock();
}

void TJvFormPlacement::ApplyResizeLock() {
    TCustomForm* Form = GetForm();
    if (IsDesigning() || !Form) return;
    // Recorded only when the lock goes on, before the icon is removed below. Unlocking reads it to
    // decide whether the maximize button comes back.
    if (FPreventResize) FDefMaximize = Form->GetBorderIcons().Contains(biMaximize);
    const bool WasActive = FActive;
    // Changing the border icons can recreate the window and so fire the form's events. With
    // FActive off, FormShow, FormCloseQuery and FormDestroy neither save nor restore meanwhile.
    FActive = false;
    TBorderIcons Icons = Form->GetBorderIcons();
    // A dialog border never gets the maximize button back, whatever was recorded.
    if (FPreventResize || !FDefMaximize || Form->GetBorderStyle() == bsDialog)
        Icons.Exclude(biMaximize);
    else
        Icons.Include(biMaximize);
    Form->SetBorderIcons(Icons);
    FActive = WasActive;
    if (!IsLoading()) UpdateHook();
}

// Runs after the form has handled the message, so the result and the MINMAXINFO already hold the
// standard answer and are only adjusted here.
void TJvFormPlacement::WndMessage(TObject*, TMessage& Msg, bool& Handled) {
    TCustomForm* Form = GetForm();
    if (FPreventResize && Form) {
        switch (Msg.Msg) {
        case WM_GETMINMAXINFO:
            // Setting the smallest and largest size to the present one freezes the form. A hidden
            // form is exempt, so its size can still be set before it is shown.
            if (Form->HandleAllocated() && IsWindowVisible(Form->GetHandle())) {
                auto* Info = reinterpret_cast<MINMAXINFO*>(Msg.LParam);
                Info->ptMinTrackSize = Point(Form->GetWidth(), Form->GetHeight());
                Info->ptMaxTrackSize = Point(Form->GetWidth(), Form->GetHeight());
                Handled = true;
            }
            break;
        case WM_NCHITTEST:
            // The hit codes from HTLEFT to HTBOTTOMRIGHT are the sizing edges and corners.
            // Reported as nowhere, they no longer start a resize with the mouse.
            if (Msg.Result >= HTLEFT && Msg.Result <= HTBOTTOMRIGHT) Msg.Result = HTNOWHERE;
            break;
        default:
            break;
        }
        // While the lock is on, the separate limits are not looked at.
        return;
    }
    if (Msg.Msg == WM_GETMINMAXINFO) {
        auto* Info = reinterpret_cast<MINMAXINFO*>(Msg.LParam);
        const TJvWinMinMaxInfo* M = FMinMaxInfo.get();
        if (!M->DefaultMinMaxInfo()) {
            // A zero limit leaves the system's value in place: with only MinTrackWidth set to 400,
            // ptMinTrackSize.X becomes 400 and the other fields stay.
            auto Put = [](LONG& Field, Integer V) {
                if (V != 0) Field = V;
            };
            Put(Info->ptMaxPosition.X, M->GetMaxPosLeft());
            Put(Info->ptMaxPosition.Y, M->GetMaxPosTop());
            Put(Info->ptMaxSize.X, M->GetMaxSizeWidth());
            Put(Info->ptMaxSize.Y, M->GetMaxSizeHeight());
            Put(Info->ptMaxTrackSize.X, M->GetMaxTrackWidth());
            Put(Info->ptMaxTrackSize.Y, M->GetMaxTrackHeight());
            Put(Info->ptMinTrackSize.X, M->GetMinTrackWidth());
            Put(Info->ptMinTrackSize.Y, M->GetMinTrackHeight());
        } else {
            // UpdateHook removes the hook once neither limits nor lock remain, so this serves only
            // messages that arrive before that.
            Info->ptMaxPosition = Point(0, 0);
        }
        Handled = true;
    }
}

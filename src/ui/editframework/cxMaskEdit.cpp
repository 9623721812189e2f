/*
 * Puts an input mask on the text editor by handing keys, pastes and caret moves to a mode object
 * that knows the mask. The properties hold the mask and its kind, and keep a second mode without
 * an editor for formatting and checking values. In the editor, each key goes first to its own
 * mode, which either lets it through to the inner edit or swallows it. After the text is set from
 * outside, the mode must take it over again. Changed properties rebuild or recompile the mode
 * before the base editor reacts; with a blank mask, most work falls through to the base.
 */
#include "ui/editframework/cxMaskEdit.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editframework/cxRegExprMaskModes.h"

const TResStringRec scxMaskEditInvalidEditValue = {0, "scxMaskEditInvalidEditValue",
                                                   "The edit value is invalid"};

namespace {

// Loading the unit registers the mask editor's kind.
const bool MaskEditRegistered = [] {
    RegisterEditProperties(TcxMaskEditProperties::ClassRef(), &scxSEditRepositoryMaskItem);
    return true;
}();

// The two regular-expression kinds count as one family, so a change between them keeps the mask,
// while a change to or from another kind clears it in PropertiesChanged.
bool IsRegExprKind(TcxEditMaskKind Kind) {
    return Kind == emkRegExpr || Kind == emkRegExprEx;
}

} // namespace

// --- TcxCustomMaskEditProperties ---

TcxCustomMaskEditProperties::TcxCustomMaskEditProperties(TPersistent* AOwner)
    : TcxCustomTextEditProperties(AOwner) {
    (void)MaskEditRegistered;
    ValidateOnEnter = true;
}

TcxCustomMaskEditProperties::~TcxCustomMaskEditProperties() = default;

// Only a blank mask of the standard kind falls back to the default provider's mask. Without a
// provider, or when it supplies nothing, the result is blank and the editor is unmasked.
AnsiString TcxCustomMaskEditProperties::GetEditMask() {
    if (FMaskKind == emkStandard && cxIsEditMaskBlank(FEditMask)) {
        AnsiString Mask;
        if (TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider()) D->GetDefaultEditMask(Mask);
        return Mask;
    }
    return FEditMask;
}

// Asks for the effective mask, so a default from the provider masks the editor even while
// FEditMask is blank.
bool TcxCustomMaskEditProperties::IsMasked() {
    return !cxIsEditMaskBlank(GetEditMask());
}

void TcxCustomMaskEditProperties::SetEditMask(const AnsiString& Value) {
    // The comparison is with the effective mask. Setting the very mask the provider supplies
    // stores it as the properties' own but notifies nobody, since what the editor shows stays the
    // same.
    if (Value == GetEditMask()) {
        FEditMask = Value;
        return;
    }
    // The mask is compiled in a throwaway mode first. If compiling raises an exception, FEditMask
    // still holds the old mask and no editor hears of a change.
    std::unique_ptr<TcxMaskEditCustomMode> Check(cxCreateMaskEditMode(FMaskKind, nullptr, this));
    Check->CompileMask(Value);
    FEditMask = Value;
    Changed();
}

// The mask text is left as it is here; an attached editor decides in PropertiesChanged whether it
// can survive the new kind.
void TcxCustomMaskEditProperties::SetMaskKind(TcxEditMaskKind Value) {
    if (FMaskKind == Value) return;
    FMaskKind = Value;
    Changed();
}

void TcxCustomMaskEditProperties::SetCaseInsensitive(bool Value) {
    // While the character case is forced to upper or lower, the flag stays true whatever is asked
    // for. With ecUpperCase set, for example, passing false stores true.
    FCaseInsensitive = GetCharCase() != ecNormal ? true : Value;
    Changed();
}

void TcxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool Value) {
    if (FAlwaysShowBlanksAndLiterals == Value) return;
    FAlwaysShowBlanksAndLiterals = Value;
    Changed();
}

void TcxCustomMaskEditProperties::SetCharCase(TEditCharCase Value) {
    // The field is written directly, ahead of the base call, so that whoever the base notifies
    // finds both values in agreement. Going back to ecNormal leaves the flag true.
    if (Value != ecNormal) FCaseInsensitive = true;
    TcxCustomTextEditProperties::SetCharCase(Value);
}

void TcxCustomMaskEditProperties::SetMaxLength(int Value) {
    // A mask decides the length itself.
    TcxCustomTextEditProperties::SetMaxLength(IsMasked() ? 0 : Value);
}

void TcxCustomMaskEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomMaskEditProperties*>(Source);
    if (!S) {
        TcxCustomTextEditProperties::Assign(Source);
        return;
    }
    // The updates are grouped so that an editor sees kind and mask change together. The kind must
    // come before the mask, because SetEditMask compiles the new text under the current kind.
    BeginUpdate();
    ScopeGuard Done([this] { EndUpdate(true); });
    TcxCustomTextEditProperties::Assign(Source);
    SetMaskKind(S->GetMaskKind());
    SetEditMask(S->GetEditMask());
    SetCaseInsensitive(S->GetCaseInsensitive());
    SetIgnoreMaskBlank(S->GetIgnoreMaskBlank());
    SetAlwaysShowBlanksAndLiterals(S->GetAlwaysShowBlanksAndLiterals());
}

const TComponentMeta* TcxCustomMaskEditProperties::GetContainerClass() {
    return TcxMaskEdit::ClassRef();
}

bool TcxCustomMaskEditProperties::IsEditValueValid(Variant& EditValue, bool AEditFocused) {
    // A masked value is accepted here without asking the base; the mask itself is checked in
    // ValidateDisplayValue.
    return IsMasked() || TcxCustomTextEditProperties::IsEditValueValid(EditValue, AEditFocused);
}

bool TcxCustomMaskEditProperties::UseLookupData() {
    return !IsMasked() && TcxCustomTextEditProperties::UseLookupData();
}

// The display mode is made on demand and kept until the kind or the effective mask differs from
// what it was compiled for. The properties own it, so a caller must not hold the pointer across a
// change of either. A blank mask gives null.
TcxMaskEditCustomMode* TcxCustomMaskEditProperties::GetDisplayMode() {
    const AnsiString Mask = GetEditMask();
    if (cxIsEditMaskBlank(Mask)) return nullptr;
    if (!FDisplayMode || FDisplayMode->GetMaskKind() != FMaskKind || FDisplayMode->GetMaskText() != Mask) {
        FDisplayMode.reset(cxCreateMaskEditMode(FMaskKind, nullptr, this));
        FDisplayMode->CompileMask(Mask);
    }
    return FDisplayMode.get();
}

void TcxCustomMaskEditProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                      bool Focused) {
    TcxMaskEditCustomMode* Mode = IsMasked() ? GetDisplayMode() : nullptr;
    if (!Mode) {
        TcxCustomTextEditProperties::PrepareDisplayValue(EditValue, DisplayValue, Focused);
        return;
    }
    const AnsiString Text = VarToStr(EditValue);
    // Blanks are dropped only for an unfocused standard mask without FAlwaysShowBlanksAndLiterals.
    // The other combinations show the fully formatted text, which a focused editor needs for the
    // caret to have positions to move over.
    if (Focused || Mode->GetMaskKind() != emkStandard || FAlwaysShowBlanksAndLiterals)
        DisplayValue = Variant(Mode->GetFormattedText(Text));
    else
        DisplayValue = Variant(Mode->GetTextWithoutBlanks(Text));
}

void TcxCustomMaskEditProperties::ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText,
                                                       bool& Error, TObject* AEdit) {
    // An error already found by the caller skips the mask check and keeps its own text. The base
    // is called in either case and receives the result so far.
    if (!Error) {
        if (IsMasked()) {
            // The editor checks with its own mode; without one the display
            // mode stands in.
            auto* Edit = dynamic_cast<TcxCustomMaskEdit*>(AEdit);
            TcxMaskEditCustomMode* Mode = Edit ? Edit->GetMaskMode() : GetDisplayMode();
            Error = Mode && !Mode->IsFullValid(VarToStr(DisplayValue));
            if (Error) ErrorText = LoadLibraryResourceString(&scxMaskEditInvalidEditValue);
        } else
            Error = false;
    }
    TcxCustomTextEditProperties::ValidateDisplayValue(DisplayValue, ErrorText, Error, AEdit);
}

void TcxMaskEditProperties::Published(TPublisher& P) {
    PublishTextProperties(P);
    using C = TcxCustomMaskEditProperties;
    P.Prop("AlwaysShowBlanksAndLiterals", &C::GetAlwaysShowBlanksAndLiterals,
           &C::SetAlwaysShowBlanksAndLiterals)
        .Default(false);
    P.Prop("CaseInsensitive", &C::GetCaseInsensitive, &C::SetCaseInsensitive).Default(true);
    P.Prop("IgnoreMaskBlank", &C::GetIgnoreMaskBlank, &C::SetIgnoreMaskBlank).Default(false);
    // MaskKind stands before EditMask so that values applied in this order compile the mask under
    // the right kind.
    P.Prop("MaskKind", &C::GetMaskKind, &C::SetMaskKind).Default(emkStandard);
    P.Prop("EditMask", &C::GetEditMask, &C::SetEditMask).Stored(&C::IsEditMaskStored);
    P.Prop("ValidateOnEnter", &C::ValidateOnEnter, &C::ValidateOnEnter).Default(true);
}

// --- TcxCustomMaskEdit ---

TcxCustomMaskEdit::TcxCustomMaskEdit(TComponent* AOwner)
    : TcxCustomMaskEdit(AOwner, TcxMaskEditProperties::ClassRef()) {}

TcxCustomMaskEdit::TcxCustomMaskEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomTextEdit(AOwner, APropertiesClass) {
    Initialize();
}

// FMaskMode is null until this runs, which is why several overrides test it. The mode has to exist
// before the second line, since GetEmptyString takes its answer from it.
void TcxCustomMaskEdit::Initialize() {
    FMaskMode.reset(new TcxMaskEditStandardMode(this, GetMaskProperties()));
    GetMaskProperties()->SetEmptyString(GetEmptyString());
}

TcxCustomMaskEdit::~TcxCustomMaskEdit() = default;

AnsiString TcxCustomMaskEdit::GetEmptyString() {
    return IsMasked() && FMaskMode ? FMaskMode->GetEmptyString() : AnsiString();
}

AnsiString TcxCustomMaskEdit::InnerText() {
    AnsiString Text;
    TcxCustomTextEdit::GetDisplayText(Text);
    return Text;
}

AnsiString TcxCustomMaskEdit::GetModeText() {
    return InnerText();
}

// Moving the caret from code tells the mode about it just as a click does. SetInnerSelStart and
// SetInnerSelLength reach the inner edit without this notice.
void TcxCustomMaskEdit::SetSelStart(Integer Value) {
    TcxCustomTextEdit::SetSelStart(Value);
    if (FMaskMode) FMaskMode->HandleMouseAction();
}

void TcxCustomMaskEdit::SetSelLength(Integer Value) {
    TcxCustomTextEdit::SetSelLength(Value);
    if (FMaskMode) FMaskMode->HandleMouseAction();
}

void TcxCustomMaskEdit::SetInnerSelStart(Integer Value) {
    if (IcxInnerTextEdit* E = GetInnerTextEdit()) E->SetSelStart(Value);
}

void TcxCustomMaskEdit::SetInnerSelLength(Integer Value) {
    if (IcxInnerTextEdit* E = GetInnerTextEdit()) E->SetSelLength(Value);
}

void TcxCustomMaskEdit::SendOwnMessage(UINT Msg, WPARAM WParam) {
    if (!GetInnerEditControl() || !GetInnerEditControl()->HandleAllocated()) return;
    // SendMessage returns only after the key was handled, so the flag covers exactly that handling
    // and the key handlers do not offer the key to the mode again. The old value is restored
    // rather than false, which keeps nested sends marked.
    const bool Saved = FSendingOwnKey;
    FSendingOwnKey = true;
    ScopeGuard Restore([this, Saved] { FSendingOwnKey = Saved; });
    SendMessage(GetInnerEditControl()->GetHandle(), Msg, WParam, 0);
}

void TcxCustomMaskEdit::SendOwnKeyDown(Word Key) {
    SendOwnMessage(WM_KEYDOWN, Key);
}

void TcxCustomMaskEdit::SendOwnChar(char Ch) {
    // The cast keeps a character above 127 from being sign-extended: where char is signed, 0xE9 is
    // -23 and would otherwise arrive as a huge WPARAM instead of 233.
    SendOwnMessage(WM_CHAR, static_cast<BYTE>(Ch));
}

AnsiString TcxCustomMaskEdit::GetBindingDisplayValue() {
    Variant V;
    GetDataBinding()->GetDisplayValue(V);
    return VarToStr(V);
}

void TcxCustomMaskEdit::SetBindingDisplayValue(const AnsiString& Value) {
    GetDataBinding()->SetDisplayValue(Variant(Value));
}

// --- values

void TcxCustomMaskEdit::InternalSetDisplayValue(const Variant& Value) {
    // While loading, the raw value is passed on unformatted, because the mask may not have been
    // read yet; Loaded runs this again once everything is there.
    if (IsLoading() || !IsMasked()) {
        TcxCustomTextEdit::InternalSetDisplayValue(Value);
        return;
    }
    Variant Shown;
    GetMaskProperties()->PrepareDisplayValue(Value, Shown, IsEditFocused());
    TcxCustomTextEdit::InternalSetDisplayValue(Shown);
    // The mode reads back what the inner edit really holds, which may differ from Shown if the
    // base or the edit altered it.
    FMaskMode->TakeText(InnerText());
}

void TcxCustomMaskEdit::ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue,
                                                  bool AFocused) {
    if (!IsMasked()) {
        TcxCustomTextEdit::ConvertDisplayToEditValue(DisplayValue, AEditValue, AFocused);
        return;
    }
    AEditValue = Variant(FMaskMode->GetTextWithoutBlanks(VarToStr(DisplayValue)));
}

void TcxCustomMaskEdit::ChangeHandler(TObject* Sender) {
    // The unmasked text is refreshed before the base handler runs, so a lookup started from there
    // compares against the current text.
    if (FMaskMode) FUnmaskedText = FMaskMode->GetTextWithoutBlanks(InnerText());
    TcxCustomTextEdit::ChangeHandler(Sender);
}

void TcxCustomMaskEdit::GetTextForLookup(AnsiString& Text) {
    if (IsMasked())
        Text = FUnmaskedText;
    else
        TcxCustomTextEdit::GetTextForLookup(Text);
}

bool TcxCustomMaskEdit::SetTextFromLookup(const AnsiString& Text) {
    if (!IsMasked()) return TcxCustomTextEdit::SetTextFromLookup(Text);
    // Calls the root editor's method directly, passing over the text editor's. The value stored
    // afterwards is the text without blanks, not the lookup text as given.
    TcxCustomEdit::SetInternalEditValue(Variant(Text));
    StoreEditValue(Variant(FUnmaskedText));
    return true;
}

void TcxCustomMaskEdit::SynchronizeDisplayValue() {
    TcxCustomTextEdit::SynchronizeDisplayValue();
    if (IsMasked() && FMaskMode) FMaskMode->TakeText(InnerText());
}

// --- clipboard

void TcxCustomMaskEdit::SetSelText(const AnsiString& Value) {
    if (!IsMasked()) {
        TcxCustomTextEdit::SetSelText(Value);
        return;
    }
    // The mode learns the length of the coming text before it is inserted: 3 for "123".
    // BeforePaste and AfterPaste must enclose the insertion, and the guard resets the length even
    // when one of them raises an exception.
    FMaskMode->PendingPaste = static_cast<Integer>(Value.size());
    ScopeGuard Clear([this] { FMaskMode->PendingPaste = 0; });
    FMaskMode->BeforePaste();
    TcxCustomTextEdit::SetSelText(Value);
    FMaskMode->AfterPaste();
}

void TcxCustomMaskEdit::PasteFromClipboard() {
    if (!IsMasked()) {
        TcxCustomTextEdit::PasteFromClipboard();
        return;
    }
    if (!Clipboard()->HasFormat(CF_TEXT)) return;
    FMaskMode->PendingPaste = static_cast<Integer>(Clipboard()->GetAsText().size());
    ScopeGuard Clear([this] { FMaskMode->PendingPaste = 0; });
    FMaskMode->BeforePaste();
    // The text editor's paste, without passing the mode a second time.
    TcxCustomTextEdit::SetSelText(Clipboard()->GetAsText());
    FMaskMode->AfterPaste();
}

void TcxCustomMaskEdit::CutToClipboard() {
    if (!IsMasked()) {
        TcxCustomTextEdit::CutToClipboard();
        return;
    }
    // Copying comes first because PressDelete changes the text and selection that are to be
    // copied.
    CopyToClipboard();
    FMaskMode->PressDelete();
}

// --- keys

void TcxCustomMaskEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    if (!IsMasked()) {
        TcxCustomTextEdit::DoEditKeyDown(Key, Shift);
        return;
    }
    // The first modifying key needs leave to edit. If that is refused, the key is still reported
    // through DoPostKeyDown but never reaches the mode or the inner edit. Once the binding is
    // modified, the question is not asked again.
    if (!GetDataBinding()->IsEditModified() && CanKeyDownModifyEdit(Key, Shift) && !DoEditing()) {
        DoPostKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    if (FSendingOwnKey) return;
    if (Key == VK_TAB) {
        TcxCustomTextEdit::DoEditKeyDown(Key, Shift);
        return;
    }
    // Remembered for the mode, whose Press methods are not passed the shift state.
    FShiftHeld = Shift.Contains(ssShift);
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
        // Without a popup window the vertical arrows have no use in a one-line edit, so they are
        // reported and swallowed. With one open they go on to the base.
        if (!HasPopupWindow()) {
            DoPostKeyDown(Key, Shift);
            Key = 0;
        }
        break;
    case VK_LEFT:
        if (Shift.Contains(ssCtrl)) {
            // Ctrl+Left acts as Home: the inner edit gets a real Home key, marked as the editor's
            // own, and then the mode is asked whether the original key may pass as well.
            SendOwnKeyDown(VK_HOME);
            if (!FMaskMode->PressHome()) Key = 0;
        } else {
            // Read before PressLeft, which may move the cursor. Only a press that began at the
            // first position is reported through DoPostKeyDown; one that merely arrives there is
            // swallowed silently. VK_RIGHT mirrors this at the end.
            const bool AtBegin = FMaskMode->IsCursorBegin();
            if (!FMaskMode->PressLeft()) {
                if (AtBegin) DoPostKeyDown(Key, Shift);
                Key = 0;
            }
        }
        break;
    case VK_RIGHT:
        if (Shift.Contains(ssCtrl)) {
            SendOwnKeyDown(VK_END);
            if (!FMaskMode->PressEnd()) Key = 0;
        } else {
            const bool AtEnd = FMaskMode->IsCursorEnd();
            if (!FMaskMode->PressRight()) {
                if (AtEnd) DoPostKeyDown(Key, Shift);
                Key = 0;
            }
        }
        break;
    case VK_DELETE:
        if (Shift.Contains(ssShift)) {
            // Shift+Delete with a selection is left to the inner edit as the cut shortcut. With
            // nothing selected it acts as a backspace.
            if (GetSelLength() == 0 && !FMaskMode->PressBackspace()) Key = 0;
        } else if (!FMaskMode->PressDelete())
            Key = 0;
        break;
    case VK_HOME:
        if (!FMaskMode->PressHome()) Key = 0;
        break;
    case VK_END:
        if (!FMaskMode->PressEnd()) Key = 0;
        break;
    default:
        break;
    }
    if (Key != 0) TcxCustomTextEdit::DoEditKeyDown(Key, Shift);
}

void TcxCustomMaskEdit::DoEditKeyPress(char& Key) {
    if (!IsMasked()) {
        TcxCustomTextEdit::DoEditKeyPress(Key);
        return;
    }
    // Tab (9) and Escape (27) are never text for the mask; their work is done on key down.
    if (Key == 9 || Key == 27) {
        Key = 0;
        return;
    }
    // Also asks leave to edit, which puts an in-place editor's record into
    // editing: without it a typed value would never reach the record.
    ValidateKeyPress(Key);
    // Zero means ValidateKeyPress refused the key. Enter (13) and characters the mode sends itself
    // go on to the inner edit without being matched against the mask.
    if (Key == 0 || Key == 13 || FSendingOwnKey) return;
    // Ctrl+C, Ctrl+V and Ctrl+X arrive as characters 3, 22 and 24 and must not be tried as mask
    // symbols.
    if (Key == 3 || Key == 22 || Key == 24) {
        TcxCustomTextEdit::DoEditKeyPress(Key);
        return;
    }
    const bool Pass = Key == 8 ? FMaskMode->PressBackspace() : FMaskMode->PressSymbol(Key);
    if (!Pass) Key = 0;
}

void TcxCustomMaskEdit::DoEditKeyUp(Word& Key, TShiftState Shift) {
    // The keys the mode sends to the edit are its own, not the user's.
    if (FSendingOwnKey) return;
    TcxCustomTextEdit::DoEditKeyUp(Key, Shift);
}

// --- mouse and focus

void TcxCustomMaskEdit::DblClick() {
    if (IsMasked()) FMaskMode->GotoEnd();
    TcxCustomTextEdit::DblClick();
}

void TcxCustomMaskEdit::DoEnter() {
    // The mode's cursor is moved to the end before the base handles the focus, and only when the
    // editor selects its text on entry.
    if (IsMasked() && GetActiveProperties()->GetAutoSelect()) FMaskMode->GotoEnd();
    TcxCustomTextEdit::DoEnter();
}

void TcxCustomMaskEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (IsMasked() && Button == mbLeft) FMaskMode->HandleMouseAction();
    TcxCustomTextEdit::MouseDown(Button, Shift, X, Y);
}

void TcxCustomMaskEdit::MouseMove(TShiftState Shift, int X, int Y) {
    if (IsMasked() && Shift.Contains(ssLeft)) {
        const bool Saved = FShiftHeld;
        // A drag with the left button extends the selection, so the mode is told that Shift is
        // held for the length of this call. The guard puts the keyboard's real state back.
        FShiftHeld = true;
        ScopeGuard Restore([this, Saved] { FShiftHeld = Saved; });
        FMaskMode->HandleMouseAction();
    }
    TcxContainer::MouseMove(Shift, X, Y);
}

void TcxCustomMaskEdit::Loaded() {
    // The base call must come first: it ends the loading state, without which
    // InternalSetDisplayValue would take its unformatted path again. The events are locked because
    // formatting the loaded text is no edit by the user.
    TcxCustomTextEdit::Loaded();
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false, false); });
    InternalSetDisplayValue(Variant(GetText()));
}

// --- properties

void TcxCustomMaskEdit::PropertiesChanged(TObject* Sender) {
    TcxCustomMaskEditProperties* P = GetMaskProperties();
    if (!FMaskMode) {
        TcxCustomTextEdit::PropertiesChanged(Sender);
        return;
    }
    FMaskMode->SetProperties(P);
    // This method writes to the properties itself, and without the lock those writes could call it
    // again while the mode is half replaced. The flag lets the lock be released early below
    // without the guard releasing it twice.
    P->SetChangeLock(true);
    bool Unlocked = false;
    ScopeGuard Unlock([&] {
        if (!Unlocked) P->SetChangeLock(false);
    });
    const AnsiString Mask = P->GetEditMask();
    // All three comparisons are made against the old mode before anything is replaced, and Mask
    // keeps the new text. If both kind and mask change, the mask cleared below is put back from
    // this copy; if only the kind changes, it stays cleared.
    const bool MaskChanged = FMaskMode->GetMaskText() != Mask;
    const bool KindChanged = FMaskMode->GetMaskKind() != P->GetMaskKind();
    const bool CaseChanged = P->GetCharCase() != FMaskMode->CaseCopy;
    bool MaskCleared = false;
    if (KindChanged) {
        // Standard and regular-expression masks do not read each other.
        if (IsRegExprKind(FMaskMode->GetMaskKind()) != IsRegExprKind(P->GetMaskKind())) {
            P->StoreEditMask("");
            MaskCleared = true;
        }
        // The copies move to the new mode so that the case and echo comparisons further down still
        // see what was last applied.
        const TEditCharCase Case = FMaskMode->CaseCopy;
        const Integer Echo = FMaskMode->EchoCopy;
        FMaskMode.reset(cxCreateMaskEditMode(P->GetMaskKind(), this, P));
        FMaskMode->CaseCopy = Case;
        FMaskMode->EchoCopy = Echo;
        FMaskMode->CompileMask(P->GetEditMask());
        if (!cxIsEditMaskBlank(P->GetEditMask())) FMaskMode->SyncEditorDisplay();
        P->SetEmptyString(GetEmptyString());
    }
    if (MaskChanged) {
        // A mask governs the length itself, so a limit left from unmasked use is removed before
        // the new mask is compiled.
        P->SetMaxLength(0);
        FMaskMode->CompileMask(Mask);
        if (MaskCleared) P->StoreEditMask(Mask);
        if (!cxIsEditMaskBlank(Mask))
            FMaskMode->SyncEditorDisplay();
        else if (FMaskMode->GetMaskKind() == emkStandard && GetSelLength() == 1)
            SetSelLength(0);
        P->SetEmptyString(GetEmptyString());
    }
    if (CaseChanged) {
        if (P->GetCharCase() == ecNormal) {
            if (IcxInnerTextEdit* E = GetInnerTextEdit()) E->SetCharCase(ecNormal);
            FMaskMode->SyncEditorDisplay();
        }
        FMaskMode->CaseCopy = P->GetCharCase();
    }
    const bool EchoChanged = static_cast<Integer>(P->GetEchoMode()) != FMaskMode->EchoCopy;
    int SavedStart = 0, SavedLength = 0;
    // The base call below may disturb the selection when it applies the echo mode, so it is saved
    // here and restored afterwards through the inner setters, which leave the mode alone.
    if (EchoChanged && HandleAllocated()) {
        SavedStart = GetSelStart();
        SavedLength = GetSelLength();
    }
    if ((GetIsInplace() || !VarIsNull(GetEditValue())) && IsMasked()) FMaskMode->CommitPendingValue();
    // Set before the release, so the guard stays idle even if the release raises an exception. The
    // base must run unlocked and with the mode already matching the properties.
    Unlocked = true;
    P->SetChangeLock(false);
    if (auto* R = dynamic_cast<TcxMaskEditRegExprMode*>(FMaskMode.get())) R->UpdateCaseInsensitivity();
    TcxCustomTextEdit::PropertiesChanged(Sender);
    if (EchoChanged) {
        if (HandleAllocated()) {
            SetInnerSelStart(SavedStart);
            SetInnerSelLength(SavedLength);
        }
        FMaskMode->EchoCopy = static_cast<Integer>(P->GetEchoMode());
    }
    // The stored unmasked text was produced under the old mask or case and is worked out again, as
    // ChangeHandler need not have run.
    if (MaskChanged || KindChanged || CaseChanged)
        FUnmaskedText = FMaskMode->GetTextWithoutBlanks(InnerText());
}

void TcxCustomMaskEdit::RepositoryItemChanged() {
    TcxCustomTextEdit::RepositoryItemChanged();
    // The active properties may now be another object, so the mode must be pointed at it before it
    // is next used.
    if (FMaskMode) FMaskMode->SetProperties(GetMaskProperties());
}

// --- TcxMaskEdit ---

void TcxMaskEdit::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("Properties", &TcxMaskEdit::GetMaskEditProperties, &TcxMaskEdit::SetMaskEditProperties);
    });
}

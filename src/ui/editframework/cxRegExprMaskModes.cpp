/*
 * Checks keystrokes, pastes and whole values in an edit control against a mask given as a regular
 * expression. The plain mode holds the text as two strings split at the caret, and a live matcher
 * that has been fed the part before it, so both must move together. A key handler resynchronises
 * this model with the editor, changes it, tests whether the text after the caret still matches,
 * and returns true to let the inner edit carry out the key or false when the key was refused or
 * already carried out. The extended mode adds literals the mask forces: matcher callbacks record
 * them, and handlers move, send or delete them together with the character they follow.
 * Auto-completion is therefore switched off wherever text that already holds its literals is
 * replayed.
 */
#include "ui/editframework/cxRegExprMaskModes.h"

#include "platform/rtl/Stream.h"
#include "platform/win/WindowDefs.h"
#include "ui/editframework/cxRegExpr.h"
#include "ui/foundation/cxClasses.h"

// ---------------------------------------------------------------- plain mode
TcxMaskEditRegExprMode::TcxMaskEditRegExprMode(IcxMaskEditModeEditor* AEdit,
                                               IcxMaskEditModeProperties* AProperties)
    : TcxMaskEditCustomMode(AEdit, AProperties), RegExpr(new TcxRegExpr) {
    UpdateCaseInsensitivity();
}

TcxMaskEditRegExprMode::~TcxMaskEditRegExprMode() = default;

// Without properties the matcher keeps its present case setting.
void TcxMaskEditRegExprMode::UpdateCaseInsensitivity() {
    if (Properties) RegExpr->SetIgnoreCase(Properties->GetCaseInsensitive());
}

// A blank mask is stored but not compiled, so the matcher stays as it was. Parser errors are
// gathered into a single EcxMaskEditError, one message per line below the general text.
void TcxMaskEditRegExprMode::CompileMask(const AnsiString& Mask) {
    MaskText = Mask;
    if (cxIsEditMaskBlank(Mask)) return;
    try {
        RegExpr->Compile(Mask);
    } catch (const EcxRegExprError& E) {
        AnsiString Message = LoadLibraryResourceString(&scxMaskEditRegExprError);
        for (Integer I = 0; I < E.Errors->Count(); ++I) Message += "\r\n" + E.Errors->Items(I)->GetFullMessage();
        throw EcxMaskEditError(Message);
    }
}

// Common end of a key. The cut text is forgotten so that a later key cannot put it back, and a
// false result beeps.
bool TcxMaskEditRegExprMode::FinishKey(bool Result) {
    CutBuffer.clear();
    if (!Result) BeepOnInvalid();
    return Result;
}

// Also true without a selection, where the length is 0 and the start is the caret itself.
bool TcxMaskEditRegExprMode::CaretAtSelectionEnd() {
    return Edit->GetCaretCharIndex() == Edit->GetSelStart() + Edit->GetSelLength();
}

// Rebuilds the split and the matcher from the editor's text, but only when the model is empty
// while the editor is not, or when a rebuild was requested. Otherwise the model is taken as
// current and left alone.
void TcxMaskEditRegExprMode::Resync() {
    if (!Edit || !RegExpr->IsCompiled()) return;
    const AnsiString Text = Edit->GetModeText();
    const bool ModelEmpty = TextBeforeCaret.empty() && TextAfterCaret.empty();
    if (!((ModelEmpty && !Text.empty()) || ResyncPending)) return;
    ResyncPending = false;
    RegExpr->Restart();
    TextAfterCaret = Text;
    TextBeforeCaret.clear();
    const Integer Caret = Edit->GetCaretCharIndex();
    for (Integer I = 0; I < Caret && I < static_cast<Integer>(Text.size()); ++I) {
        char C = Text[I];
        // The result is ignored: a character the mask rejects still moves to the left part, so the
        // split keeps matching the caret position in the editor. C is a copy, so a change of case
        // by the matcher does not reach the text.
        RegExpr->FeedChar(C);
        TextBeforeCaret += TextAfterCaret[0];
        TextAfterCaret.erase(0, 1);
    }
}

// Moves one character across the split and undoes one matcher step, which keeps the matcher at the
// caret.
void TcxMaskEditRegExprMode::ShiftLeft() {
    if (TextBeforeCaret.empty()) return;
    RegExpr->StepBack();
    TextAfterCaret.insert(TextAfterCaret.begin(), TextBeforeCaret.back());
    TextBeforeCaret.pop_back();
}

void TcxMaskEditRegExprMode::ShiftRight() {
    if (TextAfterCaret.empty()) return;
    char C = TextAfterCaret[0];
    RegExpr->FeedChar(C);
    TextBeforeCaret += TextAfterCaret[0];
    TextAfterCaret.erase(0, 1);
}

// Tries the text after the caret from the matcher's present position. Only accepted characters are
// counted and stepped back, so the matcher is at the caret again whether the answer is yes or no.
bool TcxMaskEditRegExprMode::TailFits() {
    Integer Fed = 0;
    bool Fits = true;
    for (char C : TextAfterCaret) {
        if (!RegExpr->FeedChar(C)) {
            Fits = false;
            break;
        }
        ++Fed;
    }
    for (Integer I = 0; I < Fed; ++I) RegExpr->StepBack();
    return Fits;
}

// Removes the tail from the editor as well as from the model, and leaves the caret at the end. It
// erases as many characters as the model's tail holds, starting at the editor's selection start,
// so the tail must still be in the model and the editor's caret must stand right before it.
void TcxMaskEditRegExprMode::DropTail() {
    AnsiString Text = Edit->GetBindingDisplayValue();
    const size_t Caret = static_cast<size_t>(std::max(0, Edit->GetSelStart()));
    if (Caret < Text.size()) Text.erase(Caret, TextAfterCaret.size());
    Edit->SetBindingDisplayValue(Text);
    SetInnerSelStart(static_cast<Integer>(Text.size()));
    TextAfterCaret.clear();
}

// Gives Target its own compiled expression from the same source, so a value can be tested without
// moving the live matcher. Returns false when there is nothing compiled to copy.
bool TcxMaskEditRegExprMode::CompileCopy(TcxRegExpr& Target) {
    if (!RegExpr->IsCompiled()) return false;
    try {
        Target.Compile(RegExpr->GetSource());
        return true;
    } catch (const EcxRegExprError&) {
        // The copy of a compiled expression compiles; a failure means "no".
        return false;
    } catch (const EcxMaskEditError&) {
        return false;
    }
}

// Takes the selected text out of the model only; the editor still shows it. The selection may lie
// on either side of the split, depending on which end holds the caret. If neither end meets the
// split, nothing is cut.
void TcxMaskEditRegExprMode::CutSelection() {
    const Integer SelStart = Edit->GetSelStart();
    const Integer SelLength = Edit->GetSelLength();
    const Integer Before = static_cast<Integer>(TextBeforeCaret.size());
    if (SelStart == Before) {
        CutBuffer = TextAfterCaret.substr(0, static_cast<size_t>(SelLength));
        TextAfterCaret.erase(0, CutBuffer.size());
        CutFromTail = true;
    } else if (SelStart + SelLength == Before) {
        CutBuffer = TextBeforeCaret.substr(static_cast<size_t>(SelStart));
        TextBeforeCaret.erase(static_cast<size_t>(SelStart));
        // The text before the caret had been fed to the matcher, so it needs one step back per
        // character. The tail was not, so the other branch leaves the matcher alone.
        for (size_t I = 0; I < CutBuffer.size(); ++I) RegExpr->StepBack();
        CutFromTail = false;
    }
}

// Reverses CutSelection after a refused key, on the side the text came from. With an empty cut
// buffer it changes nothing.
void TcxMaskEditRegExprMode::PutSelectionBack() {
    if (CutFromTail) {
        TextAfterCaret = CutBuffer + TextAfterCaret;
        return;
    }
    TextBeforeCaret += CutBuffer;
    for (char C : CutBuffer) RegExpr->FeedChar(C);
}

// Returns the characters of Text that the mask accepts in turn and skips the others. It uses the
// live matcher and leaves it after the last accepted character, not at the caret.
AnsiString TcxMaskEditRegExprMode::GetFormattedText(const AnsiString& Text) {
    if (!RegExpr->IsCompiled()) return AnsiString();
    RegExpr->Restart();
    AnsiString Result;
    for (char C : Text)
        if (RegExpr->FeedChar(C)) Result += C;
    return Result;
}

// An empty text is valid. Any other must be accepted character by character and, unless the
// properties ignore blanks in the mask, must also complete a match.
bool TcxMaskEditRegExprMode::IsFullValid(const AnsiString& Text) {
    if (Text.empty()) return true;
    TcxRegExpr Probe;
    if (Properties) Probe.SetIgnoreCase(Properties->GetCaseInsensitive());
    if (!CompileCopy(Probe)) return false;
    for (char C : Text)
        if (!Probe.FeedChar(C)) return false;
    return (Properties && Properties->GetIgnoreMaskBlank()) || Probe.IsMatchComplete();
}

bool TcxMaskEditRegExprMode::IsCursorBegin() { return Edit->GetSelStart() == 0; }

bool TcxMaskEditRegExprMode::IsCursorEnd() {
    return Edit->GetSelStart() == static_cast<Integer>(Edit->GetModeText().size());
}

void TcxMaskEditRegExprMode::GotoEnd() {
    Resync();
    if (!RegExpr->IsCompiled()) return;
    for (char C : TextAfterCaret) RegExpr->FeedChar(C);
    TextBeforeCaret += TextAfterCaret;
    TextAfterCaret.clear();
}

bool TcxMaskEditRegExprMode::PressEnd() {
    GotoEnd();
    return true;
}

// The split moves to the front even without a compiled mask; the matcher is restarted only if
// there is one.
bool TcxMaskEditRegExprMode::PressHome() {
    Resync();
    TextAfterCaret = TextBeforeCaret + TextAfterCaret;
    TextBeforeCaret.clear();
    if (RegExpr->IsCompiled()) RegExpr->Restart();
    return true;
}

bool TcxMaskEditRegExprMode::PressLeft() {
    Resync();
    if (TextBeforeCaret.empty()) return true;
    // Without Shift, Left collapses a selection to its left end. The model moves by the whole
    // selection if the caret was at the right end, and not at all if it was already at the left.
    if (HasSelection() && !Edit->GetShiftHeld()) {
        if (CaretAtSelectionEnd())
            for (Integer I = Edit->GetSelLength(); I > 0; --I) ShiftLeft();
    } else
        ShiftLeft();
    return true;
}

bool TcxMaskEditRegExprMode::PressRight() {
    Resync();
    if (TextAfterCaret.empty()) return true;
    if (HasSelection() && !Edit->GetShiftHeld()) {
        if (!CaretAtSelectionEnd())
            for (Integer I = Edit->GetSelLength(); I > 0; --I) ShiftRight();
    } else
        ShiftRight();
    return true;
}

// Tries the key at the caret with any selection cut out. If the mask refuses it, the selection
// goes back; if only the tail no longer matches, the key is kept and the tail is dropped.
bool TcxMaskEditRegExprMode::PressSymbol(char& Key) {
    Resync();
    if (!RegExpr->IsCompiled()) return FinishKey(false);
    if (HasSelection()) CutSelection();
    if (!RegExpr->FeedChar(Key)) {
        PutSelectionBack();
        return FinishKey(false);
    }
    // The matcher takes Key by reference and may have changed its case, so the accepted form is
    // stored.
    TextBeforeCaret += Key;
    if (TailFits()) return FinishKey(true);
    bool Result = true;
    if (!CutBuffer.empty()) {
        // The inner edit replaces the selection before the tail is dropped.
        Edit->SendOwnKeyDown(VK_DELETE);
        Edit->SendOwnChar(Key);
        Result = false;
    }
    DropTail();
    return FinishKey(Result);
}

bool TcxMaskEditRegExprMode::PressBackspace() {
    Resync();
    if (!RegExpr->IsCompiled()) return FinishKey(true);
    if (HasSelection()) {
        CutSelection();
        if (!TailFits()) {
            // The inner edit must remove the selection first, because DropTail then erases the
            // tail at the editor's caret. The result is false since the deletion has already been
            // done.
            Edit->SendOwnChar(8);
            DropTail();
            return FinishKey(false);
        }
        return FinishKey(true);
    }
    if (!TextBeforeCaret.empty()) {
        RegExpr->StepBack();
        TextBeforeCaret.pop_back();
        // The editor has not yet handled the key, so its caret still stands right before the tail.
        // With "1234" and the caret at 2, dropping "34" leaves "12", and the key itself then
        // removes the "2".
        if (!TailFits()) DropTail();
    }
    return FinishKey(true);
}

bool TcxMaskEditRegExprMode::PressDelete() {
    Resync();
    if (!RegExpr->IsCompiled()) return FinishKey(true);
    if (HasSelection()) {
        CutSelection();
        if (!TailFits()) {
            Edit->SendOwnKeyDown(VK_DELETE);
            DropTail();
            return FinishKey(false);
        }
        return FinishKey(true);
    }
    if (!TextAfterCaret.empty()) {
        CutBuffer = TextAfterCaret.substr(0, 1);
        TextAfterCaret.erase(0, 1);
        if (!TailFits()) {
            DropTail();
            // The key then deletes the one character left after the caret.
            const Integer Caret = Edit->GetSelStart();
            // For example, "1234" with the caret at 2 leaves a tail of "4". DropTail erases one
            // character at 2, giving "124" with the caret at 3; moving it to 2 lets the key delete
            // the "4".
            if (Caret > 0) SetInnerSelStart(Caret - 1);
        }
    }
    return FinishKey(true);
}

// Loads a new text into the model. Unless a paste is pending, the split is put at the front with
// the matcher restarted, and the whole text becomes the tail.
void TcxMaskEditRegExprMode::TakeText(const AnsiString& Text) {
    if (!RegExpr->IsCompiled()) {
        TextBeforeCaret.clear();
        TextAfterCaret = Text;
        PendingPaste = 0;
        return;
    }
    RegExpr->Restart();
    if (PendingPaste < 1 || Text.empty() || !Edit) {
        TextBeforeCaret.clear();
        TextAfterCaret = Text;
        return;
    }
    // The caret is expected after the pasted characters, held within the text. A selection start
    // of 2 and a paste of 3 put the split at 5 in a text of 8, and at 4 in a text of 4.
    const size_t N = std::min(Text.size(), static_cast<size_t>(std::max(0, Edit->GetSelStart() + PendingPaste)));
    for (size_t I = 0; I < N; ++I) {
        char C = Text[I];
        RegExpr->FeedChar(C);
    }
    TextBeforeCaret = Text.substr(0, N);
    TextAfterCaret = Text.substr(N);
    PendingPaste = 0;
}

// After the base refresh the caret goes to the end of the text, so the whole text becomes the part
// before it and is fed to a restarted matcher.
void TcxMaskEditRegExprMode::SyncEditorDisplay() {
    TcxMaskEditCustomMode::SyncEditorDisplay();
    if (!IsEditReady()) return;
    const AnsiString Text = Edit->GetModeText();
    Edit->SetSelStart(static_cast<Integer>(Text.size()));
    TextBeforeCaret = Text;
    TextAfterCaret.clear();
    if (!RegExpr->IsCompiled()) return;
    RegExpr->Restart();
    AnsiString Accepted;
    RegExpr->FeedText(TextBeforeCaret, Accepted);
}

// ---------------------------------------------------------------- extended mode
TcxMaskEditRegExprExMode::TcxMaskEditRegExprExMode(IcxMaskEditModeEditor* AEdit,
                                                   IcxMaskEditModeProperties* AProperties)
    : TcxMaskEditRegExprMode(AEdit, AProperties) {
    // The callbacks are set before auto-completion is switched on, so that literals forced from
    // then on are recorded. The constructor ends by clearing the records, which later code reads
    // as the effect of a single operation.
    RegExpr->OnLiteralInserted = [this](char C) { InsertedLiterals += C; };
    RegExpr->OnLiteralRemoved = [this] { ++RemovedLiteralCount; };
    RegExpr->SetAutoComplete(true);
    ClearInserted();
}

void TcxMaskEditRegExprExMode::ClearInserted() {
    InsertedLiterals.clear();
    RemovedLiteralCount = 0;
}

void TcxMaskEditRegExprExMode::CompileMask(const AnsiString& Mask) {
    ClearInserted();
    MaskText = Mask;
    if (cxIsEditMaskBlank(Mask)) return;
    TcxMaskEditRegExprMode::CompileMask(Mask);
    // The literals forced at the start by compiling are in InsertedLiterals now. If the editor is
    // not ready to take them, CommitPendingValue writes them as its value later.
    ValuePending = !IsEditReady();
}

void TcxMaskEditRegExprExMode::CommitPendingValue() {
    if (!ValuePending || !Edit) return;
    Edit->SetInternalEditValue(Variant(InsertedLiterals));
    ValuePending = false;
}

// Finds the literals the mask forces before any input, using a separate matcher. On success Probe
// is handed back already advanced over them with auto-completion on; on failure it is null and the
// result is empty.
AnsiString TcxMaskEditRegExprExMode::ProbeForcedStart(std::unique_ptr<TcxRegExpr>& Probe) {
    Probe.reset(new TcxRegExpr);
    if (Properties) Probe->SetIgnoreCase(Properties->GetCaseInsensitive());
    Probe->SetAutoComplete(false);
    // Compiling with auto-completion off keeps the start literals back until the callback is in
    // place and completion is switched on.
    if (!CompileCopy(*Probe)) {
        Probe.reset();
        return AnsiString();
    }
    ProbeText.clear();
    Probe->OnLiteralInserted = [this](char C) { ProbeText += C; };
    Probe->SetAutoComplete(true);
    // The callback is detached so that later use of the probe cannot add to ProbeText.
    Probe->OnLiteralInserted = nullptr;
    return ProbeText;
}

AnsiString TcxMaskEditRegExprExMode::GetEmptyString() {
    std::unique_ptr<TcxRegExpr> Probe;
    return ProbeForcedStart(Probe);
}

// The text is filtered without completion, since it may already contain the literals. Only those
// forced after its end are added: for two digits, a dash and a digit, "12" becomes "12-".
AnsiString TcxMaskEditRegExprExMode::GetFormattedText(const AnsiString& Text) {
    if (!RegExpr->IsCompiled()) return AnsiString();
    RegExpr->SetAutoComplete(false);
    ClearInserted();
    const AnsiString Result = TcxMaskEditRegExprMode::GetFormattedText(Text);
    RegExpr->SetAutoComplete(true);
    return Result + InsertedLiterals;
}

bool TcxMaskEditRegExprExMode::IsFullValid(const AnsiString& Text) {
    std::unique_ptr<TcxRegExpr> Probe;
    const AnsiString Start = ProbeForcedStart(Probe);
    if (!Probe) return Text.empty();
    // The bare forced start counts as an empty value and is valid even though the match is
    // incomplete.
    if (Text == Start) return true;
    if (Text.empty()) return true;
    Probe->SetAutoComplete(false);
    // The probe already stands after the forced start, while Text contains it, so matching has to
    // begin again from the start.
    Probe->Restart();
    for (char C : Text)
        if (!Probe->FeedChar(C)) return false;
    return (Properties && Properties->GetIgnoreMaskBlank()) || Probe->IsMatchComplete();
}

// Switches completion back on but leaves the matcher where it was: literals forced by the switch
// are stepped back one at a time with completion off. They stay in InsertedLiterals, so a caller
// that reads the records afterwards must clear them first.
bool TcxMaskEditRegExprExMode::ResumeAutoComplete() {
    const size_t Before = InsertedLiterals.size();
    RegExpr->SetAutoComplete(true);
    const size_t Added = InsertedLiterals.size() - Before;
    if (Added == 0) return false;
    RegExpr->SetAutoComplete(false);
    for (size_t I = 0; I < Added; ++I) RegExpr->StepBack();
    RegExpr->SetAutoComplete(true, false);
    return true;
}

// Moves one character and the literals it forces across the split. In "12-3" with "1" on the left,
// feeding "2" also forces "-", so two characters move and "12-" is on the left. The tail must not
// be empty and completion must be on.
void TcxMaskEditRegExprExMode::AdvanceUnit() {
    ClearInserted();
    char C = TextAfterCaret[0];
    RegExpr->FeedChar(C);
    const size_t N = std::min(TextAfterCaret.size(), 1 + InsertedLiterals.size());
    TextBeforeCaret += TextAfterCaret.substr(0, N);
    TextAfterCaret.erase(0, N);
}

// The reverse of AdvanceUnit: one step back takes the literals with their character, and the
// callback counts them.
void TcxMaskEditRegExprExMode::RetreatUnit() {
    ClearInserted();
    RegExpr->StepBack();
    // The count is limited because a forced start has no typed character before it: one literal
    // gives 1 + 1 = 2, but only one character is there.
    const size_t N = std::min(TextBeforeCaret.size(), static_cast<size_t>(RemovedLiteralCount) + 1);
    TextAfterCaret = TextBeforeCaret.substr(TextBeforeCaret.size() - N) + TextAfterCaret;
    TextBeforeCaret.erase(TextBeforeCaret.size() - N);
    // Back at the start state the matcher has consumed nothing, so whatever is still on the left
    // belongs to the tail.
    if (RegExpr->IsAtStart()) {
        TextAfterCaret = TextBeforeCaret + TextAfterCaret;
        TextBeforeCaret.clear();
    }
}

// Brings the split to the editor's selection by whole units, forwards or backwards, and corrects
// the editor when a position falls inside a unit. In "12-34" a caret at 2 moves to 3, because "2"
// and "-" cross together.
void TcxMaskEditRegExprExMode::ResyncEx() {
    if (!IsEditReady() || !Edit->HandleAllocated() || !RegExpr->IsCompiled()) return;
    const AnsiString Text = Edit->GetModeText();
    if (TextBeforeCaret.empty() && TextAfterCaret.empty() && !Text.empty()) {
        TextAfterCaret = Text;
        RegExpr->Restart();
        ResyncPending = true;
    }
    if (!ResyncPending) return;
    ResyncPending = false;
    const size_t A = static_cast<size_t>(std::max(0, Edit->GetSelStart()));
    const size_t E = A + static_cast<size_t>(std::max(0, Edit->GetSelLength()));
    while (TextBeforeCaret.size() < A && !TextAfterCaret.empty()) {
        AdvanceUnit();
        if (TextBeforeCaret.size() > A) {
            // The caret never rests between a character and its literals.
            SetInnerSelStart(static_cast<Integer>(TextBeforeCaret.size()));
            return;
        }
    }
    while (TextBeforeCaret.size() > A) {
        RetreatUnit();
        if (TextBeforeCaret.size() < A) {
            SetInnerSelStart(static_cast<Integer>(TextBeforeCaret.size()));
            return;
        }
    }
    // The split ends at the right end of the selection, which grows to a whole unit. In "12-34",
    // selecting the first two characters gives a length of 3.
    if (A < E) {
        while (TextBeforeCaret.size() < E && !TextAfterCaret.empty()) AdvanceUnit();
        SetInnerSelLength(static_cast<Integer>(TextBeforeCaret.size()) - Edit->GetSelStart());
    }
}

// The records are cleared after the rebuild, which fills them too, so that what a handler reads
// afterwards comes from its own key.
void TcxMaskEditRegExprExMode::StartKey() {
    ResyncEx();
    ClearInserted();
}

// Adds the literals now forced after the tail, then returns to the caret. With the caret at 1, a
// tail of "23" and a forced "-", the caret runs to 3, the sent character takes it to 4, and three
// steps lead back to 1. Completion is left off for the caller to resume.
void TcxMaskEditRegExprExMode::ReinsertTrailingLiterals() {
    ClearInserted();
    if (TextAfterCaret.empty()) return;
    RegExpr->SetAutoComplete(false);
    Integer Caret = Edit->GetSelStart();
    for (char C : TextAfterCaret) {
        char Ch = C;
        RegExpr->FeedChar(Ch);
        SetInnerSelStart(++Caret);
    }
    RegExpr->SetAutoComplete(true);
    const AnsiString Trailing = InsertedLiterals;
    for (char C : Trailing) {
        TextAfterCaret += C;
        Edit->SendOwnChar(C);
        ++Caret;
    }
    RegExpr->SetAutoComplete(false);
    for (size_t I = 0; I < TextAfterCaret.size(); ++I) {
        RegExpr->StepBack();
        SetInnerSelStart(--Caret);
    }
}

// Run after the editor has carried out the change, since both branches work from its caret.
// Completion is off because the tail already contains its literals and forcing them again would
// make it fail.
void TcxMaskEditRegExprExMode::RefitTail() {
    RegExpr->SetAutoComplete(false);
    if (TailFits()) ReinsertTrailingLiterals();
    else DropTail();
    ResumeAutoComplete();
}

void TcxMaskEditRegExprExMode::BeforePaste() { ResyncEx(); }

void TcxMaskEditRegExprExMode::GotoEnd() {
    ResyncEx();
    RegExpr->SetAutoComplete(false);
    TcxMaskEditRegExprMode::GotoEnd();
    ResumeAutoComplete();
}

bool TcxMaskEditRegExprExMode::PressEnd() {
    StartKey();
    GotoEnd();
    return true;
}

bool TcxMaskEditRegExprExMode::PressHome() {
    StartKey();
    TcxMaskEditRegExprMode::PressHome();
    return true;
}

void TcxMaskEditRegExprExMode::CutSelection() {
    // With completion off, one step back stands for one character, as the base method assumes.
    RegExpr->SetAutoComplete(false);
    TcxMaskEditRegExprMode::CutSelection();
    ResumeAutoComplete();
    ClearInserted();
}

void TcxMaskEditRegExprExMode::PutSelectionBack() {
    RegExpr->SetAutoComplete(false);
    TcxMaskEditRegExprMode::PutSelectionBack();
    ResumeAutoComplete();
    ClearInserted();
}

// Handles a selection that begins with the forced start, which must remain. For "(12" with "("
// forced, the split becomes "(" and "12" and the selection 1 to 3. It returns true when the caller
// should run the key again; the start is then past 0, so this does not repeat.
bool TcxMaskEditRegExprExMode::NarrowSelectionAfterForcedStart(Integer OldSelStart, Integer OldSelLength) {
    if (OldSelStart != 0 || !TextBeforeCaret.empty()) return false;
    // Switching auto-completion off and on shows what the start forces.
    RegExpr->SetAutoComplete(false);
    ClearInserted();
    RegExpr->SetAutoComplete(true);
    const AnsiString Forced = InsertedLiterals;
    ClearInserted();
    if (Forced.empty()) return false;
    // The cut holds the whole former selection, whichever side of the caret
    // it came from; what lies past the forced start goes back after it.
    const AnsiString Cut = CutBuffer;
    TextBeforeCaret = Forced;
    const size_t Kept = std::min(Cut.size(), Forced.size());
    TextAfterCaret = Cut.substr(Kept) + TextAfterCaret;
    CutBuffer.clear();
    const Integer Start = static_cast<Integer>(Forced.size());
    Edit->SetSelStart(Start);
    Edit->SetSelLength(std::max(0, OldSelLength - Start));
    // The narrowed selection is the model's; no rebuild is wanted.
    ResyncPending = false;
    return true;
}

// An accepted key is sent to the editor here together with its literals, so the result is false
// without a beep.
bool TcxMaskEditRegExprExMode::PressSymbol(char& Key) {
    StartKey();
    if (!RegExpr->IsCompiled()) return FinishKey(false);
    const bool Selected = HasSelection();
    if (Selected) {
        const Integer OldStart = Edit->GetSelStart(), OldLength = Edit->GetSelLength();
        CutSelection();
        if (NarrowSelectionAfterForcedStart(OldStart, OldLength)) return PressSymbol(Key);
    }
    if (RegExpr->FeedChar(Key)) {
        const AnsiString Literals = InsertedLiterals;
        TextBeforeCaret += Key + Literals;
        Edit->SendOwnChar(Key);
        for (char C : Literals) Edit->SendOwnChar(C);
        RefitTail();
        CutBuffer.clear();
        return false;
    }
    // The editor was not touched yet, so restoring the model is enough.
    if (Selected) PutSelectionBack();
    return FinishKey(false);
}

bool TcxMaskEditRegExprExMode::PressBackspace() {
    StartKey();
    if (!RegExpr->IsCompiled()) return FinishKey(false);
    if (HasSelection()) {
        const Integer OldStart = Edit->GetSelStart(), OldLength = Edit->GetSelLength();
        CutSelection();
        if (NarrowSelectionAfterForcedStart(OldStart, OldLength)) return PressBackspace();
        Edit->SendOwnChar(8);
        RefitTail();
        CutBuffer.clear();
        return false;
    }
    if (TextBeforeCaret.empty()) {
        // Nothing before the caret: the key does nothing, quietly.
        CutBuffer.clear();
        return false;
    }
    // The callback now holds the number of literals removed along with the character.
    RegExpr->StepBack();
    if (RegExpr->IsAtStart() && Edit->GetSelStart() == RemovedLiteralCount) {
        // Only the forced start precedes the caret: it stays.
        char C = TextBeforeCaret[0];
        ClearInserted();
        // Feeding the first literal again with completion on restores the position after the
        // forced start.
        RegExpr->FeedChar(C);
        ClearInserted();
        return FinishKey(false);
    }
    const size_t N = std::min(TextBeforeCaret.size(), static_cast<size_t>(RemovedLiteralCount) + 1);
    TextBeforeCaret.erase(TextBeforeCaret.size() - N);
    // One backspace per character of the unit: in "12-" with the caret at the end, "-" and "2" go
    // together, which takes two.
    for (size_t I = 0; I < N; ++I) Edit->SendOwnChar(8);
    RefitTail();
    CutBuffer.clear();
    return false;
}

bool TcxMaskEditRegExprExMode::PressDelete() {
    if (HasSelection()) return PressBackspace();
    StartKey();
    if (!RegExpr->IsCompiled()) return FinishKey(false);
    if (TextAfterCaret.empty()) {
        // Nothing after the caret: the key does nothing, quietly.
        CutBuffer.clear();
        return false;
    }
    if (TextBeforeCaret.empty()) {
        // Nothing has been typed before the caret, so toggling completion shows whether the mask
        // forces a start here.
        RegExpr->SetAutoComplete(false);
        RegExpr->SetAutoComplete(true);
        if (!InsertedLiterals.empty()) {
            // The forced start cannot be deleted.
            RegExpr->StepBack();
            ClearInserted();
            return FinishKey(false);
        }
    }
    char C = TextAfterCaret[0];
    // Feeding the character is only a way to learn how many literals follow it; the step back
    // below returns to the caret. In "12-3" with the caret at 1, "2" and "-" are both deleted.
    RegExpr->FeedChar(C);
    const size_t N = std::min(TextAfterCaret.size(), 1 + InsertedLiterals.size());
    for (size_t I = 0; I < N; ++I) Edit->SendOwnKeyDown(VK_DELETE);
    TextAfterCaret.erase(0, N);
    RegExpr->StepBack();
    RefitTail();
    CutBuffer.clear();
    return false;
}

bool TcxMaskEditRegExprExMode::PressLeft() {
    StartKey();
    if (!RegExpr->IsCompiled()) return true;
    if (HasSelection() && !Edit->GetShiftHeld()) {
        if (CaretAtSelectionEnd()) {
            // The base method shifts the selection one character at a time, which needs one
            // matcher step per character.
            RegExpr->SetAutoComplete(false);
            TcxMaskEditRegExprMode::PressLeft();
            ClearInserted();
            ResumeAutoComplete();
        }
        return true;
    }
    const Integer Caret = Edit->GetSelStart();
    const Integer SelLength = Edit->GetSelLength();
    TcxMaskEditRegExprMode::PressLeft();
    Integer N = RemovedLiteralCount;
    // The base method has moved one character, and the key itself will move the editor's caret by
    // one, so N further moves are due. A forced start has no typed character, so its literal count
    // already includes that first move; the second condition covers a selection of just that
    // start.
    if (RegExpr->IsAtStart() && (N == Caret || (Caret == 0 && N == SelLength)) && N > 0) --N;
    for (Integer I = 0; I < N && !TextBeforeCaret.empty(); ++I) {
        TextAfterCaret.insert(TextAfterCaret.begin(), TextBeforeCaret.back());
        TextBeforeCaret.pop_back();
        Edit->SendOwnKeyDown(VK_LEFT);
    }
    return true;
}

bool TcxMaskEditRegExprExMode::PressRight() {
    StartKey();
    if (!RegExpr->IsCompiled()) return true;
    if (HasSelection() && !Edit->GetShiftHeld()) {
        if (!CaretAtSelectionEnd()) {
            RegExpr->SetAutoComplete(false);
            TcxMaskEditRegExprMode::PressRight();
            ClearInserted();
            ResumeAutoComplete();
        }
        return true;
    }
    TcxMaskEditRegExprMode::PressRight();
    // The base method and the key account for the character itself; the literals it forced are
    // crossed here, in the model and in the editor.
    for (size_t I = 0; I < InsertedLiterals.size() && !TextAfterCaret.empty(); ++I) {
        TextBeforeCaret += TextAfterCaret[0];
        TextAfterCaret.erase(0, 1);
        Edit->SendOwnKeyDown(VK_RIGHT);
    }
    return true;
}

void TcxMaskEditRegExprExMode::TakeText(const AnsiString& Text) {
    if (!RegExpr->IsCompiled()) {
        TextBeforeCaret.clear();
        TextAfterCaret = Text;
        PendingPaste = 0;
        return;
    }
    RegExpr->SetAutoComplete(false);
    RegExpr->Restart();
    AnsiString Accepted;
    RegExpr->FeedText(Text, Accepted);
    // Clearing before completion is switched on leaves just the literals forced after the end of
    // the text in the record.
    ClearInserted();
    RegExpr->SetAutoComplete(true);
    TextBeforeCaret = Text + InsertedLiterals;
    TextAfterCaret.clear();
    if (IsEditReady()) {
        // The model is not empty now, so without the request ResyncEx would leave the split at the
        // end of the text instead of taking it back to the editor's selection.
        ResyncPending = true;
        ResyncEx();
    }
    PendingPaste = 0;
}

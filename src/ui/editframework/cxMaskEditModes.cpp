/*
 * Applies a fixed-length mask by treating the text as a row of cells: typing and deleting
 * overwrite cells in place, and the caret is a one-character selection that skips literals. Key
 * handlers read text and selection from the editor, change them through its setters, and answer
 * whether the inner edit should still process the key. The compiled mask decides which positions
 * are literals and which characters fit. Pasting is a pair of calls around the editor's own paste,
 * linked by the saved start and the pending length.
 */
#include "ui/editframework/cxMaskEditModes.h"

#include "platform/os/Sound.h"
#include "platform/win/WindowDefs.h"
#include "ui/editframework/cxRegExprMaskModes.h"
#include "ui/editframework/cxStandardMask.h"

const TResStringRec scxMaskEditRegExprError = {0, "scxMaskEditRegExprError", "Regular expression errors:"};

// An empty mask is blank too. A vertical tab (11) is not in the set, so a mask holding one counts
// as a mask.
bool cxIsEditMaskBlank(const AnsiString& Mask) {
    for (char C : Mask)
        if (!(C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == ' ')) return false;
    return true;
}

// The caller owns the returned object. A kind other than the two regular expression ones falls to
// the standard mode.
TcxMaskEditCustomMode* cxCreateMaskEditMode(TcxEditMaskKind Kind, IcxMaskEditModeEditor* Edit,
                                            IcxMaskEditModeProperties* Properties) {
    switch (Kind) {
    case emkRegExpr: return new TcxMaskEditRegExprMode(Edit, Properties);
    case emkRegExprEx: return new TcxMaskEditRegExprExMode(Edit, Properties);
    default: return new TcxMaskEditStandardMode(Edit, Properties);
    }
}

// ---------------------------------------------------------------- base mode
TcxMaskEditCustomMode::TcxMaskEditCustomMode(IcxMaskEditModeEditor* AEdit, IcxMaskEditModeProperties* AProperties)
    : Edit(AEdit), Properties(AProperties) {}

void TcxMaskEditCustomMode::BeepOnInvalid() {
    if (Properties && Properties->GetBeepOnError()) MessageBeep(0);
}

void TcxMaskEditCustomMode::SetInnerSelLength(Integer Value) {
    if (Edit) Edit->SetInnerSelLength(Value);
}

void TcxMaskEditCustomMode::SetInnerSelStart(Integer Value) {
    if (Edit) Edit->SetInnerSelStart(Value);
}

// False also for a mode without an editor, so callers need no separate null test.
bool TcxMaskEditCustomMode::IsEditReady() { return Edit && !Edit->IsInnerEditMissing(); }

void TcxMaskEditCustomMode::SyncEditorDisplay() {
    if (!IsEditReady()) return;
    Variant DisplayValue;
    // Text modified since entering is reformatted from the display, because the edit value may not
    // hold it yet; otherwise the display is rebuilt from the edit value.
    if (Edit->GetModifiedAfterEnter()) {
        AnsiString Text;
        Edit->GetDisplayText(Text);
        DisplayValue = Variant(GetFormattedText(Text));
    } else
        Properties->PrepareDisplayValue(Edit->GetModeEditValue(), DisplayValue, Edit->IsFocused());
    Edit->SetInnerEditDisplayValue(DisplayValue);
}

// ---------------------------------------------------------------- standard mode
TcxMaskEditStandardMode::TcxMaskEditStandardMode(IcxMaskEditModeEditor* AEdit,
                                                 IcxMaskEditModeProperties* AProperties)
    : TcxMaskEditCustomMode(AEdit, AProperties), StandardMask(new TcxStandardMask) {}

// Defined here because the header only forward-declares TcxStandardMask, and unique_ptr needs the
// complete type to delete it.
TcxMaskEditStandardMode::~TcxMaskEditStandardMode() = default;

// Positions outside the mask count as non-literal, so the caret position after the last character
// can be passed in.
bool TcxMaskEditStandardMode::IsLiteralAt(Integer Index) const {
    return Index >= 0 && Index < StandardMask->Count() && StandardMask->IsLiteral(Index);
}

void TcxMaskEditStandardMode::CompileMask(const AnsiString& Mask) {
    MaskText = Mask;
    if (cxIsEditMaskBlank(Mask)) return;
    StandardMask->Compile(Mask);
    // Without a ready inner edit the mask's empty value cannot be shown yet; the flag leaves it
    // for CommitPendingValue.
    ValuePending = !IsEditReady();
}

AnsiString TcxMaskEditStandardMode::GetEmptyString() { return StandardMask->GetEmptyValue(); }

AnsiString TcxMaskEditStandardMode::GetFormattedText(const AnsiString& Text) {
    AnsiString Result = Text;
    StandardMask->Format(Result, true);
    return Result;
}

AnsiString TcxMaskEditStandardMode::GetTextWithoutBlanks(const AnsiString& Text) {
    if (StandardMask->Count() == 0) return Text;
    AnsiString Result = Text;
    StandardMask->Format(Result, !Properties || Properties->GetCharCase() == ecNormal);
    StandardMask->Unformat(Result);
    return Result;
}

bool TcxMaskEditStandardMode::IsFullValid(const AnsiString& Text) {
    AnsiString S = Text;
    if (StandardMask->IsFullValid(S)) return true;
    // With IgnoreMaskBlank, a text equal to the formatted empty value passes even though required
    // cells are unfilled.
    return Properties && Properties->GetIgnoreMaskBlank() && Text == GetFormattedText(AnsiString());
}

// Widens an empty selection to one character, which keeps the cell cursor visible. It uses the
// inner setter because the editor's own setters report back to this method.
void TcxMaskEditStandardMode::HandleMouseAction() {
    if (Edit && Edit->HandleAllocated() && Edit->IsMasked() && Edit->GetSelLength() == 0) SetInnerSelLength(1);
}

void TcxMaskEditStandardMode::TakeText(const AnsiString&) { HandleMouseAction(); }

void TcxMaskEditStandardMode::SyncEditorDisplay() {
    TcxMaskEditCustomMode::SyncEditorDisplay();
    HandleMouseAction();
}

bool TcxMaskEditStandardMode::IsCursorBegin() {
    Integer L = 0;
    while (L < StandardMask->Count() && StandardMask->IsLiteral(L)) ++L;
    const Integer SelStart = Edit->GetSelStart();
    // L is the first editable position. A longer selection counts as the beginning only when its
    // moving end is on the left.
    return L >= SelStart && (Edit->GetSelLength() < 2 || Edit->GetCaretCharIndex() == SelStart);
}

bool TcxMaskEditStandardMode::IsCursorEnd() {
    return static_cast<Integer>(Edit->GetModeText().size()) == Edit->GetSelStart();
}

bool TcxMaskEditStandardMode::PressHome() {
    if (Edit->GetShiftHeld()) return true;
    Edit->SetSelStart(0);
    if (StandardMask->Count() > 0 && IsLiteralAt(Edit->GetSelStart())) PressRight();
    return false;
}

bool TcxMaskEditStandardMode::PressEnd() {
    if (Edit->GetShiftHeld()) return true;
    Edit->SetSelStart(static_cast<Integer>(Edit->GetModeText().size()));
    return false;
}

bool TcxMaskEditStandardMode::PressLeft() {
    const Integer SelStart = Edit->GetSelStart();
    const Integer SelLength = Edit->GetSelLength();
    const Integer Length = static_cast<Integer>(Edit->GetModeText().size());
    if (Edit->GetShiftHeld()) {
        if (SelLength == 1) {
            // Restarts the selection behind the current character, so that extending it leftwards
            // still covers that character.
            Edit->SetSelStart(SelStart + 1);
            Edit->SetSelLength(0);
            Edit->SendOwnKeyDown(VK_LEFT);
            Edit->SendOwnKeyDown(VK_LEFT);
        }
        return true;
    }
    // Collapses a longer selection onto its first editable cell. In "(12) 34" with literals at 0,
    // 3 and 4, selecting 0 to 2 gives C = 1 and the caret lands on 1.
    if (SelLength >= 2) {
        Integer E = SelStart + SelLength;
        if (E >= Length) --E;
        if (E < 0) E = 0;
        Integer C = 0;
        bool AllLiteral = true;
        for (Integer I = SelStart; I <= E; ++I) {
            if (!IsLiteralAt(I)) {
                AllLiteral = false;
                break;
            }
            ++C;
        }
        if (AllLiteral && SelStart + SelLength < Length) C = 0;
        Edit->SetSelStart(0);
        Edit->SetSelStart(SelStart + C);
        return false;
    }
    // K is one step plus the literals directly to the left: from 5 in "(12) 34" it is 3, landing
    // on 2. When only literals precede the caret, K becomes 0 and it stays.
    Integer K = 1;
    for (Integer I = SelStart - 1; I >= 0 && IsLiteralAt(I); --I) ++K;
    if (SelStart - K < 0) K = 0;
    if (SelStart > 0) Edit->SetSelStart(SelStart - K);
    return false;
}

bool TcxMaskEditStandardMode::PressRight() {
    const Integer SelStart = Edit->GetSelStart();
    const Integer SelLength = Edit->GetSelLength();
    const Integer Length = static_cast<Integer>(Edit->GetModeText().size());
    if (Edit->GetShiftHeld()) {
        if (SelLength == 1 && Edit->GetCaretCharIndex() == SelStart) Edit->SetSelLength(0);
        return true;
    }
    if (SelLength >= 2) {
        Integer E = SelStart + SelLength;
        if (E < Length) {
            Integer N = 0;
            for (Integer I = E - 1; I >= SelStart && IsLiteralAt(I); --I) ++N;
            if (N == SelLength) N = 0;
            // Lands on the last selected cell that is not a literal: selecting 0 to 4 in "(12) 34"
            // gives E = 5, N = 2 and position 2. A selection reaching the end of the text puts the
            // caret after it.
            E = E - 1 - N;
        }
        Edit->SetSelStart(0);
        Edit->SetSelStart(E);
        return false;
    }
    Integer K = 1;
    for (Integer I = SelStart + 1; I < Length && IsLiteralAt(I); ++I) ++K;
    if (SelStart + K > Length) K = 0;
    Edit->SetSelStart(SelStart + K);
    return false;
}

bool TcxMaskEditStandardMode::PressDelete() {
    const Integer SelStart = Edit->GetSelStart();
    const Integer SelLength = Edit->GetSelLength();
    AnsiString Text = Edit->GetModeText();
    // Editable cells are blanked and literals kept, so the text length and later positions do not
    // shift.
    for (Integer I = SelStart; I < SelStart + SelLength && I < static_cast<Integer>(Text.size()); ++I)
        if (I < StandardMask->Count() && !StandardMask->IsLiteral(I)) Text[I] = StandardMask->BlankChar;
    Edit->SetInnerEditDisplayValue(Variant(Text));
    Edit->SetSelStart(SelStart);
    return false;
}

bool TcxMaskEditStandardMode::PressBackspace() {
    if (Edit->GetSelLength() <= 1) PressLeft();
    PressDelete();
    return false;
}

bool TcxMaskEditStandardMode::PressSymbol(char& Key) {
    AnsiString Text = Edit->GetModeText();
    const Integer SelStart = Edit->GetSelStart();
    if (Text.empty() || SelStart >= static_cast<Integer>(Text.size()) || SelStart >= StandardMask->Count())
        return false;
    if (StandardMask->IsLiteral(SelStart)) {
        // PressRight leaves the caret alone while Shift is held, as it is for a capital letter, so
        // the flag is cleared first.
        Edit->SetShiftHeld(false);
        if (Edit->GetSelLength() > 1) Edit->SetSelStart(SelStart);
        PressRight();
        // Retries the key on the next editable cell; the position test ends the recursion when the
        // caret cannot move.
        if (Edit->GetSelStart() != SelStart) PressSymbol(Key);
        return false;
    }
    if (StandardMask->Places(SelStart)->Check(Key)) {
        Text[SelStart] = Key;
        Edit->SetInnerEditDisplayValue(Variant(Text));
        Edit->SetSelStart(SelStart);
        Edit->SetShiftHeld(false);
        PressRight();
    } else
        BeepOnInvalid();
    return false;
}

// Selects as many characters as will be pasted, so the paste overwrites cells instead of
// inserting. PendingPaste must be set before this call.
void TcxMaskEditStandardMode::BeforePaste() {
    SavedSelStart = Edit->GetSelStart();
    SetInnerSelStart(SavedSelStart);
    SetInnerSelLength(PendingPaste);
}

void TcxMaskEditStandardMode::AfterPaste() {
    const Integer Length = static_cast<Integer>(Edit->GetModeText().size());
    Integer Pos = SavedSelStart + PendingPaste;
    // Keeps the caret on a character: pasting 3 at position 5 of a 7-character text gives 8, cut
    // to 6.
    if (Pos >= Length) Pos = Length - 1;
    if (Pos < 0) Pos = 0;
    Edit->SetSelStart(Pos);
    if (IsLiteralAt(Edit->GetSelStart())) {
        Edit->SetShiftHeld(false);
        PressRight();
    }
    PendingPaste = 0;
}

// Stores the empty value once; the flag is cleared afterwards, so later calls do nothing until a
// mask is compiled again without a ready edit.
void TcxMaskEditStandardMode::CommitPendingValue() {
    if (!ValuePending || !Edit) return;
    Edit->SetInternalEditValue(Variant(StandardMask->GetEmptyValue()));
    ValuePending = false;
}

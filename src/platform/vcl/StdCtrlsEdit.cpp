// The edit: text, selection, undo and the clipboard.
#include "platform/vcl/StdCtrls.h"

#include "platform/os/CodePage.h"
#include "platform/os/Sound.h"
#include "platform/rtl/OSNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/StdCtrlsEditChars.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

// Keeps an edit's text, selection, one-step undo and clipboard traffic consistent with one
// another. The selection is an anchor, FSelStart, plus a signed FSelLength: the caret stands at
// their sum, and code that needs a range sorts the two ends first. Typing, deleting, cutting,
// pasting and SetSelText meet in ReplaceSelection, which fits the new text to the edit's limits,
// records the undo and calls SetTextInternal. That call and Undo describe the change in
// FPendingReplace beforehand, and the record is dropped once the text is set. Window styles come
// from fields read in CreateParams, so the border and OEM setters recreate the window.
TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetTabStop(true);
    FWidth = 121;
    FHeight = 21;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    FParentColor = false;
    SetCursor(crIBeam);
}

void TCustomEdit::Published(TPublisher& P) {
    P.Prop("AutoSelect", &TCustomEdit::GetAutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
    P.Prop("BorderStyle", &TCustomEdit::GetBorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
    P.Prop("CharCase", &TCustomEdit::GetCharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
    P.Prop("HideSelection", &TCustomEdit::GetHideSelection, &TCustomEdit::SetHideSelection).Default(true);
    P.Prop("MaxLength", &TCustomEdit::GetMaxLength, &TCustomEdit::SetMaxLength).Default(0);
    P.Prop("ReadOnly", &TCustomEdit::GetReadOnly, &TCustomEdit::SetReadOnly).Default(false);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) {
        if (FCtl3D)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
    if (FMultiLine) Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    // Word wrap counts in a multi-line edit alone; a one-line edit scrolls sideways whatever
    // FWordWrap holds.
    if (!FWordWrap || !FMultiLine) Params.Style |= ES_AUTOHSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
    if (FPasswordChar) Params.Style |= ES_PASSWORD;
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
    if (FOEMConvert) Params.Style |= ES_OEMCONVERT;
}

void TCustomEdit::SetOEMConvert(bool Value) {
    // An unchanged value returns early, which spares the window a needless destruction and
    // rebuild.
    if (FOEMConvert == Value) return;
    FOEMConvert = Value;
    RecreateWnd();
}

void TCustomEdit::WndProc(TMessage& Message) {
    // The scroll bars get each message first while a window exists; one they handle does not reach
    // the inherited WndProc.
    if (HandleAllocated() && FWindowBars.Handle(this, Message)) return;
    TCustomControl::WndProc(Message);
}

void TCustomEdit::WMGetDlgCode(TMessage& M) {
    // Without DLGC_WANTARROWS a dialog would take the arrow keys to move the focus, and KeyDown
    // would not see them.
    M.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    if (FMultiLine) {
        // Ctrl+Enter breaks the line even where Enter belongs to the form.
        if (FWantReturns || GetKeyState(VK_CONTROL) < 0) M.Result |= DLGC_WANTALLKEYS;
        if (FWantTabs) M.Result |= DLGC_WANTTAB;
    }
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
    FHideSelection = Value;
    Invalidate();
}

void TCustomEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    Invalidate();
}

void TCustomEdit::SetSelStart(Integer Value) {
    Integer Len = static_cast<Integer>(GetText().size());
    // The length itself is a valid position: the caret then stands after the last character.
    FSelStart = std::clamp(Value, 0, Len);
    // Setting the start drops the selection, so a caller that sets both must set SelStart before
    // SelLength.
    FSelLength = 0;
    ScrollCaret();
    Invalidate();
}

void TCustomEdit::SetSelLength(Integer Value) {
    Integer Len = static_cast<Integer>(GetText().size());
    // A negative length selects leftwards from the anchor. With 10 characters and FSelStart 4 the
    // range allowed is -4 to 6, which keeps the caret within 0 to 10.
    FSelLength = std::clamp(Value, -FSelStart, Len - FSelStart);
    ScrollCaret();
    Invalidate();
}

AnsiString TCustomEdit::GetSelText() {
    AnsiString T = GetText();
    // With FSelStart 5 and FSelLength -3 this gives A = 2 and B = 5.
    Integer A = std::min(FSelStart, FSelStart + FSelLength), B = std::max(FSelStart, FSelStart + FSelLength);
    A = std::clamp(A, 0, static_cast<Integer>(T.size()));
    B = std::clamp(B, 0, static_cast<Integer>(T.size()));
    return T.substr(static_cast<std::size_t>(A), static_cast<std::size_t>(B - A));
}

void TCustomEdit::SetSelText(const AnsiString& Value) {
    // False marks a change made by the program: text cut to MaxLength then makes no beep.
    ReplaceSelection(Value, false);
}

void TCustomEdit::SelectAll() {
    // The anchor goes to the start and the caret to the end, so a Shift+arrow that follows moves
    // the end of the selection.
    FSelStart = 0;
    FSelLength = static_cast<Integer>(GetText().size());
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::SetPasswordChar(char Value) {
    FPasswordChar = Value;
    InvalidateLayout();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
    FCharCase = Value;
    // Converts the text already there; later insertions are converted in ReplaceSelection. Going
    // back to ecNormal does not bring the earlier case back.
    if (Value == ecUpperCase) SetText(UpperCase(GetText()));
    if (Value == ecLowerCase) SetText(LowerCase(GetText()));
}

// Swaps the recorded range with the text now in its place. Typing X over "bc" in "abcd" leaves
// "aXd" and the record start 1, length 1, text "bc", caret 3. Undo restores "abcd" with the caret
// at 3 and records start 1, length 2, text "X", caret 2, so a second Undo gives "aXd" again.
void TCustomEdit::Undo() {
    if (!FCanUndo) return;
    // Undo is its own undo: the replaced range and the carets swap.
    const AnsiString Current = GetText();
    // The record is clamped to the present text, which may be shorter than when the record was
    // made.
    const Integer Start = std::clamp(FUndoStart, 0, static_cast<Integer>(Current.size()));
    const Integer Length = std::clamp(FUndoLength, 0, static_cast<Integer>(Current.size()) - Start);
    const Integer Caret = FSelStart + FSelLength;
    const Integer PreviousCaret = FUndoCaret;
    // The old text and caret are copied out before the fields are overwritten with the opposite
    // change.
    AnsiString Restored = FUndoText;
    FUndoText = Current.substr(static_cast<std::size_t>(Start), static_cast<std::size_t>(Length));
    FUndoStart = Start;
    FUndoLength = static_cast<Integer>(Restored.size());
    FUndoCaret = Caret;
    // Start, length removed and length inserted. It has to be in place before SetTextInternal,
    // which clears it at its end.
    FPendingReplace = TEditReplace{Start, Length, FUndoLength};
    AnsiString Text = Current;
    Text.replace(static_cast<std::size_t>(Start), static_cast<std::size_t>(Length), Restored);
    SetTextInternal(Text, PreviousCaret);
    FModified = true;
}

void TCustomEdit::CopyToClipboard() {
    // A password is never copied out.
    AnsiString S = GetSelText();
    // An empty selection returns here too, so the clipboard keeps what it held.
    if (S.empty() || FPasswordChar) return;
    if (!CarriedChars(S.data(), S.size()).empty()) {
        // Carried file-name characters go out as the characters they are,
        // not as their escapes; the code-page form follows from them.
        const WideString W = ShownWide(S);
        // One unit more than the size takes in the terminating zero: three units are sent as four.
        Clipboard()->SetBuffer(CF_UNICODETEXT, W.c_str(), (W.size() + 1) * sizeof(WideChar));
        return;
    }
    Clipboard()->SetAsText(S);
}

void TCustomEdit::CutToClipboard() {
    // The password test is needed here as well: CopyToClipboard would copy nothing, and the
    // deletion below would still remove the text.
    if (FReadOnly || FPasswordChar) return;
    CopyToClipboard();
    ReplaceSelection("", true);
}

void TCustomEdit::PasteFromClipboard() {
    if (FReadOnly) return;
    AnsiString S;
    if (FHoldsFileName && Clipboard()->HasFormat(CF_UNICODETEXT)) {
        // A name holds one line; what the code page lacks is carried.
        const std::vector<Byte> Bytes = Clipboard()->GetBuffer(CF_UNICODETEXT);
        WideString W;
        // Two bytes make one unit, low byte first: 0x41 then 0x04 gives 0x0441. The I + 1 test
        // leaves out an odd last byte.
        for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2) {
            const auto C = static_cast<WideChar>(Bytes[I] | (Bytes[I + 1] << 8));
            if (C == 0 || C == u'\r' || C == u'\n') break;
            W.push_back(C);
        }
        S = NameTextOfShown(W);
    } else {
        S = Clipboard()->GetAsText();
    }
    if (!FMultiLine) {
        // One line takes the clipboard's first line only.
        std::size_t Break = S.find_first_of("\r\n");
        if (Break != AnsiString::npos) S.resize(Break);
    }
    ReplaceSelection(S, true);
}

// Sets the text without resetting the selection or the undo state (the
// text machinery's own changes).
void TCustomEdit::SetTextInternal(const AnsiString& Value, Integer Caret) {
    {
        // The guard clears the flag when the block is left, even by an exception out of SetText.
        FSettingText = true;
        ScopeGuard Done([this] { FSettingText = false; });
        // The caret is placed before the text is set, so code that runs during SetText finds it
        // already valid for the new text.
        FSelStart = std::clamp(Caret, 0, static_cast<Integer>(Value.size()));
        FSelLength = 0;
        TControl::SetText(Value);
    }
    FPendingReplace.reset();
    ScrollCaret();
}

// Every step that can change or shorten the insertion comes before the undo record, which must
// hold the length really inserted. FReadOnly is not tested here: the key, cut and paste paths test
// it themselves, while SetSelText can write to a read-only edit. User decides about the beep and
// nothing else.
void TCustomEdit::ReplaceSelection(const AnsiString& S, bool User) {
    AnsiString T = GetText();
    Integer A = std::clamp(std::min(FSelStart, FSelStart + FSelLength), 0, static_cast<Integer>(T.size()));
    Integer B = std::clamp(std::max(FSelStart, FSelStart + FSelLength), 0, static_cast<Integer>(T.size()));
    AnsiString Insert = S;
    if (FCharCase == ecUpperCase) Insert = UpperCase(Insert);
    if (FCharCase == ecLowerCase) Insert = LowerCase(Insert);
    if (FOEMConvert && !Insert.empty()) {
        const DWORD N = static_cast<DWORD>(Insert.size());
        // The round trip through the OEM code page replaces characters it lacks with what it has
        // for them. Both calls map byte for byte, so one buffer serves as source and target.
        CharToOemBuffA(Insert.data(), Insert.data(), N);
        OemToCharBuffA(Insert.data(), Insert.data(), N);
    }
    if (FMaxLength > 0) {
        // The selected text is about to go, so its length counts as free: a limit of 10, a text of
        // 9 and 2 selected leave room for 3.
        Integer Room = FMaxLength - (static_cast<Integer>(T.size()) - (B - A));
        // A text already over the limit takes no insertion, but deleting from it still works
        // because Insert is then empty.
        if (Room < 0) Room = 0;
        if (static_cast<Integer>(Insert.size()) > Room) {
            // Never half of a carried character.
            Insert.resize(static_cast<std::size_t>(TEditChars(Insert).StartOf(Room)));
            if (User) MessageBeep(0);
        }
    }
    AnsiString NewText =
        T.substr(0, static_cast<std::size_t>(A)) + Insert + T.substr(static_cast<std::size_t>(B));
    // Equal text means nothing was typed or removed, or the selection was replaced by itself. The
    // earlier undo record and FModified stay untouched.
    if (NewText == T) {
        // A refused key leaves an edit without a selection as it is shown;
        // only a selection given up is painted away.
        const Integer Start = A + static_cast<Integer>(Insert.size());
        if (FSelStart == Start && FSelLength == 0) return;
        FSelStart = Start;
        FSelLength = 0;
        UpdateCaret();
        Invalidate();
        return;
    }
    // FUndoText is what goes out, FUndoLength the size of what comes in. Each replacement
    // overwrites the record, so typing three letters leaves just the third to undo.
    FUndoText = T.substr(static_cast<std::size_t>(A), static_cast<std::size_t>(B - A));
    FUndoStart = A;
    FUndoLength = static_cast<Integer>(Insert.size());
    // B is the right end of the old selection, so Undo puts the caret behind the restored text.
    FUndoCaret = B;
    FCanUndo = true;
    FModified = true;
    FPendingReplace = TEditReplace{A, B - A, FUndoLength};
    SetTextInternal(NewText, A + static_cast<Integer>(Insert.size()));
}

void TCustomEdit::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    Invalidate();
}

void TCustomEdit::CMFontChanged(TMessage& M) {
    TCustomControl::CMFontChanged(M);
    // The kept line height belongs to the old font and is dropped before the layout is
    // invalidated.
    FLineHeight = 0;
    InvalidateLayout();
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::NotifyParent(WORD Code) {
    // The message needs both windows: the parent's to receive it and the edit's own for the
    // identifier and LPARAM.
    if (!HandleAllocated() || !FParent || !FParent->HandleAllocated()) return;
    SendMessageA(FParent->GetHandle(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(FHandle)), Code),
                 reinterpret_cast<LPARAM>(FHandle));
}

// A left button held down means the focus came with a click; MouseDown then places the caret, and
// selecting everything would get in its way.
void TCustomEdit::DoEnter() {
    // Tabbing into a one-line edit selects its text.
    if (FAutoSelect && !FMultiLine && !(GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
    TCustomControl::DoEnter();
}

// The edit's keys and mouse.
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/StdCtrlsEditChars.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

// Turns keys, characters and mouse events into caret moves, selections and edits. KeyDown handles
// navigation, Delete and the Insert combinations, while KeyPress handles typed text, Backspace and
// the control characters for the clipboard and undo. Both delete a single character by first
// selecting it and then calling ReplaceSelection with an empty text. Moves and drags keep
// FSelStart as the anchor and change the signed FSelLength. The inherited key handlers run first
// and can take a key by setting it to zero.
Integer TCustomEdit::WordLeft(const AnsiString& T, Integer I) {
    // Spaces go first, then the word: in "ab cd" with two spaces after it, position 7 moves to 5
    // and then to 3. The cast matters because isspace is undefined for negative char values.
    while (I > 0 && std::isspace(static_cast<unsigned char>(T[I - 1])))
        --I;
    while (I > 0 && !std::isspace(static_cast<unsigned char>(T[I - 1])))
        --I;
    return I;
}

Integer TCustomEdit::WordRight(const AnsiString& T, Integer I) {
    Integer N = static_cast<Integer>(T.size());
    // The word goes first, then the spaces, so the caret lands on the start of the next word: in
    // "ab cd" from 1 to 2 to 3.
    while (I < N && !std::isspace(static_cast<unsigned char>(T[I])))
        ++I;
    while (I < N && std::isspace(static_cast<unsigned char>(T[I])))
        ++I;
    return I;
}

void TCustomEdit::MoveCaret(Integer NewCaret, bool Extend) {
    Integer Len = static_cast<Integer>(GetText().size());
    NewCaret = std::clamp(NewCaret, 0, Len);
    // Extending leaves the anchor alone: with FSelStart 5, a move to 2 gives length -3.
    if (Extend)
        FSelLength = NewCaret - FSelStart;
    else {
        FSelStart = NewCaret;
        FSelLength = 0;
    }
    ScrollCaret();
    Invalidate();
}

void TCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0) return;
    AnsiString T = GetText();
    Integer Len = static_cast<Integer>(T.size());
    Integer Caret = FSelStart + FSelLength;
    // Chars refers to T, so it describes the text as it was before any edit made below.
    const TEditChars Chars(T);
    bool Ext = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
    const auto& Lines = GetLayout();
    Integer Line = LineFromChar(Caret);
    const TEditLine L = Lines[static_cast<std::size_t>(Line)];
    // Up and down keep the caret's x as near as the other line allows.
    auto ToLine = [&](Integer Target) {
        Target = std::clamp(Target, 0, static_cast<Integer>(Lines.size()) - 1);
        TPoint P = PosFromChar(Caret);
        Integer Delta = Target - Line;
        if (Delta < 0 && Target < FTopLine) SetTopLine(Target);
        if (Delta > 0 && Target >= FTopLine + VisibleLineCount()) SetTopLine(Target - VisibleLineCount() + 1);
        // The x still comes from the caret's old place; y is worked out anew because the top line
        // may have moved.
        P.y = TextTop() + (Target - FTopLine) * LineHeight();
        MoveCaret(CharFromPos(P), Ext);
    };
    switch (Key) {
    case VK_LEFT:
        // Without Shift a selection collapses to its left end and the caret takes no step: anchor
        // 5 and caret 2 give 2.
        if (!Ext && FSelLength != 0)
            MoveCaret(std::min(FSelStart, Caret), false);
        else if (Ctrl)
            MoveCaret(WordLeft(T, Caret), Ext);
        else
            MoveCaret(Chars.Before(Caret), Ext);
        break;
    case VK_RIGHT:
        if (!Ext && FSelLength != 0)
            MoveCaret(std::max(FSelStart, Caret), false);
        else if (Ctrl)
            MoveCaret(WordRight(T, Caret), Ext);
        else
            MoveCaret(Chars.After(Caret), Ext);
        break;
    case VK_HOME:
        // L is a line of the layout, so in a multi-line edit Home without Ctrl stops at that
        // line's start.
        MoveCaret(Ctrl || !FMultiLine ? 0 : L.Start, Ext);
        break;
    case VK_END:
        MoveCaret(Ctrl || !FMultiLine ? Len : L.Start + L.Length, Ext);
        break;
    case VK_UP:
        if (FMultiLine) ToLine(Line - 1);
        break;
    case VK_DOWN:
        if (FMultiLine) ToLine(Line + 1);
        break;
    case VK_PRIOR:
        if (FMultiLine) {
            // The view moves by a page before the caret does; Line still holds the caret's line
            // from before the scroll.
            SetTopLine(FTopLine - VisibleLineCount());
            ToLine(Line - VisibleLineCount());
        }
        break;
    case VK_NEXT:
        if (FMultiLine) {
            SetTopLine(FTopLine + VisibleLineCount());
            ToLine(Line + VisibleLineCount());
        }
        break;
    case VK_DELETE:
        if (FReadOnly) break;
        // Shift+Delete cuts through the message, as Ctrl+X does. With nothing selected it goes on
        // as a plain Delete.
        if (Ext && FSelLength != 0) {
            Perform(WM_CUT, 0, 0);
            break;
        }
        if (FSelLength == 0) {
            if (Caret >= Len) break;
            FSelStart = Caret;
            // The next character becomes the selection that is removed; before a CR LF the length
            // is 2.
            FSelLength = Chars.After(Caret) - Caret;
        }
        ReplaceSelection("", true);
        break;
    case VK_RETURN:
        // Ctrl+Enter breaks the line even where Enter belongs to the form.
        if (FMultiLine && Ctrl && !FReadOnly) ReplaceSelection("\r\n", true);
        break;
    case VK_INSERT:
        if (Ctrl) Perform(WM_COPY, 0, 0);
        if (Ext) Perform(WM_PASTE, 0, 0);
        break;
    default:
        // Select all, on one line as on many. Ctrl+C, X, V and Z are their
        // characters' (KeyPress), so that a character replayed into the
        // edit does what the keys would.
        if (Ctrl && !Shift.Contains(ssAlt) && Key == 'A') SelectAll();
        break;
    }
}

void TCustomEdit::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    // The clipboard characters go through the clipboard messages, so a
    // control that handles those sees them.
    switch (Key) {
    case 3:
        Perform(WM_COPY, 0, 0);
        return;
    case 24:
        Perform(WM_CUT, 0, 0);
        return;
    case 22:
        Perform(WM_PASTE, 0, 0);
        return;
    case 26:
        // Undo is called directly and does not test FReadOnly itself, so the test stands here.
        if (!FReadOnly) Undo();
        return;
    default:
        break;
    }
    if (Key == 0 || FReadOnly) return;
    if (Key == '\b') {
        // Ctrl+Backspace does nothing when it arrives as this character.
        if (GetKeyState(VK_CONTROL) < 0) return;
        if (FSelLength == 0 && FSelStart > 0) {
            const AnsiString T = GetText();
            // After a CR LF that ends at 5, Before gives 3: Back is 2, and the selection runs from
            // 3 to 5.
            Integer Back = FSelStart - TEditChars(T).Before(FSelStart);
            FSelStart -= Back;
            FSelLength = Back;
        }
        ReplaceSelection("", true);
        return;
    }
    if (FMultiLine && (Key == '\r' || Key == '\n')) {
        // Ctrl+Enter was taken by KeyDown.
        if (FWantReturns && Key == '\r' && GetKeyState(VK_CONTROL) >= 0) ReplaceSelection("\r\n", true);
        return;
    }
    if (Key == '\t') {
        if (FMultiLine && FWantTabs) ReplaceSelection("\t", true);
        return;
    }
    // Drops the control characters not handled above, among them Enter in a one-line edit.
    if (static_cast<unsigned char>(Key) < 32) return;
    ReplaceSelection(AnsiString(1, Key), true);
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Focus comes first, so that whatever entering the edit does to the selection is replaced by
    // the click's own position.
    if (CanFocus() && !Focused()) SetFocus();
    if (Button == mbLeft) {
        Integer I = CharFromPos(TPoint{X, Y});
        if (Shift.Contains(ssDouble)) {
            // A double click selects the word.
            AnsiString T = GetText();
            // In "ab cd" a hit at 4 widens to 3 and 5. With spaces on both sides neither loop
            // moves, and the selection stays empty.
            Integer A = I, B = I, N = static_cast<Integer>(T.size());
            while (A > 0 && !std::isspace(static_cast<unsigned char>(T[A - 1])))
                --A;
            while (B < N && !std::isspace(static_cast<unsigned char>(T[B])))
                ++B;
            FSelStart = A;
            FSelLength = B - A;
        } else if (Shift.Contains(ssShift))
            FSelLength = I - FSelStart;
        else {
            FSelStart = I;
            FSelLength = 0;
        }
        // From here MouseMove extends the selection, until a move arrives without the left button.
        FSelecting = true;
        ScrollCaret();
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::MouseMove(TShiftState Shift, int X, int Y) {
    if (FSelecting && Shift.Contains(ssLeft)) {
        // The anchor stays where the button went down, so dragging left from 6 to 2 gives length
        // -4.
        FSelLength = CharFromPos(TPoint{X, Y}) - FSelStart;
        ScrollCaret();
        Invalidate();
    } else
        FSelecting = false;
    TCustomControl::MouseMove(Shift, X, Y);
}

// The edit's window messages (WM_*, EM_*).
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

// Routes the edit's window messages to handlers that translate packed parameters into calls on the
// layout, selection and clipboard methods, and put the answer in M.Result. Messages without a case
// go to TCustomControl::Dispatch. FSelStart is the fixed end of the selection and FSelStart +
// FSelLength the caret, so handlers that need a lower and an upper end sort them first. WMSetText
// is where a text change reaches the layout: it refreshes the lines before the scroll bars and
// caret, then tells the parent.
void TCustomEdit::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_SETTEXT:
        WMSetText(M);
        return;
    case WM_CUT:
        WMCut(M);
        return;
    case WM_COPY:
        WMCopy(M);
        return;
    case WM_PASTE:
        WMPaste(M);
        return;
    case WM_CLEAR:
        WMClear(M);
        return;
    case WM_UNDO:
    case EM_UNDO:
        WMUndo(M);
        return;
    case WM_VSCROLL:
    case WM_HSCROLL:
    case EM_SCROLL:
        WMScroll(M);
        return;
    case EM_LINESCROLL:
        EMLineScroll(M);
        return;
    case EM_SCROLLCARET:
        EMScrollCaret(M);
        return;
    case EM_GETLINECOUNT:
        EMGetLineCount(M);
        return;
    case EM_GETFIRSTVISIBLELINE:
        EMGetFirstVisibleLine(M);
        return;
    case EM_LINEINDEX:
        EMLineIndex(M);
        return;
    case EM_LINEFROMCHAR:
        EMLineFromChar(M);
        return;
    case EM_LINELENGTH:
        EMLineLength(M);
        return;
    case EM_GETLINE:
        EMGetLine(M);
        return;
    case EM_GETSEL:
        EMGetSel(M);
        return;
    case EM_SETSEL:
        EMSetSel(M);
        return;
    case EM_REPLACESEL:
        EMReplaceSel(M);
        return;
    case EM_SETREADONLY:
        EMSetReadOnly(M);
        return;
    case EM_GETMODIFY:
        EMGetModify(M);
        return;
    case EM_SETMODIFY:
        EMSetModify(M);
        return;
    case EM_LIMITTEXT:
        EMLimitText(M);
        return;
    case EM_GETLIMITTEXT:
        EMGetLimitText(M);
        return;
    case EM_CANUNDO:
        EMCanUndo(M);
        return;
    case EM_EMPTYUNDOBUFFER:
        EMEmptyUndoBuffer(M);
        return;
    case EM_SETPASSWORDCHAR:
        EMSetPasswordChar(M);
        return;
    case EM_GETPASSWORDCHAR:
        EMGetPasswordChar(M);
        return;
    case EM_SETMARGINS:
        EMSetMargins(M);
        return;
    case EM_GETMARGINS:
        EMGetMargins(M);
        return;
    case EM_GETRECT:
        EMGetRect(M);
        return;
    case EM_POSFROMCHAR:
        EMPosFromChar(M);
        return;
    case EM_CHARFROMPOS:
        EMCharFromPos(M);
        return;
    case CN_COMMAND:
        CNCommand(M);
        return;
    }
    TCustomControl::Dispatch(M);
}

// The caret is created here and destroyed in WMKillFocus, so it has to exist before UpdateCaret
// places it. The repaint is needed because Paint may show the selection only while the edit has
// the focus.
void TCustomEdit::WMSetFocus(TMessage& M) {
    TCustomControl::WMSetFocus(M);
    CreateCaret(FHandle, nullptr, 1, LineHeight());
    ShowCaret(FHandle);
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& M) {
    DestroyCaret();
    FSelecting = false;
    Invalidate();
    TCustomControl::WMKillFocus(M);
}

// A new width can move every wrap point, so the lines are dropped before the scroll bars are
// computed from them.
void TCustomEdit::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    InvalidateLayout();
    UpdateScrollBars();
}

void TCustomEdit::WMSetText(TMessage& M) {
    // Text set from outside: caret to the start, nothing modified, no
    // undo; the machinery's own changes keep their state.
    TCustomControl::Dispatch(M);
    // The machinery's own replacement re-lays out only what it touched.
    if (FSettingText && FPendingReplace)
        RelayoutAfterEdit(FPendingReplace->Start, FPendingReplace->OldLength, FPendingReplace->NewLength);
    else
        FLayoutValid = false;
    // Cleared after use, so that a later change is not laid out with these offsets.
    FPendingReplace.reset();
    if (!FSettingText) {
        FSelStart = 0;
        FSelLength = 0;
        FModified = false;
        FCanUndo = false;
        FTopLine = 0;
        FScrollX = 0;
    }
    Invalidate();
    UpdateScrollBars();
    UpdateCaret();
    Change();
    NotifyParent(EN_CHANGE);
    M.Result = 1;
}

void TCustomEdit::WMCut(TMessage&) {
    CutToClipboard();
}

void TCustomEdit::WMCopy(TMessage&) {
    CopyToClipboard();
}

void TCustomEdit::WMPaste(TMessage&) {
    PasteFromClipboard();
}

// A read-only edit ignores the message; otherwise the selection is replaced by nothing.
void TCustomEdit::WMClear(TMessage&) {
    if (!FReadOnly) ReplaceSelection("", true);
}

void TCustomEdit::WMUndo(TMessage& M) {
    // Taken before Undo runs, so the answer tells whether there was something to undo.
    M.Result = FCanUndo;
    Undo();
}

// WM_VSCROLL and EM_SCROLL move by lines, WM_HSCROLL by pixels. ScrollTarget yields the wanted
// position, and SetTopLine or SetScrollX then applies its own limits.
void TCustomEdit::WMScroll(TMessage& M) {
    bool Vert = M.Msg != WM_HSCROLL;
    WORD Code = LOWORD(M.WParam);
    Integer Before = FTopLine;
    if (Vert) {
        Integer Page = VisibleLineCount(), Top = FTopLine;
        ScrollTarget(Code, FTopLine, 1, Page, HIWORD(M.WParam), 0, LineCount(), Top);
        // The bar's range ends with the last page; never scroll back for it.
        SetTopLine(std::min(Top, std::max(FTopLine, LineCount() - Page)));
    } else {
        int Step = std::max(1, FCharWidths[static_cast<unsigned char>('x')]), Page = TextWidthAvailable();
        int X = FScrollX;
        ScrollTarget(Code, FScrollX, Step, Page, HIWORD(M.WParam), 0, std::nullopt, X);
        SetScrollX(X);
    }
    // EM_SCROLL reports the lines really moved in the low word, negative when scrolling up, which
    // is why the difference is taken after the limits have been applied.
    M.Result = M.Msg == EM_SCROLL ? MAKELPARAM(static_cast<WORD>(FTopLine - Before), 1) : 0;
}

void TCustomEdit::EMLineScroll(TMessage& M) {
    // Characters horizontally (WParam), lines vertically (LParam).
    if (!FMultiLine) {
        M.Result = 0;
        return;
    }
    // The casts keep the sign, so negative amounts scroll up or left. SetTopLine and SetScrollX
    // stop them at 0.
    SetTopLine(FTopLine + static_cast<Integer>(M.LParam));
    SetScrollX(FScrollX + static_cast<int>(static_cast<INT_PTR>(M.WParam)) *
                              std::max(1, FCharWidths[static_cast<unsigned char>('x')]));
    M.Result = 1;
}

void TCustomEdit::EMScrollCaret(TMessage& M) {
    ScrollCaret();
    M.Result = 1;
}

void TCustomEdit::EMGetLineCount(TMessage& M) {
    M.Result = LineCount();
}

void TCustomEdit::EMGetFirstVisibleLine(TMessage& M) {
    // A one-line edit answers with the index of the first visible character instead of a line
    // number.
    M.Result = FMultiLine ? FTopLine : CharFromPos(TPoint{TextLeft(), TextTop()});
}

void TCustomEdit::EMLineIndex(TMessage& M) {
    Integer Line = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
    // A negative line means the line with the caret, which may be at either end of the selection.
    if (Line < 0) Line = LineFromChar(FSelStart + FSelLength);
    M.Result = LineIndex(Line);
}

void TCustomEdit::EMLineFromChar(TMessage& M) {
    Integer I = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
    // Here a negative index means the lower end of the selection, not the caret as in EMLineIndex.
    if (I < 0) I = std::min(FSelStart, FSelStart + FSelLength);
    M.Result = LineFromChar(I);
}

void TCustomEdit::EMLineLength(TMessage& M) {
    Integer I = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
    const auto& Lines = GetLayout();
    if (I < 0) {
        // The characters of the selected lines outside the selection.
        Integer A = std::min(FSelStart, FSelStart + FSelLength),
                B = std::max(FSelStart, FSelStart + FSelLength);
        const TEditLine& First = Lines[static_cast<std::size_t>(LineFromChar(A))];
        const TEditLine& Last = Lines[static_cast<std::size_t>(LineFromChar(B))];
        // For one line of 10 characters with 3 to 7 selected this gives 3 + 3 = 6. The maximum
        // with 0 covers a selection that ends between the CR and LF of a break, beyond the line's
        // counted length.
        M.Result = (A - First.Start) + std::max<Integer>(0, Last.Start + Last.Length - B);
        return;
    }
    if (I > static_cast<Integer>(GetText().size())) {
        M.Result = 0;
        return;
    }
    // The parameter is a character index, not a line number, and the length leaves out the line
    // break.
    M.Result = Lines[static_cast<std::size_t>(LineFromChar(I))].Length;
}

void TCustomEdit::EMGetLine(TMessage& M) {
    // The buffer's first word holds its size; the line is copied without a
    // terminating zero.
    Integer Line = static_cast<Integer>(M.WParam);
    auto* Buffer = reinterpret_cast<char*>(M.LParam);
    M.Result = 0;
    if (!Buffer || Line < 0 || Line >= LineCount()) return;
    WORD Size;
    // Read before the copy below, which overwrites these bytes. Copying them out also works for a
    // buffer that is not aligned for a WORD.
    std::memcpy(&Size, Buffer, sizeof(Size));
    const TEditLine& L = GetLayout()[static_cast<std::size_t>(Line)];
    AnsiString T = GetText();
    Integer N = std::min<Integer>(L.Length, Size);
    std::memcpy(Buffer, T.data() + L.Start, static_cast<std::size_t>(N));
    M.Result = N;
}

void TCustomEdit::EMGetSel(TMessage& M) {
    Integer A = std::min(FSelStart, FSelStart + FSelLength), B = std::max(FSelStart, FSelStart + FSelLength);
    if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = static_cast<DWORD>(A);
    if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = static_cast<DWORD>(B);
    // The result has only 16 bits for each end, so 70000 comes back as 4464; the two pointers
    // receive the full values.
    M.Result = MAKELPARAM(static_cast<WORD>(A), static_cast<WORD>(B));
}

// Out-of-range ends are cut to the text. With 12 characters, 0 and -1 select everything, while 8
// and 3 give start 8 and length -5, which leaves the caret at 3. The view does not scroll;
// EM_SCROLLCARET does that.
void TCustomEdit::EMSetSel(TMessage& M) {
    Integer Len = static_cast<Integer>(GetText().size());
    Integer A = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
    Integer B = static_cast<Integer>(M.LParam);
    if (A < 0) {
        FSelStart = std::clamp(FSelStart + FSelLength, 0, Len); // -1: no selection, caret stays
        FSelLength = 0;
    } else {
        if (B < 0 || B > Len) B = Len;
        A = std::min(A, Len);
        // The caret goes to the second position (which may be the lower).
        FSelStart = A;
        FSelLength = B - A;
    }
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::EMReplaceSel(TMessage& M) {
    // A null text counts as an empty one and so deletes the selection. WParam tells whether the
    // replacement can be undone.
    ReplaceSelection(M.LParam ? reinterpret_cast<const char*>(M.LParam) : "", M.WParam != 0);
}

void TCustomEdit::EMSetReadOnly(TMessage& M) {
    SetReadOnly(M.WParam != 0);
    M.Result = 1;
}

void TCustomEdit::EMGetModify(TMessage& M) {
    M.Result = FModified;
}

void TCustomEdit::EMSetModify(TMessage& M) {
    FModified = M.WParam != 0;
}

void TCustomEdit::EMLimitText(TMessage& M) {
    FMaxLength = static_cast<Integer>(M.WParam);
}

void TCustomEdit::EMGetLimitText(TMessage& M) {
    // A limit of 0 or less means no limit and is reported as the largest value.
    M.Result = FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE;
}

void TCustomEdit::EMCanUndo(TMessage& M) {
    M.Result = FCanUndo;
}

void TCustomEdit::EMEmptyUndoBuffer(TMessage&) {
    FCanUndo = false;
}

void TCustomEdit::EMSetPasswordChar(TMessage& M) {
    SetPasswordChar(static_cast<char>(M.WParam));
}

void TCustomEdit::EMGetPasswordChar(TMessage& M) {
    // The cast avoids sign extension: a character with code 183 is returned as 183 even where char
    // is signed.
    M.Result = static_cast<unsigned char>(FPasswordChar);
}

void TCustomEdit::EMSetMargins(TMessage& M) {
    // Only the margins whose flag is set change; the other keeps its value. Since the margins
    // narrow the room for text, the lines have to be laid out again.
    if (M.WParam & EC_LEFTMARGIN) FLeftMargin = LOWORD(M.LParam);
    if (M.WParam & EC_RIGHTMARGIN) FRightMargin = HIWORD(M.LParam);
    InvalidateLayout();
    UpdateCaret();
}

void TCustomEdit::EMGetMargins(TMessage& M) {
    M.Result = MAKELPARAM(static_cast<WORD>(FLeftMargin), static_cast<WORD>(FRightMargin));
}

void TCustomEdit::EMGetRect(TMessage& M) {
    if (!M.LParam) return;
    TRect R = GetClientRect();
    *reinterpret_cast<TRect*>(M.LParam) =
        TRect{R.Left + FLeftMargin, R.Top + TextTop(), R.Right - FRightMargin, R.Bottom};
}

void TCustomEdit::EMPosFromChar(TMessage& M) {
    // -1 past the text; its end answers in a one-line edit only.
    Integer Len = static_cast<Integer>(GetText().size());
    Integer I = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
    if (I < 0 || I > Len || (I == Len && FMultiLine)) {
        M.Result = -1;
        return;
    }
    TPoint P = PosFromChar(I);
    // Each coordinate is cut to 16 bits. A position scrolled out of view can be negative, so the
    // caller has to read the words as signed.
    M.Result = MAKELPARAM(static_cast<WORD>(P.x), static_cast<WORD>(P.y));
}

void TCustomEdit::EMCharFromPos(TMessage& M) {
    TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
    Integer I = CharFromPos(P);
    // The low word is the character index and the high word its line, each cut to 16 bits.
    M.Result = MAKELPARAM(static_cast<WORD>(I), static_cast<WORD>(LineFromChar(I)));
}

void TCustomEdit::CNCommand(TMessage&) {
    // Our own notifications come back reflected; they are done.
}

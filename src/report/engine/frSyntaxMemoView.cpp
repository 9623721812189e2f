// The syntax editor's view: character cell, caret and scrolling, painting,
// keys and mouse.
#include "report/engine/frSyntaxMemo.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include "report/engine/frSyntaxMemoText.h"

#include <algorithm>
#include <cctype>

namespace {

using frSyntaxText::FirstNonBlank;
using frSyntaxText::IsWordChar;
using frSyntaxText::TrimRight;

// Ctrl alone must be down. Leaving out Alt keeps AltGr characters, which Windows reports as
// Ctrl+Alt, from running the editor's shortcuts in KeyDown.
bool OnlyCtrl(TShiftState S) {
    return S.Contains(ssCtrl) && !S.Contains(ssShift) && !S.Contains(ssAlt);
}

// Cell flags: the class bit plus 4 when selected.
int ClassFlag(char Class) {
    // Each class gets its own bit, so PaintLine can add the selection bit and still test for the
    // class. A selected keyword, for example, is 16 | 4 = 20.
    switch (Class) {
    case frClassComment:
        return 8;
    case frClassKeyword:
        return 16;
    case frClassString:
        return 32;
    // Plain text, line break codes and unknown codes all draw as text.
    default:
        return 2;
    }
}

} // namespace

// ------------------------------------------------------------------ measuring
void TfrSyntaxMemo::MeasureFont() {
    // A one-pixel bitmap supplies a canvas for measuring, so this does not need the editor's own
    // canvas or window.
    TBitmap Probe(1, 1);
    TCanvas* C = Probe.GetCanvas();
    C->SetFont(GetFont());
    // Measuring in bold leaves room in the cell for attribute fonts that are bold. The grid has a
    // single width for every character, so a cell measured too narrow would let glyphs run into
    // each other.
    C->GetFont()->SetStyle(TFontStyles{fsBold});
    FCharWidth = C->TextWidth("W");
    FCharHeight = C->TextHeight("Wg");
    AnsiString Name = GetFont()->GetName();
    for (char& Ch : Name)
        Ch = static_cast<char>(std::toupper(static_cast<unsigned char>(Ch)));
    // The search is for part of the name, in upper case, so variants that only add a suffix match
    // too. The result decides whether PaintLine draws a run in one call or places each character
    // by itself.
    FFixedPitch = Name.find("COURIER NEW") != AnsiString::npos;
}

// The four attribute fonts take over only name and size, so their colours and styles survive a
// change of the editor's font. The cell must be measured before UpdateView, which divides by its
// size.
void TfrSyntaxMemo::CMFontChanged(TMessage& M) {
    TCustomControl::CMFontChanged(M);
    for (auto& A : FAttr) {
        A->SetName(GetFont()->GetName());
        A->SetSize(GetFont()->GetSize());
    }
    MeasureFont();
    UpdateView();
    Invalidate();
}

void TfrSyntaxMemo::UpdateView() {
    // Without a measured cell there is nothing to divide by. A visible size of zero makes Paint
    // draw no lines and SetCaretPos skip its scrolling.
    if (FCharWidth <= 0 || FCharHeight <= 0) {
        FVisible = TPoint{0, 0};
        return;
    }
    UpdateScrollBar();
    const TRect R = GetClientRect();
    // Only whole cells count. With a right edge of 640, a gutter of 30 and cells 8 wide, (640 -
    // 30) / 8 gives 76 columns.
    FVisible = TPoint{std::max(0, (R.Right - FGutterWidth) / FCharWidth),
                      std::max(0, (GetHeight() - FFooterHeight) / FCharHeight)};
    // The bar's visibility and page size depend on FVisible, which has just changed, so they are
    // set again.
    UpdateScrollBar();
}

void TfrSyntaxMemo::UpdateScrollBar() {
    if (FScrollBar == nullptr || FScrollBar->GetParent() == nullptr) return;
    const int Lines = LineCount();
    // The bar shows only when the text has more lines than fit; an unmeasured view, with
    // FVisible.y at 0, hides it as well.
    const bool Show = FVisible.y > 0 && FVisible.y < Lines;
    if (Show) {
        FScrollBar->SetParams(std::min(FOffset.y, Lines), 0, Lines);
        FScrollBar->SetSmallChange(1);
        FScrollBar->SetLargeChange(static_cast<TScrollBarInc>(std::max(1, FVisible.y)));
        FScrollBar->SetPageSize(FVisible.y);
        // The bar is placed in the coordinates of the editor's parent, hence GetLeft and GetTop.
        // For an editor at 10 with width 300 and a bar 16 wide, its left edge is 10 + 300 - 16 - 4
        // = 290.
        FScrollBar->SetBounds(GetLeft() + GetWidth() - FScrollBar->GetWidth() - 4, GetTop() + 2,
                              FScrollBar->GetWidth(), std::max(0, GetHeight() - 4));
        FScrollBar->BringToFront();
    }
    FScrollBar->SetVisible(Show);
}

// Scrolling by the bar moves the view and leaves FCaret where it is, even out of sight; PlaceCaret
// only recomputes its pixel position. The next SetCaretPos brings the view back to the caret.
void TfrSyntaxMemo::ScrollBarChange(TObject*) {
    FOffset.y = std::min(FScrollBar->GetPosition(), LineCount());
    PlaceCaret();
    Invalidate();
}

bool TfrSyntaxMemo::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    const int Max = std::max(0, LineCount() - 1);
    // Each wheel message scrolls one line, whatever the size of its delta. The limit lets the last
    // line reach the top of the view but not leave it.
    FOffset.y = std::clamp(FOffset.y + (WheelDelta > 0 ? -1 : 1), 0, Max);
    UpdateScrollBar();
    PlaceCaret();
    Invalidate();
    return true;
}

// ------------------------------------------------------------------ caret
void TfrSyntaxMemo::SetMessage(const AnsiString& Value) {
    FMessage = Value;
    Invalidate();
}

// Every caret move that should scroll the view goes through here. Column and line are forced into
// range, so callers may pass values outside it, and a shown message disappears with the first
// move.
void TfrSyntaxMemo::SetCaretPos(int Column, int Line) {
    if (!FMessage.empty()) SetMessage("");
    Column = std::clamp(Column, 1, MaxLineLength);
    // The inner max keeps the upper bound from falling below the lower one when there are no
    // lines, which std::clamp does not allow.
    Line = std::clamp(Line, 1, std::max(1, LineCount()));
    FCaret = TPoint{Column, Line};
    if (FVisible.x <= 0 || FVisible.y <= 0) return;
    // The offset can point past the text, since ScrollBarChange allows a value equal to the line
    // count and lines may have been deleted.
    if (FOffset.y >= LineCount()) FOffset.y = LineCount() - 1;
    // The view scrolls just far enough to show the caret at its edge. With 80 visible columns and
    // offset 0, column 85 gives offset 5, so columns 6 to 85 are shown.
    if (Column > FOffset.x + FVisible.x) {
        FOffset.x = Column - FVisible.x;
        Invalidate();
    } else if (Column <= FOffset.x) {
        FOffset.x = Column - 1;
        Invalidate();
    } else if (Line > FOffset.y + FVisible.y) {
        FOffset.y = Line - FVisible.y;
        Invalidate();
    } else if (Line <= FOffset.y) {
        FOffset.y = Line - 1;
        Invalidate();
    }
    PlaceCaret();
    UpdateScrollBar();
}

void TfrSyntaxMemo::PlaceCaret() {
    // The global qualifier selects the Windows function; without it the member of the same name
    // would be called. With cells 8 wide, a gutter of 30 and no offset, column 10 lands at 9 * 8 +
    // 30 = 102.
    if (FCaretShown && HandleAllocated())
        ::SetCaretPos((FCaret.x - FOffset.x - 1) * FCharWidth + FGutterWidth,
                      (FCaret.y - FOffset.y - 1) * FCharHeight);
    // The footer shows the caret's line and column, so its strip is repainted whenever the caret
    // is placed.
    if (HandleAllocated() && FFooterHeight > 0) {
        const TRect R{0, GetHeight() - FFooterHeight, GetWidth(), GetHeight()};
        InvalidateRect(GetHandle(), &R, FALSE);
    }
}

void TfrSyntaxMemo::WMSetFocus(TMessage& M) {
    TCustomControl::WMSetFocus(M);
    // Windows creates the caret hidden, so it is placed first and shown last. FCaretShown has to
    // be set before PlaceCaret, which otherwise leaves the system caret alone.
    CreateCaret(GetHandle(), nullptr, 2, FCharHeight);
    FCaretShown = true;
    PlaceCaret();
    ShowCaret(GetHandle());
}

void TfrSyntaxMemo::WMKillFocus(TMessage& M) {
    TCustomControl::WMKillFocus(M);
    // The caret is a resource shared by the windows of a thread, so it is given up with the focus
    // and created again when the focus returns.
    if (FCaretShown) DestroyCaret();
    FCaretShown = false;
}

void TfrSyntaxMemo::WMGetDlgCode(TMessage& M) {
    // Without these flags a dialog would use the arrow keys and Tab to move between its controls,
    // and KeyDown would not receive them.
    M.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
}

// ------------------------------------------------------------------ painting
void TfrSyntaxMemo::PaintLine(TCanvas* C, int Row, int LineIndex) {
    // Row counts from the top of the view and LineIndex from the top of the text, both from zero.
    // The visible part is cut into runs of columns with equal flags, and each run is drawn with
    // one font and background.
    const AnsiString Text = Line(LineIndex);
    const AnsiString Classes = GetClassLine(LineIndex);
    const int Y = Row * FCharHeight;
    TPoint A{0, 0}, B{0, 0};
    if (HasSelection()) OrderedSelection(A, B);
    auto Flags = [&](int Col) {
        const std::size_t I = static_cast<std::size_t>(Col - 1);
        int F = I < Classes.size() ? ClassFlag(Classes[I]) : 2;
        const TPoint P{Col, LineIndex + 1};
        // The selection is half open: the cell at its end is not part of it. From column 3 to
        // column 6 of one line, columns 3, 4 and 5 are marked.
        if (HasSelection() && Order(P) >= Order(A) && Order(P) < Order(B)) F |= 4;
        return F;
    };
    auto SetUp = [&](int F) {
        // The indexes follow the order of FAttr: comment, keyword, string, text.
        const int Index = (F & 8) ? 0 : (F & 16) ? 1 : (F & 32) ? 2 : 3;
        C->SetFont(FAttr[Index].get());
        C->GetFont()->SetCharset(GetFont()->GetCharset());
        C->GetBrush()->SetColor(GetColor());
        // Selection replaces both colours but keeps the font's style, so a bold keyword stays bold
        // inside a block.
        if (F & 4) {
            C->GetBrush()->SetColor(FBlockColor);
            C->GetFont()->SetColor(FBlockFontColor);
        }
    };
    auto DrawRun = [&](int FromCol, const AnsiString& S, int F) {
        SetUp(F);
        const int X = FGutterWidth + (FromCol - FOffset.x - 1) * FCharWidth;
        // In a fixed pitch font the whole run falls onto the grid by itself, and the solid brush
        // paints its background along with the text.
        if (FFixedPitch) {
            C->GetBrush()->SetStyle(bsSolid);
            C->TextOut(X, Y, S);
            return;
        }
        // In other fonts the glyph widths differ from the cell width. The background is filled for
        // the whole run first, then each character is drawn transparently at the left edge of its
        // cell, so caret and mouse positions still match the text.
        C->FillRect(TRect{X, Y, X + static_cast<int>(S.size()) * FCharWidth, Y + FCharHeight});
        C->GetBrush()->SetStyle(bsClear);
        for (std::size_t I = 0; I < S.size(); ++I)
            C->TextOut(X + static_cast<int>(I) * FCharWidth, Y, AnsiString(1, S[I]));
    };
    // Both are columns counted from 1. If the view is scrolled past the end of the text, Last is
    // less than First and the loop draws nothing.
    const int First = FOffset.x + 1, Last = std::min(FOffset.x + FVisible.x, static_cast<int>(Text.size()));
    int LastFlags = 2;
    for (int Col = First; Col <= Last;) {
        const int F = Flags(Col);
        int End = Col;
        // For "if x" in Pascal, columns 1 and 2 carry the keyword flag and 3 and 4 the text flag,
        // which makes two runs.
        while (End + 1 <= Last && Flags(End + 1) == F)
            ++End;
        AnsiString Run =
            Text.substr(static_cast<std::size_t>(Col - 1), static_cast<std::size_t>(End - Col + 1));
        // The last run carries the rest of the line beyond the view.
        if (End == Last && static_cast<int>(Text.size()) > Last)
            Run += Text.substr(static_cast<std::size_t>(Last));
        DrawRun(Col, Run, F);
        LastFlags = F;
        Col = End + 1;
    }
    // A selection through the line's end shows to the edge.
    if (HasSelection() && Flags(1) & 4) {
        const int From = std::max(First, static_cast<int>(Text.size()) + 1);
        const int To = FOffset.x + FVisible.x + 3;
        if (To >= From)
            DrawRun(From, AnsiString(static_cast<std::size_t>(To - From + 1), ' '), LastFlags | 4);
    }
    if (FGutterWidth <= 0) return;
    int Mark = -1;
    // The gutter has room for one mark, so the lowest number wins if several bookmarks sit on the
    // line.
    for (int N = 0; N < 10 && Mark < 0; ++N)
        if (FBookmarks[N] == LineIndex) Mark = N;
    C->GetPen()->SetStyle(psSolid);
    if (Mark < 0) {
        C->GetBrush()->SetColor(clBtnFace);
        C->FillRect(TRect{2, Y + 2, 13, Y + 13});
        return;
    }
    C->GetBrush()->SetColor(clBlack);
    // The black square, one pixel right and up of the green one, is drawn first so that only its
    // edge remains as a shadow.
    C->FillRect(TRect{3, Y + 1, 13, Y + 12});
    C->GetBrush()->SetColor(static_cast<TColor>(0x008000));
    C->FillRect(TRect{2, Y + 2, 12, Y + 13});
    C->GetFont()->SetName("Tahoma");
    C->GetFont()->SetSize(7);
    C->GetFont()->SetStyle(TFontStyles{fsBold});
    C->GetFont()->SetColor(clWhite);
    C->GetBrush()->SetStyle(bsClear);
    C->TextOut(4, Y + 2, AnsiString(1, static_cast<char>('0' + Mark)));
}

void TfrSyntaxMemo::PaintFooter(TCanvas* C) {
    const int H = GetHeight();
    C->GetFont()->SetName("Tahoma");
    C->GetFont()->SetSize(8);
    // A message is painted even when the footer is turned off, over the bottom of the text, and it
    // takes the place of the caret position.
    if (!FMessage.empty()) {
        C->GetFont()->SetStyle(TFontStyles{fsBold});
        // The height is taken after the font is set, since the banner's size and the text position
        // both depend on it.
        const int TH = C->TextHeight("|");
        C->GetBrush()->SetColor(static_cast<TColor>(0x000080)); // maroon
        C->FillRect(TRect{0, H - TH - 6, GetWidth(), H});
        C->GetFont()->SetColor(clWhite);
        C->GetBrush()->SetStyle(bsClear);
        C->TextOut(6, H - TH - 5, FMessage);
        return;
    }
    if (FFooterHeight <= 0) return;
    C->GetFont()->SetStyle(TFontStyles{});
    C->GetFont()->SetColor(clBlack);
    C->GetBrush()->SetColor(clBtnFace);
    const int TH = C->TextHeight("|");
    C->TextOut(FGutterWidth + 4, H - TH - 5,
               std::to_string(FCaret.y) + " : " + std::to_string(FCaret.x) + "    ");
}

// The layers build on each other: background, gutter and footer areas, edge lines, text rows, and
// the footer text last, so that a message covers the rows beneath it.
void TfrSyntaxMemo::Paint() {
    TCanvas* C = GetCanvas();
    const int W = GetWidth(), H = GetHeight();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(TRect{0, 0, W, H});
    const int FooterTop = H - FFooterHeight;
    C->GetBrush()->SetColor(clBtnFace);
    if (FGutterWidth > 0) C->FillRect(TRect{0, 0, FGutterWidth - 2, FooterTop});
    if (FFooterHeight > 0) C->FillRect(TRect{0, FooterTop, W, H});
    C->GetPen()->SetColor(clBtnHighlight);
    C->GetPen()->SetStyle(psSolid);
    if (FGutterWidth > 0) {
        if (FFooterHeight > 0)
            C->Polyline({TPoint{FGutterWidth - 4, 0}, TPoint{FGutterWidth - 4, FooterTop + 1},
                         TPoint{W, FooterTop + 1}});
        else
            C->Polyline({TPoint{FGutterWidth - 4, 0}, TPoint{FGutterWidth - 4, FooterTop + 1}});
    }
    for (int Row = 0; Row < FVisible.y && FOffset.y + Row < LineCount(); ++Row)
        PaintLine(C, Row, FOffset.y + Row);
    PaintFooter(C);
}

// ------------------------------------------------------------------ moving
void TfrSyntaxMemo::Move(TPoint To, bool Extend) {
    // When extending, the old caret becomes the anchor before SetCaretPos overwrites it, and the
    // end is read back afterwards because the target may have been clamped. The end may lie before
    // the anchor; OrderedSelection sorts the two for painting.
    if (Extend) {
        if (!HasSelection()) FSelStart = FCaret;
        SetCaretPos(To.x, To.y);
        FSelEnd = FCaret;
        Invalidate();
    } else {
        ClearSelection();
        SetCaretPos(To.x, To.y);
    }
}

// This writes FCaret directly, without scrolling or touching the selection, and leaves both to the
// caller. In "foo bar", column 8 leads to column 5, and column 5 to column 1.
void TfrSyntaxMemo::WordLeft() {
    int X = FCaret.x - 1, Y = FCaret.y;
    AnsiString S = Line(Y - 1);
    // The caret may stand beyond the end of the text, where there are no characters to index.
    X = std::min(X, static_cast<int>(S.size()));
    // Back over separators, then to the start of the word.
    int I = X;
    while (I > 0 && !IsWordChar(S[static_cast<std::size_t>(I - 1)]))
        --I;
    if (I == 0) {
        if (Y == 1) {
            FCaret = TPoint{1, 1};
            return;
        }
        --Y;
        FCaret = TPoint{TextLength(Y - 1) + 1, Y};
        return;
    }
    while (I > 0 && IsWordChar(S[static_cast<std::size_t>(I - 1)]))
        --I;
    FCaret = TPoint{I + 1, Y};
}

// Like WordLeft, this only changes FCaret. It passes the rest of the current word and then the
// separators: in "foo bar", column 1 leads to column 5.
void TfrSyntaxMemo::WordRight() {
    int Y = FCaret.y;
    AnsiString S = Line(Y - 1);
    int I = FCaret.x - 1;
    const int Len = TextLength(Y - 1);
    if (I >= Len) {
        if (Y >= LineCount()) return;
        ++Y;
        S = Line(Y - 1);
        // From the end of a line the caret goes to the first word character of the next one. If
        // that line has none, it stops after its last character; on the last line it stays put.
        I = 0;
        while (I < static_cast<int>(S.size()) && !IsWordChar(S[static_cast<std::size_t>(I)]))
            ++I;
        FCaret = TPoint{I + 1, Y};
        return;
    }
    while (I < Len && IsWordChar(S[static_cast<std::size_t>(I)]))
        ++I;
    while (I < Len && !IsWordChar(S[static_cast<std::size_t>(I)]))
        ++I;
    FCaret = TPoint{I + 1, Y};
}

// ------------------------------------------------------------------ key edits
void TfrSyntaxMemo::SplitLine() {
    if (FReadOnly) return;
    DeleteSelection();
    const AnsiString S = Line(FCaret.y - 1);
    // With the caret beyond the end of the line, the split falls at the end and Tail is empty.
    const std::size_t At = std::min(S.size(), static_cast<std::size_t>(FCaret.x - 1));
    // The whole rest of the line moves down: a pasted or assigned line may
    // run past the caret limit, and none of it may be lost.
    const AnsiString Head = S.substr(0, At), Tail = S.substr(At);
    // The new line takes the indentation of the text before the caret: a head of "    x" has its
    // first character in column 5, which gives 4 blanks. A blank head uses the caret column
    // instead.
    int Indent = FirstNonBlank(Head) > 0 ? FirstNonBlank(Head) - 1 : FCaret.x - 1;
    if (TrimRight(Head).empty()) Indent = FCaret.x - 1;
    // The line break itself, then the indentation as the edit with undo.
    const int Before = LineCount();
    // The handler is detached so that it does not run between the two list changes, when the tail
    // is missing from the text. It must be back in place before InsertText.
    FLines->SetOnChange(TNotifyEvent());
    FLines->Put(FCaret.y - 1, Head);
    // FCaret.y counts from 1, so as a zero-based index it already names the line after the
    // caret's.
    FLines->Insert(FCaret.y, Tail);
    FLines->SetOnChange(TNotifyEvent(this, &TfrSyntaxMemo::LinesChanged));
    ShiftBookmarks(FCaret.y - 1, LineCount() - Before);
    SetCaretPos(1, FCaret.y + 1);
    InsertText(AnsiString(static_cast<std::size_t>(std::max(0, Indent)), ' '));
}

void TfrSyntaxMemo::DoBackspace() {
    if (FReadOnly) return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    const AnsiString S = Line(FCaret.y - 1);
    if (FCaret.x == 1) {
        if (FCaret.y == 1) return;
        // The joint lies after the last non-blank character of the previous line, so its trailing
        // blanks go together with the line break. For "abc  " that is column 4.
        const int Prev = FCaret.y - 1;
        const int Joint = TextLength(Prev - 1) + 1;
        ReplaceRange(TPoint{Joint, Prev}, TPoint{1, FCaret.y}, "");
        return;
    }
    const int F = FirstNonBlank(S);
    if (F == FCaret.x || TrimRight(S).empty()) {
        // Unindent to the nearest earlier line indented less.
        int Target = FCaret.x - 1;
        if (FCaret.y > 1)
            for (int L = FCaret.y - 2; L >= 0; --L) {
                // Blank lines return 0 and are skipped. With the caret in column 9 and lines above
                // starting in columns 9 and 5, Target becomes 5 and four columns go. If no line is
                // indented less, one column goes.
                const int G = FirstNonBlank(Line(L));
                if (G > 0 && G < FCaret.x) {
                    Target = G;
                    break;
                }
            }
        ReplaceRange(TPoint{Target, FCaret.y}, FCaret, "");
        return;
    }
    // Past the end of the line there is no character to remove, so only the caret steps back. At
    // size 3, column 6 moves to 5, while column 4 removes the third character.
    if (FCaret.x - 1 > static_cast<int>(S.size())) {
        SetCaretPos(FCaret.x - 1, FCaret.y);
        return;
    }
    ReplaceRange(TPoint{FCaret.x - 1, FCaret.y}, FCaret, "");
}

void TfrSyntaxMemo::DoDelete() {
    if (FReadOnly) return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    const AnsiString S = Line(FCaret.y - 1);
    // Trailing blanks are stored characters and are deleted one by one; the next line joins only
    // when the caret is past them.
    if (FCaret.x <= static_cast<int>(S.size())) {
        ReplaceRange(FCaret, TPoint{FCaret.x + 1, FCaret.y}, "");
        return;
    }
    if (FCaret.y >= LineCount()) return;
    // The next line joins at the caret column, without its trailing blanks.
    const TPoint At = FCaret;
    const AnsiString Next = TrimRight(Line(At.y));
    // The range runs from the caret over the line break to the end of the next line, and that
    // line's trimmed text replaces it. At is kept so the caret can return to the joint afterwards.
    ReplaceRange(At, TPoint{static_cast<int>(Line(At.y).size()) + 1, At.y + 1}, Next);
    SetCaretPos(At.x, At.y);
}

void TfrSyntaxMemo::DeleteLine() {
    if (FReadOnly) return;
    // The undo point must be taken before the list changes, while the line is still there.
    SaveUndoPoint();
    FLines->SetOnChange(TNotifyEvent());
    // The last line is emptied and kept, so the list still has a line for the caret to stand on.
    if (FCaret.y >= LineCount()) {
        FLines->Put(FCaret.y - 1, "");
        FCaret.x = 1;
    } else {
        FLines->Delete(FCaret.y - 1);
        ShiftBookmarks(FCaret.y - 1, -1);
    }
    FLines->SetOnChange(TNotifyEvent(this, &TfrSyntaxMemo::LinesChanged));
    ClearSelection();
    // With the handler detached during the change, the character classes are brought up to date
    // here.
    AnalyseSyntax();
    // The position is passed through SetCaretPos again to fit it to the new line count and scroll
    // if needed.
    SetCaretPos(FCaret.x, FCaret.y);
}

void TfrSyntaxMemo::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    FExternalChange = false;
    // The inherited handler can consume a key by setting it to zero.
    if (Key == 0) return;
    const bool Ext = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
    const int Last = LineCount();
    switch (Key) {
    case VK_LEFT:
        if (Ctrl) {
            // WordLeft overwrites FCaret, but Move needs the old position as the anchor of a new
            // selection. The target is therefore saved and the caret put back first; VK_RIGHT does
            // the same.
            const TPoint Old = FCaret;
            WordLeft();
            const TPoint To = FCaret;
            FCaret = Old;
            Move(To, Ext);
        } else {
            Move(TPoint{std::max(1, FCaret.x - 1), FCaret.y}, Ext);
        }
        break;
    case VK_RIGHT:
        if (Ctrl) {
            const TPoint Old = FCaret;
            WordRight();
            const TPoint To = FCaret;
            FCaret = Old;
            Move(To, Ext);
        } else {
            Move(TPoint{std::min(MaxLineLength, FCaret.x + 1), FCaret.y}, Ext);
        }
        break;
    case VK_UP:
        Move(TPoint{FCaret.x, std::max(1, FCaret.y - 1)}, Ext);
        break;
    case VK_DOWN:
        Move(TPoint{FCaret.x, std::min(Last, FCaret.y + 1)}, Ext);
        break;
    case VK_HOME:
        Move(Ctrl ? TPoint{1, 1} : TPoint{1, FCaret.y}, Ext);
        break;
    case VK_END:
        Move(Ctrl ? TPoint{TextLength(Last - 1) + 1, Last} : TPoint{TextLength(FCaret.y - 1) + 1, FCaret.y},
             Ext);
        break;
    case VK_PRIOR: {
        const int Rows = std::max(1, FVisible.y);
        TPoint To = FCaret;
        if (FOffset.y > Rows) {
            FOffset.y -= Rows - 1;
            To.y -= Rows - 1;
        } else if (FOffset.y == 0) {
            To.y = 1;
        } else {
            To.y -= FOffset.y;
            FOffset.y = 0;
        }
        Invalidate();
        Move(To, Ext);
        break;
    }
    case VK_NEXT: {
        const int Rows = std::max(1, FVisible.y);
        TPoint To = FCaret;
        if (FOffset.y + Rows < Last) {
            FOffset.y += Rows - 1;
            To.y = std::min(Last, To.y + Rows - 1);
        } else {
            To.y = Last;
            FOffset.y = Last - 1;
        }
        Invalidate();
        Move(To, Ext);
        break;
    }
    case VK_RETURN:
        if (Shift.Empty()) SplitLine();
        break;
    case VK_TAB:
        // Ctrl is left out here because KeyPress treats a tab character with Ctrl as a block
        // indent.
        if (!FReadOnly && !Ctrl) {
            DeleteSelection();
            SmartTab();
        }
        break;
    case VK_BACK:
        if (!FMessage.empty()) SetMessage("");
        DoBackspace();
        break;
    case VK_DELETE:
        if (!FMessage.empty()) SetMessage("");
        if (Ext)
            CutToClipboard();
        else
            DoDelete();
        break;
    case VK_INSERT:
        if (Ctrl)
            CopyToClipboard();
        else if (Ext)
            PasteFromClipboard();
        break;
    case VK_F3:
        FindText(FLastSearch);
        break;
    default:
        if (Ctrl && Key >= '0' && Key <= '9') {
            const int N = Key - '0';
            // Bookmarks hold zero-based lines, hence the + 1, and a negative value means unset.
            if (OnlyCtrl(Shift)) {
                if (FBookmarks[N] >= 0) Move(TPoint{1, FBookmarks[N] + 1}, false);
            } else if (Shift == TShiftState{ssCtrl, ssShift}) {
                const Integer LineIndex = FCaret.y - 1;
                int On = -1;
                // A line takes one bookmark from the keyboard. Pressing its own number again
                // removes it, another number has no effect there, and a number in use elsewhere
                // moves to this line.
                for (int I = 0; I < 10 && On < 0; ++I)
                    if (FBookmarks[I] == LineIndex) On = I;
                if (On < 0)
                    FBookmarks[N] = LineIndex;
                else if (On == N)
                    FBookmarks[N] = -1;
                Invalidate();
            }
            break;
        }
        // Ctrl+U also works with further modifiers held, unlike the other letter shortcuts.
        if (!OnlyCtrl(Shift) && !(Ctrl && Key == 'U')) break;
        switch (Key) {
        case 'A':
            SelectAll();
            break;
        case 'C':
            CopyToClipboard();
            break;
        case 'X':
            CutToClipboard();
            break;
        case 'V':
            PasteFromClipboard();
            break;
        case 'Y':
            DeleteLine();
            break;
        case 'Z':
            Undo();
            break;
        case 'U':
            IndentBlock(false);
            break;
        case 'F': {
            AnsiString Text = FLastSearch;
            bool Ok = false;
            // The callback receives the last search text and may change it in place, while the
            // built-in dialog starts empty. F3 later repeats the search with FLastSearch.
            if (OnSearchDialog) {
                Ok = OnSearchDialog(Text);
            } else {
                TSynMemoSearch Dialog(nullptr);
                Dialog.Edit1->SetText("");
                Ok = Dialog.ShowModal() == mrOk;
                Text = Dialog.Edit1->GetText();
            }
            FLastSearch = Text;
            if (Ok) FindText(Text);
            break;
        }
        default:
            break;
        }
        break;
    }
}

void TfrSyntaxMemo::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    const unsigned char U = static_cast<unsigned char>(Key);
    if (Key == '\t' && (GetKeyState(VK_CONTROL) & 0x8000) != 0 && HasSelection()) {
        IndentBlock(true);
        return;
    }
    // Enter, Backspace and Tab have already been handled in KeyDown and must not be inserted as
    // characters. The unsigned value keeps characters from 128 up from looking negative and being
    // dropped.
    if (U < 32) return;
    InsertText(AnsiString(1, Key));
}

// ------------------------------------------------------------------ mouse
TPoint TfrSyntaxMemo::CellAt(int X, int Y) {
    if (FCharWidth <= 0 || FCharHeight <= 0) return FCaret;
    // A point belongs to the cell it falls in, without rounding to the nearer edge: at x 100, with
    // a gutter of 30 and cells 8 wide, 70 / 8 + 1 gives column 9.
    const int Col = (X - FGutterWidth) / FCharWidth + FOffset.x + 1;
    const int Line = Y / FCharHeight + FOffset.y + 1;
    return TPoint{std::clamp(Col, 1, MaxLineLength), std::clamp(Line, 1, LineCount())};
}

void TfrSyntaxMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // The built-in menu opens only if none is assigned. Returning here keeps caret and selection,
    // so that Cut and Copy in the menu still have their block.
    if (Button == mbRight && GetPopupMenu() == nullptr) {
        const TPoint P = ClientToScreen(TPoint{X, Y});
        FPopup->Popup(P.x, P.y);
        return;
    }
    if (CanFocus()) SetFocus();
    // The second press of a double click must not clear the word that DblClick selects.
    if (Shift.Contains(ssDouble)) return;
    const TPoint P = CellAt(X, Y);
    ClearSelection();
    SetCaretPos(P.x, P.y);
    FMouseSelecting = Button == mbLeft || Button == mbMiddle;
}

void TfrSyntaxMemo::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FMouseSelecting) return;
    const TPoint P = CellAt(X, Y);
    // Movement within the caret's cell is ignored; otherwise a slight shake during a click would
    // start an empty selection.
    if (P.x == FCaret.x && P.y == FCaret.y) return;
    Move(P, true);
}

void TfrSyntaxMemo::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FMouseSelecting = false;
}

void TfrSyntaxMemo::DblClick() {
    TCustomControl::DblClick();
    // This ends the drag begun by the first press, so that a small movement does not change the
    // word's selection.
    FMouseSelecting = false;
    WordLeft();
    const AnsiString S = Line(FCaret.y - 1);
    int I = FCaret.x - 1;
    while (I < static_cast<int>(S.size()) && IsWordChar(S[static_cast<std::size_t>(I)]))
        ++I;
    // With the caret in column 6 of "foo bar", WordLeft gives column 5 and the scan stops behind
    // the word, so the selection runs from 5 to 8, its end excluded.
    const TPoint From = FCaret, To{I + 1, FCaret.y};
    SetSelection(From, To);
    SetCaretPos(To.x, To.y);
}

namespace {

// The tree view a drag comes from, or null.
TCustomTreeView* DraggedTree(TObject* Source) {
    // A drag source may be the control itself or a drag object that wraps it, so both forms are
    // tried. Any other source yields null.
    if (auto* O = dynamic_cast<TDragControlObject*>(Source))
        return dynamic_cast<TCustomTreeView*>(O->GetControl());
    return dynamic_cast<TCustomTreeView*>(Source);
}

} // namespace

void TfrSyntaxMemo::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    TCustomControl::DragOver(Source, X, Y, State, Accept);
    // Set after the inherited call, so this decides even when an event handler has chosen
    // otherwise.
    Accept = DraggedTree(Source) != nullptr;
}

void TfrSyntaxMemo::DragDrop(TObject* Source, int X, int Y) {
    TCustomControl::DragDrop(Source, X, Y);
    TCustomTreeView* Tree = DraggedTree(Source);
    // Without a selected node there is no text to insert, and caret and selection stay as they
    // were.
    if (Tree == nullptr || Tree->GetSelected() == nullptr) return;
    const TPoint P = CellAt(X, Y);
    ClearSelection();
    SetCaretPos(P.x, P.y);
    InsertText(Tree->GetSelected()->GetText());
}

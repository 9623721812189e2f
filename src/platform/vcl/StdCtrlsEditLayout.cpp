// The edit's layout: lines, positions, scrolling, the caret and painting.
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/StdCtrlsEditChars.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

// Turns the edit's text into a cached list of lines and uses that list to place the caret, answer
// position questions, scroll and paint. GetLayout rebuilds the list when FLayoutValid is false,
// while RelayoutAfterEdit patches it after a local change. Measuring goes through StepWidth, so
// wrapping, PosFromChar and CharFromPos agree on where a character sits. The widths come from
// tables that LineHeight fills, so it has to run before CharWidth is used. Offsets count from the
// start of the whole text and hold for the masked password text too, which has the same length.
AnsiString TCustomEdit::DisplayText() {
    AnsiString T = GetText();
    if (FPasswordChar && !FMultiLine) T.assign(T.size(), FPasswordChar);
    return T;
}

void TCustomEdit::InvalidateLayout() {
    FLayoutValid = false;
    Invalidate();
}

// A height of 0 means nothing is measured yet. The first call then fills FCharWidths and empties
// FCarriedWidths as well, so all three belong to the same font.
int TCustomEdit::LineHeight() {
    if (FLineHeight == 0) {
        // Measured on a screen context: the window may not exist yet.
        HDC DC = GetDC(nullptr);
        HGDIOBJ Old = SelectObject(DC, FFont->GetHandle());
        TSize Size{};
        GetTextExtentPoint32A(DC, "Wg", 2, &Size);
        FLineHeight = std::max<int>(1, Size.cy);
        FCarriedWidths.clear();
        for (int C = 0; C < 256; ++C) {
            char Ch = static_cast<char>(C);
            GetTextExtentPoint32A(DC, &Ch, 1, &Size);
            FCharWidths[C] = Size.cx;
        }
        SelectObject(DC, Old);
        ReleaseDC(nullptr, DC);
    }
    return FLineHeight;
}

// X is the distance from the line's start and matters only for tabs: with an 'x' 6 wide the stops
// are 48 apart, so a tab at 50 is 46 wide and one exactly at 48 takes the full 48.
int TCustomEdit::CharWidth(char C, int X) {
    if (C == '\t' && FMultiLine) {
        // Tab stops every eight average characters.
        int Stop = std::max(1, 8 * FCharWidths[static_cast<unsigned char>('x')]);
        return Stop - X % Stop;
    }
    return FCharWidths[static_cast<unsigned char>(C)];
}

int TCustomEdit::CarriedWidth(const AnsiString& T, const TCarriedChar& C) {
    // Must come first: a fresh measurement empties the cache that is searched below.
    LineHeight();
    for (const auto& [Char, Width] : FCarriedWidths)
        if (Char == C.Char) return Width;
    // As the text layer draws the carried bytes: the one character they spell.
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, FFont->GetHandle());
    TSize Size{};
    GetTextExtentPoint32A(DC, T.data() + C.Start, static_cast<int>(C.End - C.Start), &Size);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    FCarriedWidths.push_back({C.Char, Size.cx});
    return Size.cx;
}

int TCustomEdit::StepWidth(const AnsiString& T, const TEditChars& Chars, Integer& I, int X) {
    if (const TCarriedChar* C = Chars.CarriedAt(I)) {
        I = static_cast<Integer>(C->End);
        return CarriedWidth(T, *C);
    }
    return CharWidth(T[I++], X);
}

int TCustomEdit::AlignOffset(const AnsiString& T, const TEditLine& L) {
    TAlignment Alignment = FAlignment;
    if (!FMultiLine) {
        // A one-line edit takes its alignment from its window style.
        const LONG_PTR Style = HandleAllocated() ? GetWindowLong(GetHandle(), GWL_STYLE) : 0;
        Alignment = (Style & ES_RIGHT) ? taRightJustify : (Style & ES_CENTER) ? taCenter : taLeftJustify;
    }
    if (Alignment == taLeftJustify) return 0;
    int Room = TextWidthAvailable() - LineX(T, L, L.Start + L.Length);
    // A line wider than the room gives a negative value, which becomes 0 so that the text still
    // starts at the left margin.
    return std::max(0, Alignment == taRightJustify ? Room : Room / 2);
}

int TCustomEdit::TextWidthAvailable() {
    return std::max(1, GetClientWidth() - FLeftMargin - FRightMargin);
}

bool TCustomEdit::WrapsLines() const {
    // The horizontal scroll bar wins over word wrap.
    return FMultiLine && FWordWrap && FScrollBars != ssHorizontal && FScrollBars != ssBoth;
}

// Appends the lines of the paragraph starting at P and returns the start of the next one, or -1
// when the text ends here. For text that ends in a line break it returns the text's size, and the
// following call then adds the empty last line.
Integer TCustomEdit::LayoutParagraph(const AnsiString& T, Integer P, std::vector<TEditLine>& Out) {
    const Integer N = static_cast<Integer>(T.size());
    Integer E = P;
    while (E < N && T[E] != '\r' && T[E] != '\n')
        ++E;
    // 2 for CR LF, 1 for a lone CR or LF, 0 at the end of the text. Wrapped lines store 0 too,
    // which is how other methods tell a soft end from a real break.
    const Integer Break = E >= N ? 0 : (T[E] == '\r' && E + 1 < N && T[E + 1] == '\n') ? 2 : 1;
    Integer S = P;
    if (WrapsLines()) {
        const int Width = TextWidthAvailable();
        const TEditChars Chars(T, P, E);
        while (S < E) {
            int X = 0;
            Integer I = S, LastSpace = -1;
            while (I < E) {
                Integer Next = I;
                int W = StepWidth(T, Chars, Next, X);
                // I > S keeps at least one character on each line; without it a character wider
                // than the edit would make this loop forever.
                if (X + W > Width && I > S) break;
                X += W;
                if (T[I] == ' ' || T[I] == '\t') LastSpace = I + 1;
                I = Next;
            }
            if (I >= E) break;
            // Break after the last blank that fits; inside a word
            // that is wider than the line.
            Integer Cut = LastSpace > S ? LastSpace : I;
            // Further blanks stay on the line they follow, even past its width. With every
            // character 1 wide and room for 4, "aaa   bbb" stops at offset 4, the cut moves on to
            // 6, and the lines are 0 to 6 and 6 to 9.
            while (Cut < E && T[Cut] == ' ')
                ++Cut;
            // Only blanks are left, so they stay on the final line instead of making an empty one.
            if (Cut >= E) break;
            Out.push_back(TEditLine{S, Cut - S, 0, 0});
            Out.back().Width = LineX(T, Out.back(), Cut);
            S = Cut;
        }
    }
    Out.push_back(TEditLine{S, E - S, Break, 0});
    Out.back().Width = LineX(T, Out.back(), E);
    return Break == 0 ? -1 : E + Break;
}

const std::vector<TEditLine>& TCustomEdit::GetLayout() {
    if (FLayoutValid) return FLines;
    // Fills the character widths that LineX and the wrapping read.
    LineHeight();
    FLines.clear();
    AnsiString T = DisplayText();
    Integer N = static_cast<Integer>(T.size());
    if (!FMultiLine) {
        FLines.push_back(TEditLine{0, N, 0, 0});
        FLines.back().Width = LineX(T, FLines.back(), N);
        FLayoutValid = true;
        return FLines;
    }
    for (Integer P = 0; P >= 0;)
        P = LayoutParagraph(T, P, FLines);
    FLayoutValid = true;
    return FLines;
}

// Expects the text to hold the change already while FLines still describes the text before it:
// OldLength characters at A became NewLength. Paragraphs are laid out anew until one starts where
// an old one did; the old lines from there on are kept and shifted. Inserting one character at 5
// in "ab\r\ncd\r\nef" redoes only the line at 4: the next paragraph now starts at 9, matches the
// old start 8 and moves by 1.
void TCustomEdit::RelayoutAfterEdit(Integer A, Integer OldLength, Integer NewLength) {
    if (!FLayoutValid || !FMultiLine || FLines.empty()) {
        FLayoutValid = false;
        return;
    }
    const AnsiString T = DisplayText();
    const Integer Delta = NewLength - OldLength;
    // From the paragraph before the edit: a line break may join it.
    Integer First = LineFromChar(std::max<Integer>(0, A - 1));
    // Back to the first line of the paragraph, since a change can also move the wrap points before
    // it.
    while (First > 0 && FLines[static_cast<std::size_t>(First) - 1].BreakLength == 0)
        --First;
    std::vector<TEditLine> New;
    Integer Resume = -1;
    const auto ByStart = [](const TEditLine& L, Integer S) { return L.Start < S; };
    for (Integer P = FLines[static_cast<std::size_t>(First)].Start; P >= 0;) {
        P = LayoutParagraph(T, P, New);
        // A paragraph that starts before the end of the new text cannot be matched with an old one
        // yet.
        if (P < 0 || P < A + NewLength) continue;
        // Past the edit, a paragraph that began the same text before it
        // lays out as it did: the old lines follow, moved by the change.
        auto It = std::lower_bound(FLines.begin() + First, FLines.end(), P - Delta, ByStart);
        // The line before must end in a real break; a matching start in the middle of a wrapped
        // paragraph does not count.
        if (It != FLines.end() && It->Start == P - Delta && It != FLines.begin() &&
            (It - 1)->BreakLength > 0) {
            Resume = static_cast<Integer>(It - FLines.begin());
            break;
        }
    }
    auto Tail = Resume >= 0 ? FLines.begin() + Resume : FLines.end();
    for (auto It = Tail; It != FLines.end(); ++It)
        It->Start += Delta;
    // Erasing invalidates the old iterator, so the insertion uses the one returned here.
    Tail = FLines.erase(FLines.begin() + First, Tail);
    FLines.insert(Tail, New.begin(), New.end());
}

Integer TCustomEdit::LineFromChar(Integer Index) {
    const auto& L = GetLayout();
    // The last line that starts at or before Index: lines cover the text
    // without gaps, each with its break.
    auto It = std::upper_bound(L.begin(), L.end(), Index,
                               [](Integer I, const TEditLine& Line) { return I < Line.Start; });
    return It == L.begin() ? 0 : static_cast<Integer>(It - L.begin()) - 1;
}

Integer TCustomEdit::LineIndex(Integer Line) {
    const auto& L = GetLayout();
    if (Line < 0 || Line >= static_cast<Integer>(L.size())) return -1;
    return L[Line].Start;
}

Integer TCustomEdit::VisibleLineCount() {
    return std::max(1, GetClientHeight() / LineHeight());
}

// Measures from the line's start on each call, because a tab's width depends on what precedes it.
// An index inside the line's break gives the line's right end.
int TCustomEdit::LineX(const AnsiString& T, const TEditLine& L, Integer Index) {
    int X = 0;
    Integer End = std::min({Index, L.Start + L.Length, static_cast<Integer>(T.size())});
    const TEditChars Chars(T, L.Start, L.Start + L.Length);
    for (Integer I = L.Start; I < End;)
        X += StepWidth(T, Chars, I, X);
    return X;
}

TPoint TCustomEdit::PosFromChar(Integer Index) {
    const auto& Lines = GetLayout();
    AnsiString T = DisplayText();
    Integer Line = LineFromChar(Index);
    const TEditLine& L = Lines[static_cast<std::size_t>(Line)];
    int X = TextLeft() + AlignOffset(T, L) + LineX(T, L, Index) - FScrollX;
    int Y = TextTop() + (Line - FTopLine) * LineHeight();
    return TPoint{X, Y};
}

Integer TCustomEdit::CharFromPos(TPoint P) {
    const auto& Lines = GetLayout();
    AnsiString T = DisplayText();
    Integer Line = FTopLine + (P.y - TextTop()) / LineHeight();
    // Division rounds toward zero, so a point a few pixels above the text would otherwise count as
    // the top line.
    if (P.y < TextTop()) Line = FTopLine - 1;
    // The layout has at least one line, even for empty text, so the upper limit is never below 0.
    Line = std::clamp(Line, 0, static_cast<Integer>(Lines.size()) - 1);
    const TEditLine& L = Lines[static_cast<std::size_t>(Line)];
    // A wrapped line's end is the next line's start: stop before it.
    const TEditChars Chars(T, L.Start, L.Start + L.Length);
    Integer Last = std::min(L.Start + L.Length, static_cast<Integer>(T.size()));
    if (L.BreakLength == 0 && Line + 1 < static_cast<Integer>(Lines.size()) && L.Length > 0)
        Last = Chars.Before(Last);
    int Target = P.x - TextLeft() - AlignOffset(T, L) + FScrollX;
    int X = 0;
    // Between characters only: never inside a carried one.
    for (Integer I = L.Start; I < Last;) {
        Integer Next = I;
        int W = StepWidth(T, Chars, Next, X);
        // The nearer edge wins: in a character 7 wide, offsets 0 to 3 give the position before it
        // and 4 to 6 the one after.
        if (Target < X + (W + 1) / 2) return I;
        X += W;
        I = Next;
    }
    return Last;
}

// Returns whether the top line moved. FTopLine is set before the caret and scroll bars are
// updated, because both are computed from it.
bool TCustomEdit::SetTopLine(Integer Line) {
    Integer Max = std::max(0, LineCount() - 1);
    Line = std::clamp(Line, 0, Max);
    if (Line == FTopLine) return false;
    FTopLine = Line;
    UpdateCaret();
    UpdateScrollBars();
    Invalidate();
    NotifyParent(EN_VSCROLL);
    return true;
}

void TCustomEdit::SetScrollX(int X) {
    X = std::max(0, X);
    if (X == FScrollX) return;
    FScrollX = X;
    UpdateCaret();
    UpdateScrollBars();
    Invalidate();
    NotifyParent(EN_HSCROLL);
}

void TCustomEdit::ScrollCaret() {
    Integer Caret = FSelStart + FSelLength;
    Integer Line = LineFromChar(Caret);
    if (FMultiLine) {
        if (Line < FTopLine)
            SetTopLine(Line);
        else if (Line >= FTopLine + VisibleLineCount())
            SetTopLine(Line - VisibleLineCount() + 1);
    }
    bool Wraps = FMultiLine && FWordWrap && FScrollBars != ssHorizontal && FScrollBars != ssBoth;
    if (!Wraps) {
        AnsiString T = DisplayText();
        int X = LineX(T, GetLayout()[static_cast<std::size_t>(Line)], Caret);
        int Width = TextWidthAvailable();
        // A sideways scroll goes a quarter of the width further than needed, so the next few
        // characters cause no new scroll. With width 200 and no scroll yet, a caret at 230 sets
        // the scroll to 80 and ends up 150 from the left.
        if (X < FScrollX)
            SetScrollX(X - Width / 4);
        else if (X > FScrollX + Width)
            SetScrollX(X - Width + Width / 4);
    } else
        SetScrollX(0);
    UpdateCaret();
    UpdateScrollBars();
}

void TCustomEdit::UpdateScrollBars() {
    if (!HandleAllocated() || FScrollBars == ssNone) return;
    const auto& Lines = GetLayout();
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(0, static_cast<int>(Lines.size()) - 1),
                     static_cast<UINT>(VisibleLineCount()),
                     FTopLine,
                     0};
        SetScrollInfo(FHandle, SB_VERT, &S, TRUE);
    }
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        int Widest = 0;
        for (const TEditLine& L : Lines)
            Widest = std::max(Widest, L.Width);
        int Width = TextWidthAvailable();
        // The range also covers the current scroll position. Windows limits the position to the
        // range less the page, so a range of the widest line alone could show a position short of
        // FScrollX.
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(Widest, FScrollX + Width),
                     static_cast<UINT>(Width),
                     FScrollX,
                     0};
        SetScrollInfo(FHandle, SB_HORZ, &S, TRUE);
    }
    // WParam 1 asks for the whole non-client area, where the bars are drawn.
    if (IsWindowVisible(FHandle)) Perform(WM_NCPAINT, 1, 0);
}

// A message queue has one caret, which this edit owns only while focused, so without the focus it
// must leave the caret alone.
void TCustomEdit::UpdateCaret() {
    if (!HandleAllocated() || !Focused()) return;
    TPoint P = PosFromChar(FSelStart + FSelLength);
    SetCaretPos(P.x, P.y);
}

// Draws the whole line in normal colours first, then fills the selected part and draws its text
// again on top. Both passes take their positions from LineX, measured from the line's start, so
// tabs fall in the same place.
void TCustomEdit::DrawLine(const AnsiString& T, const TEditLine& L, int Y, Integer SelA, Integer SelB,
                           bool ShowSel) {
    int H = LineHeight();
    int Base = TextLeft() + AlignOffset(T, L) - FScrollX;
    // Runs of text between tabs, each drawn at its own position.
    auto DrawRun = [&](Integer From, Integer To) {
        Integer I = From;
        while (I < To) {
            Integer J = I;
            while (J < To && T[J] != '\t')
                ++J;
            if (J > I)
                FCanvas->TextOut(Base + LineX(T, L, I), Y,
                                 T.substr(static_cast<std::size_t>(I), static_cast<std::size_t>(J - I)));
            I = J + (J < To ? 1 : 0);
        }
    };
    Integer End = L.Start + L.Length;
    FCanvas->GetBrush()->SetStyle(bsClear);
    DrawRun(L.Start, End);
    if (!ShowSel) return;
    // Limits the selection to this line. The break lies beyond End, so a selection of nothing but
    // the break shows no highlight.
    Integer A = std::max(SelA, L.Start), B = std::min(SelB, End);
    if (B <= A) return;
    TRect S{Base + LineX(T, L, A), Y, Base + LineX(T, L, B), Y + H};
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(clHighlight);
    FCanvas->FillRect(S);
    TColor Old = FCanvas->GetFont()->GetColor();
    FCanvas->GetFont()->SetColor(clHighlightText);
    FCanvas->GetBrush()->SetStyle(bsClear);
    DrawRun(A, B);
    FCanvas->GetFont()->SetColor(Old);
}

void TCustomEdit::Paint() {
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(GetEnabled() ? FColor : clBtnFace);
    FCanvas->FillRect(R);
    FCanvas->SetFont(FFont);
    if (!GetEnabled()) FCanvas->GetFont()->SetColor(clGrayText);
    AnsiString T = DisplayText();
    const auto& Lines = GetLayout();
    // FSelLength is negative when the caret is at the lower end, so the two ends are put in order
    // here.
    Integer A = std::min(FSelStart, FSelStart + FSelLength), B = std::max(FSelStart, FSelStart + FSelLength);
    bool ShowSel = B > A && (Focused() || !FHideSelection);
    int H = LineHeight();
    for (Integer I = FTopLine; I < static_cast<Integer>(Lines.size()); ++I) {
        int Y = TextTop() + (I - FTopLine) * H;
        if (Y >= R.Bottom) break;
        DrawLine(T, Lines[static_cast<std::size_t>(I)], Y, A, B, ShowSel);
    }
    TCustomControl::Paint();
}
